#include "platform/print_queue.h"

#include "platform/clock.h"
#include "platform/io_wait.h"
#include "platform/loaded_library.h"
#include "platform/terminal.h"

#include <cups/cups.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

// libcups and the two dozen libraries it brings are loaded when a printer is first
// opened, so the program stays small while it prints to files or does not print.
#define CUPS_FUNCTIONS(X)                                                                          \
    X(httpConnect2, http_connect)                                                                  \
    X(httpClose, http_close)                                                                       \
    X(cupsServer, server)                                                                          \
    X(ippPort, ipp_port)                                                                           \
    X(cupsEncryption, encryption)                                                                  \
    X(cupsGetNamedDest, get_named_dest)                                                            \
    X(cupsFreeDests, free_dests)                                                                   \
    X(cupsGetOption, get_option)                                                                   \
    X(cupsCopyDestInfo, copy_dest_info)                                                            \
    X(cupsFreeDestInfo, free_dest_info)                                                            \
    X(cupsCreateDestJob, create_dest_job)                                                          \
    X(cupsStartDestDocument, start_dest_document)                                                  \
    X(cupsWriteRequestData, write_request_data)                                                    \
    X(cupsFinishDestDocument, finish_dest_document)                                                \
    X(cupsCancelDestJob, cancel_dest_job)                                                          \
    X(httpSetTimeout, set_timeout)                                                                 \
    X(cupsSetServer, set_server)                                                                   \
    X(httpFlushWrite, flush_write)                                                                 \
    X(cupsGetDestMediaDefault, get_media_default)

struct CupsLibrary {
    LibraryLoad load;
    CUPS_FUNCTIONS(LIBRARY_FUNCTION_MEMBER)
};
CupsLibrary cups;

bool bind_cups(CupsLibrary& functions) {
    void* library = open_library("libcups.so.2");
    return library CUPS_FUNCTIONS(BIND_LIBRARY_FUNCTION);
}

bool cups_loaded() {
    return load_once(cups.load, [] { return bind_cups(cups); });
}

constexpr int connect_timeout_ms = 3000;
constexpr const char* job_title = "tavrel";

uint64_t ms_since(uint64_t started_ms) {
    return clock_steady_ms() - started_ms;
}

// ---- Waiting for the print server: every call is bounded in time, and the hook is
// asked every slice while it waits.

struct ServerWait {
    uint64_t started_ms = 0;
    DeviceWaitHook hook;
    bool stopped = false; // the hook gave up
};

struct PrinterSlot {
    bool used = false;
    std::string queue; // "" = the default destination
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    int job_id = 0;
    bool document_open = false;
    bool job_lost = false; // the last write failed a job that had begun
    bool pdf = false;
};

// The open queues and the wait of the server call in progress; print_queue_reset_state()
// puts a fresh record in place.
struct PrintQueueState {
    ServerWait server_wait;
    std::array<PrinterSlot, 4> printer_slots;
    PrintedJob last_job;
};
PrintQueueState queues;

int server_still_waiting(http_t*, void*) {
    if (ms_since(queues.server_wait.started_ms) >= server_call_limit_ms) return 0;
    // The program is ending: the job is cancelled on a connection of its own.
    if (terminal_ending_asked()) return 0;
    // Without a hook Esc ends the wait (and stays queued).
    if (queues.server_wait.hook ? !queues.server_wait.hook() : io_stop_typed()) {
        queues.server_wait.stopped = true;
        return 0;
    }
    return 1;
}

int server_still_cancelling(http_t*, void*) {
    return ms_since(queues.server_wait.started_ms) < server_call_limit_ms;
}

// Marks the start of a call to the server on `http`.
void server_call(http_t* http) {
    queues.server_wait.started_ms = clock_steady_ms();
    cups.set_timeout(http, device_wait_slice_ms / 1000.0, server_still_waiting, nullptr);
}

// ---- CUPS destinations.

void note_open_jobs();

void release_connection(PrinterSlot& s) {
    if (s.info) cups.free_dest_info(s.info);
    if (s.dest) cups.free_dests(1, s.dest);
    if (s.http) cups.http_close(s.http);
    s.info = nullptr;
    s.dest = nullptr;
    s.http = nullptr;
    s.job_id = 0;
    s.document_open = false;
    note_open_jobs();
}

// A destination that takes jobs now: it exists, is not stopped and accepts jobs.
bool connect_destination(PrinterSlot& s) {
    // Without a server cupsGetNamedDest says "not found" too, so ask for the server first
    // (as the environment names it now).
    cups.set_server(nullptr);
    s.http = cups.http_connect(cups.server(), cups.ipp_port(), nullptr, AF_UNSPEC,
                               cups.encryption(), 1, connect_timeout_ms, nullptr);
    if (!s.http) return false;
    server_call(s.http);
    s.dest = cups.get_named_dest(s.http, s.queue.empty() ? nullptr : s.queue.c_str(), nullptr);
    if (!s.dest) return false;
    const char* state = cups.get_option("printer-state", s.dest->num_options, s.dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) return false;
    const char* accepting =
        cups.get_option("printer-is-accepting-jobs", s.dest->num_options, s.dest->options);
    if (accepting && std::string_view(accepting) == "false") return false;
    server_call(s.http);
    s.info = cups.copy_dest_info(s.http, s.dest);
    return s.info != nullptr;
}

void cancel_open_jobs();

// A job on the server is cancelled when an ending signal stops the program.
void note_open_jobs() {
    bool any = false;
    for (const PrinterSlot& s : queues.printer_slots) any = any || (s.used && s.job_id);
    terminal_defer_ending(any ? cancel_open_jobs : nullptr);
}

bool start_job(PrinterSlot& s) {
    if (!s.http && !connect_destination(s)) {
        release_connection(s);
        return false;
    }
    server_call(s.http);
    if (cups.create_dest_job(s.http, s.dest, s.info, &s.job_id, job_title, 0, nullptr) !=
        IPP_STATUS_OK)
        return false;
    queues.last_job = {s.dest->name ? s.dest->name : "", s.job_id};
    server_call(s.http);
    if (cups.start_dest_document(s.http, s.dest, s.info, s.job_id, job_title,
                                 s.pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW, 0, nullptr,
                                 1) != HTTP_STATUS_CONTINUE)
        return false;
    s.document_open = true;
    note_open_jobs();
    return true;
}

bool printer_write(PrinterSlot& s, std::span<const uint8_t> bytes) {
    s.job_lost = false;
    if (!s.document_open && !start_job(s)) {
        // The next try connects afresh and starts a new job for what is still to go.
        release_connection(s);
        return false;
    }
    server_call(s.http);
    // Sent at once, not kept in the connection's buffer: a server that went away is
    // noticed by the write that follows, not only when the job is finished.
    if (cups.write_request_data(s.http, reinterpret_cast<const char*>(bytes.data()),
                                bytes.size()) == HTTP_STATUS_CONTINUE &&
        cups.flush_write(s.http) >= 0)
        return true;
    s.job_lost = true;
    server_call(s.http);
    if (s.job_id) cups.cancel_dest_job(s.http, s.dest, s.job_id);
    release_connection(s);
    return false;
}

bool printer_close(PrinterSlot& s) {
    bool delivered = true;
    if (s.document_open) server_call(s.http);
    if (s.document_open)
        delivered =
            cups.finish_dest_document(s.http, s.dest, s.info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    release_connection(s);
    s.used = false;
    note_open_jobs();
    return delivered;
}

void cancel_open_jobs() {
    for (PrinterSlot& s : queues.printer_slots) {
        if (!s.used || !s.job_id || !s.dest) continue;
        http_t* http = cups.http_connect(cups.server(), cups.ipp_port(), nullptr, AF_UNSPEC,
                                         cups.encryption(), 1, connect_timeout_ms, nullptr);
        if (!http) continue;
        queues.server_wait.started_ms = clock_steady_ms();
        queues.server_wait.hook = nullptr;
        cups.set_timeout(http, device_wait_slice_ms / 1000.0, server_still_cancelling, nullptr);
        cups.cancel_dest_job(http, s.dest, s.job_id);
        cups.http_close(http);
    }
}

// CUPS names a queue without a driver "Local Raw Printer"; every other one converts
// what it is given for its printer.
bool queue_takes_pdf(const PrinterSlot& s) {
    const char* model =
        cups.get_option("printer-make-and-model", s.dest->num_options, s.dest->options);
    return model && *model && std::string_view(model) != "Local Raw Printer";
}

void queue_paper(const PrinterSlot& s, QueueFacts& facts) {
    cups_size_t size{};
    if (!cups.get_media_default(s.http, s.dest, s.info, 0, &size) || size.width <= 0 ||
        size.length <= 0)
        return;
    constexpr double points_per_hundredth_mm = 72.0 / 2540;
    facts.paper = {size.width * points_per_hundredth_mm, size.length * points_per_hundredth_mm};
    // A4 and Letter exactly as the PDF readers name them.
    if (size.width == 21000 && size.length == 29700) facts.paper = paper_a4;
    if (size.width == 21590 && size.length == 27940) facts.paper = paper_letter;
    facts.paper_known = true;
}

} // namespace

QueueOpen print_queue_open(const std::string& queue, QueueFormat format, int& slot,
                           QueueFacts& facts) {
    facts = QueueFacts{};
    if (!cups_loaded()) return QueueOpen::unavailable;
    for (std::size_t i = 0; i < queues.printer_slots.size(); ++i) {
        PrinterSlot& s = queues.printer_slots[i];
        if (s.used) continue;
        s = PrinterSlot{};
        s.queue = queue;
        if (!connect_destination(s)) {
            release_connection(s);
            return QueueOpen::unavailable;
        }
        s.used = true;
        s.pdf =
            format == QueueFormat::pdf || (format == QueueFormat::from_queue && queue_takes_pdf(s));
        facts.takes_pdf = s.pdf;
        if (s.pdf) queue_paper(s, facts);
        slot = int(i);
        return QueueOpen::ok;
    }
    return QueueOpen::too_many;
}

WriteEnd print_queue_write(int slot, std::span<const uint8_t> bytes, const DeviceWaitHook& hook) {
    DeviceWaitHook saved = queues.server_wait.hook;
    if (hook) queues.server_wait.hook = hook;
    queues.server_wait.stopped = false;
    bool ok = printer_write(queues.printer_slots[std::size_t(slot)], bytes);
    queues.server_wait.hook = std::move(saved);
    if (ok) return WriteEnd::done;
    return queues.server_wait.stopped ? WriteEnd::stopped : WriteEnd::failed;
}

bool print_queue_job_lost(int slot) {
    return queues.printer_slots[std::size_t(slot)].job_lost;
}

void print_queue_set_wait_hook(DeviceWaitHook hook) {
    queues.server_wait.hook = std::move(hook);
}

bool print_queue_close(int slot) {
    return printer_close(queues.printer_slots[std::size_t(slot)]);
}

PrintedJob print_queue_last_job() {
    return queues.last_job;
}

void print_queue_reset_state() {
    for (PrinterSlot& s : queues.printer_slots) {
        if (!s.used) continue;
        s.used = false;
        release_connection(s);
    }
    queues = PrintQueueState{};
    cups = CupsLibrary{};
}
