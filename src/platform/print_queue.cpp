#include "platform/print_queue.h"

#include "platform/clock.h"
#include "platform/io_wait.h"
#include "platform/loaded_library.h"
#include "platform/terminal.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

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
    X(cupsGetDests2, get_dests)                                                                    \
    X(cupsEnumDests, enum_dests)                                                                   \
    X(cupsFreeDests, free_dests)                                                                   \
    X(cupsGetOption, get_option)                                                                   \
    X(cupsAddOption, add_option)                                                                   \
    X(cupsFreeOptions, free_options)                                                               \
    X(cupsCopyDestInfo, copy_dest_info)                                                            \
    X(cupsFreeDestInfo, free_dest_info)                                                            \
    X(cupsFindDestSupported, find_dest_supported)                                                  \
    X(cupsFindDestDefault, find_dest_default)                                                      \
    X(ippGetCount, ipp_count)                                                                      \
    X(ippGetValueTag, ipp_value_tag)                                                               \
    X(ippGetString, ipp_string)                                                                    \
    X(ippGetInteger, ipp_integer)                                                                  \
    X(ippContainsString, ipp_contains_string)                                                      \
    X(cupsCreateDestJob, create_dest_job)                                                          \
    X(cupsStartDestDocument, start_dest_document)                                                  \
    X(cupsWriteRequestData, write_request_data)                                                    \
    X(cupsFinishDestDocument, finish_dest_document)                                                \
    X(cupsCancelDestJob, cancel_dest_job)                                                          \
    X(cupsLastError, last_error)                                                                   \
    X(cupsLastErrorString, last_error_string)                                                      \
    X(httpSetTimeout, set_timeout)                                                                 \
    X(cupsSetServer, set_server)                                                                   \
    X(httpFlushWrite, flush_write)                                                                 \
    X(cupsGetDestMediaDefault, get_media_default)                                                  \
    X(cupsGetDestMediaByName, get_media_by_name)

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
// A job without a file of its own (the form feed sent from the print menu).
constexpr const char* untitled_job_name = "tavrel";
constexpr std::string_view raw_printer_model = "Local Raw Printer";

std::string text_of(const char* s) {
    return s ? s : "";
}

// The server as a user names it: a local socket's path, else host:port.
std::string server_name(const CupsLibrary& c) {
    std::string server = text_of(c.server());
    if (server.empty() || server.front() == '/') return server;
    return server + ":" + std::to_string(c.ipp_port());
}

bool same_name(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

uint64_t ms_since(uint64_t started_ms) {
    return clock_steady_ms() - started_ms;
}

// ---- Work on threads of their own. They keep their own copy of the library's functions
// and their own clock, so nothing the program's thread resets or steps reaches them.

using SteadyClock = std::chrono::steady_clock;

int ms_since(SteadyClock::time_point started) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started)
                   .count());
}

// A pipe a thread writes a byte into when it has news; the program's thread waits for it
// together with the terminal.
class WakePipe {
  public:
    WakePipe() {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) fds_ = {-1, -1};
    }
    ~WakePipe() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    void wake() {
        char byte = 1;
        if (fds_[1] >= 0 && write(fds_[1], &byte, 1) < 0) return;
    }
    void drain() {
        std::array<char, 64> bytes{};
        while (fds_[0] >= 0 && read(fds_[0], bytes.data(), bytes.size()) > 0) {
        }
    }
    int fd() const { return fds_[0]; }

  private:
    std::array<int, 2> fds_{};
};

// The clock of the call a thread makes on its connection, and the flag that tells it to
// stop; libcups reads the flag too (httpConnect2, cupsEnumDests).
struct ThreadCall {
    int cancel = 0;
    SteadyClock::time_point started{};
    bool gave_up = false; // a call ended for its time
};

bool cancelled(ThreadCall& call) {
    return std::atomic_ref<int>(call.cancel).load() != 0;
}

void cancel(ThreadCall& call) {
    std::atomic_ref<int>(call.cancel).store(1);
}

int thread_call_waiting(http_t*, void* data) {
    ThreadCall& call = *static_cast<ThreadCall*>(data);
    if (cancelled(call)) return 0;
    if (ms_since(call.started) < server_call_limit_ms) return 1;
    call.gave_up = true;
    return 0;
}

http_t* thread_connect(const CupsLibrary& c, ThreadCall& call) {
    http_t* http = c.http_connect(c.server(), c.ipp_port(), nullptr, AF_UNSPEC, c.encryption(), 1,
                                  connect_timeout_ms, &call.cancel);
    if (http) c.set_timeout(http, device_wait_slice_ms / 1000.0, thread_call_waiting, &call);
    call.started = SteadyClock::now();
    return http;
}

bool start_thread(void (*run)(std::shared_ptr<void>), std::shared_ptr<void> work) {
    try {
        std::thread(run, std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

enum class Waited : uint8_t { done, stopped, timed_out };

// Waits with the terminal until `done`, at most `limit_ms`; `hook` (none: Esc) may end the
// wait, and the time it takes is not counted. A signal that ends the program ends it too.
template <typename Done>
Waited wait_for_thread(int fd, Done done, const DeviceWaitHook& hook, int limit_ms) {
    terminal_present();
    SteadyClock::time_point started = SteadyClock::now();
    for (;;) {
        if (done()) return Waited::done;
        if (terminal_ending_asked() || ms_since(started) >= limit_ms) return Waited::timed_out;
        IoWait waited = io_wait_at_most(fd, false, device_wait_slice_ms);
        if (done()) return Waited::done;
        if (!hook) {
            if (waited == IoWait::stopped) return Waited::stopped;
            continue;
        }
        SteadyClock::time_point asked = SteadyClock::now();
        bool go_on = hook();
        started += SteadyClock::now() - asked;
        if (!go_on) return Waited::stopped;
    }
}

// ---- Finding a destination: its connection, attributes and capabilities.

std::vector<std::string> state_reasons(const CupsLibrary& c, const cups_dest_t& dest) {
    std::vector<std::string> reasons;
    const std::string text =
        text_of(c.get_option("printer-state-reasons", dest.num_options, dest.options));
    std::string_view all = text;
    while (!all.empty()) {
        std::size_t comma = all.find(',');
        std::string_view reason = all.substr(0, comma);
        if (!reason.empty() && reason != "none") reasons.emplace_back(reason);
        all = comma == std::string_view::npos ? std::string_view{} : all.substr(comma + 1);
    }
    return reasons;
}

QueueState state_of(const CupsLibrary& c, const cups_dest_t& dest) {
    const char* state = c.get_option("printer-state", dest.num_options, dest.options);
    switch (state ? std::atoi(state) : 0) {
    case IPP_PSTATE_IDLE:
        return QueueState::idle;
    case IPP_PSTATE_PROCESSING:
        return QueueState::printing;
    case IPP_PSTATE_STOPPED:
        return QueueState::stopped;
    default:
        return QueueState::unknown;
    }
}

bool accepting(const CupsLibrary& c, const cups_dest_t& dest) {
    const char* value = c.get_option("printer-is-accepting-jobs", dest.num_options, dest.options);
    return !value || std::string_view(value) != "false";
}

// CUPS names a queue without a driver a raw printer: it prints what it is given. A queue
// with a driver takes PDF, except a text-only one, which takes the raw bytes.
bool sends_pdf(const CupsLibrary& c, const cups_dest_t& dest, cups_dinfo_t* info,
               QueueFormat format) {
    if (format != QueueFormat::from_queue) return format == QueueFormat::pdf;
    const char* model = c.get_option("printer-make-and-model", dest.num_options, dest.options);
    if (!model || !*model || std::string_view(model) == raw_printer_model) return false;
    ipp_attribute_t* formats = c.find_dest_supported(
        CUPS_HTTP_DEFAULT, const_cast<cups_dest_t*>(&dest), info, "document-format");
    if (!formats || c.ipp_contains_string(formats, CUPS_FORMAT_PDF)) return true;
    return !c.ipp_contains_string(formats, CUPS_FORMAT_RAW);
}

constexpr double points_per_hundredth_mm = 72.0 / 2540;

// The paper and the margins of its printable area.
void reach_of(const cups_size_t& size, PrintableArea& reach) {
    reach.left = size.left * points_per_hundredth_mm;
    reach.right = size.right * points_per_hundredth_mm;
    reach.top = size.top * points_per_hundredth_mm;
    reach.bottom = size.bottom * points_per_hundredth_mm;
}

bool paper_of(const cups_size_t& size, PaperSize& paper) {
    if (size.width <= 0 || size.length <= 0) return false;
    paper = {size.width * points_per_hundredth_mm, size.length * points_per_hundredth_mm};
    // A4 and Letter exactly as the PDF readers name them.
    if (size.width == 21000 && size.length == 29700) paper = paper_a4;
    if (size.width == 21590 && size.length == 27940) paper = paper_letter;
    return true;
}

std::string ipp_value_text(const CupsLibrary& c, ipp_attribute_t* attr, int index) {
    switch (c.ipp_value_tag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM:
        return std::to_string(c.ipp_integer(attr, index));
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_TEXT:
    case IPP_TAG_TEXTLANG:
    case IPP_TAG_MIMETYPE:
        return text_of(c.ipp_string(attr, index, nullptr));
    default:
        return {};
    }
}

QueueOptionValues option_values(const CupsLibrary& c, cups_dest_t* dest, cups_dinfo_t* info,
                                const std::string& name) {
    QueueOptionValues values;
    ipp_attribute_t* supported = c.find_dest_supported(CUPS_HTTP_DEFAULT, dest, info, name.c_str());
    if (!supported) return values;
    values.name = name;
    for (int i = 0; i < c.ipp_count(supported); ++i) {
        std::string value = ipp_value_text(c, supported, i);
        // The ranges of a custom size are not sizes one can pick.
        if (!value.empty() && !value.starts_with("custom_")) values.supported.push_back(value);
    }
    // The user's own default for the queue (lpoptions) comes before the queue's.
    values.default_value = text_of(c.get_option(name.c_str(), dest->num_options, dest->options));
    if (values.default_value.empty())
        if (ipp_attribute_t* def = c.find_dest_default(CUPS_HTTP_DEFAULT, dest, info, name.c_str()))
            values.default_value = ipp_value_text(c, def, 0);
    return values;
}

struct Lookup {
    CupsLibrary cups;
    std::string queue; // "" the default destination
    QueueFormat format = QueueFormat::from_queue;
    bool for_job = true; // a job needs a queue that takes it now
    std::vector<std::string> option_names;
    ThreadCall call;
    WakePipe wake;
    std::atomic<bool> done = false;
    // What it found; what the program's thread did not take is freed with the lookup.
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    QueueReport report;
    QueueFacts facts;
    QueueCapabilities capabilities;
    std::vector<JobOption> chosen; // the program's options, for the page
    QueuePageFacts page;

    Lookup() = default;
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    ~Lookup() {
        if (info) cups.free_dest_info(info);
        if (dest) cups.free_dests(1, dest);
        if (http) cups.http_close(http);
    }
};

void fail_lookup(Lookup& l, QueueProblem problem) {
    l.report.problem = cancelled(l.call) ? QueueProblem::waiting_ended : problem;
    if (l.report.detail.empty()) l.report.detail = text_of(l.cups.last_error_string());
}

bool lookup_state_allows_job(Lookup& l) {
    if (!l.for_job) return true;
    const CupsLibrary& c = l.cups;
    l.report.reasons = state_reasons(c, *l.dest);
    if (state_of(c, *l.dest) == QueueState::stopped) {
        l.report.problem = QueueProblem::stopped;
        return false;
    }
    if (!accepting(c, *l.dest)) {
        l.report.problem = QueueProblem::not_accepting;
        return false;
    }
    return true;
}

void lookup_facts(Lookup& l) {
    const CupsLibrary& c = l.cups;
    l.facts.queue = text_of(l.dest->name);
    l.facts.takes_pdf = sends_pdf(c, *l.dest, l.info, l.format);
    cups_size_t size{};
    if (l.facts.takes_pdf && c.get_media_default(CUPS_HTTP_DEFAULT, l.dest, l.info, 0, &size)) {
        l.facts.paper_known = paper_of(size, l.facts.paper);
        reach_of(size, l.facts.reach);
    }
    l.capabilities.queue = l.facts.queue;
    l.capabilities.raw = !l.facts.takes_pdf;
    for (const std::string& name : l.option_names) {
        QueueOptionValues values = option_values(c, l.dest, l.info, name);
        if (!values.supported.empty()) l.capabilities.options.push_back(std::move(values));
    }
}

// An option's value: the program's choice, else the user's default (lpoptions), else
// the queue's.
std::string page_option(Lookup& l, const std::string& name) {
    for (const auto& [chosen_name, value] : l.chosen)
        if (chosen_name == name) return value;
    return option_values(l.cups, l.dest, l.info, name).default_value;
}

void lookup_page(Lookup& l) {
    const CupsLibrary& c = l.cups;
    QueuePageFacts& p = l.page;
    p.queue = text_of(l.dest->name);
    p.media = page_option(l, "media");
    cups_size_t size{};
    bool sized = !p.media.empty() &&
                 c.get_media_by_name(CUPS_HTTP_DEFAULT, l.dest, l.info, p.media.c_str(), 0, &size);
    if (!sized) sized = c.get_media_default(CUPS_HTTP_DEFAULT, l.dest, l.info, 0, &size);
    if (sized) {
        if (p.media.empty()) p.media = text_of(size.media);
        p.paper_known = paper_of(size, p.paper);
        p.margin_left = size.left * points_per_hundredth_mm;
        p.margin_right = size.right * points_per_hundredth_mm;
        p.margin_top = size.top * points_per_hundredth_mm;
        p.margin_bottom = size.bottom * points_per_hundredth_mm;
    }
    std::string orientation = page_option(l, "orientation-requested");
    p.landscape = orientation == "4" || orientation == "5" || orientation == "landscape" ||
                  orientation == "reverse-landscape";
    int up = std::atoi(page_option(l, "number-up").c_str());
    p.number_up = up > 0 ? up : 1;
    p.sides = page_option(l, "sides");
}

void look_up(Lookup& l) {
    const CupsLibrary& c = l.cups;
    l.report.queue = l.queue;
    l.report.server = server_name(c);
    // Without a server cupsGetNamedDest says "not found" too, so the server comes first.
    l.http = thread_connect(c, l.call);
    if (!l.http) return fail_lookup(l, QueueProblem::server_silent);
    l.dest = c.get_named_dest(l.http, l.queue.empty() ? nullptr : l.queue.c_str(), nullptr);
    if (!l.dest)
        return fail_lookup(l, l.call.gave_up ? QueueProblem::server_silent
                                             : QueueProblem::no_such_queue);
    if (!lookup_state_allows_job(l)) return;
    l.call.started = SteadyClock::now();
    l.info = c.copy_dest_info(l.http, l.dest);
    if (!l.info)
        return fail_lookup(l, l.call.gave_up ? QueueProblem::server_silent : QueueProblem::refused);
    lookup_facts(l);
    lookup_page(l);
}

void run_lookup(std::shared_ptr<void> work) {
    auto& l = *static_cast<Lookup*>(work.get());
    look_up(l);
    l.done = true;
    l.wake.wake();
}

// A lookup on a thread of its own, waited for with `hook`; nullptr with the cause in
// `report` when it did not come to an end in time (the thread is told to stop).
std::shared_ptr<Lookup> look_up_waiting(std::shared_ptr<Lookup> l, const DeviceWaitHook& hook,
                                        QueueReport& report) {
    l->cups = cups;
    report = {QueueProblem::server_silent, l->queue, server_name(cups), {}, {}};
    if (!start_thread(run_lookup, l)) return nullptr;
    Lookup& lookup = *l;
    Waited waited = wait_for_thread(
        lookup.wake.fd(), [&lookup] { return lookup.done.load(); }, hook, queue_lookup_limit_ms);
    if (waited == Waited::done) {
        report = lookup.report;
        return l;
    }
    cancel(lookup.call);
    if (waited == Waited::stopped) report.problem = QueueProblem::waiting_ended;
    return nullptr;
}

// ---- Waiting for the print server on the program's own thread: every call is bounded in
// time, and the hook is asked every slice while it waits.

struct ServerWait {
    uint64_t started_ms = 0;
    DeviceWaitHook hook;
    bool stopped = false;    // the hook gave up, and the call with it
    bool keeps_job = false;  // the call carries a job that has begun
    bool stop_asked = false; // the hook gave up while such a call waited: it goes on
};

struct PrinterSlot {
    bool used = false;
    std::string queue; // as asked for: "" = the default destination
    QueueFormat format = QueueFormat::from_queue;
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    int job_id = 0;
    bool document_open = false;
    bool job_lost = false; // the job failed after it had begun
    bool pdf = false;
    std::string job_name;
    std::vector<JobOption> options; // chosen by the program, for a PDF job
    QueueFacts facts;
    QueueReport report;
    QueueJob last_job; // the job the server took last
};

// The open queues and the wait of the server call in progress; print_queue_reset_state()
// puts a fresh record in place.
struct PrintQueueState {
    ServerWait server_wait;
    std::array<PrinterSlot, 4> printer_slots;
};
PrintQueueState queues;

int server_still_waiting(http_t*, void*) {
    ServerWait& w = queues.server_wait;
    if (ms_since(w.started_ms) >= server_call_limit_ms) return 0;
    // The program is ending: the job is cancelled on a connection of its own.
    if (terminal_ending_asked()) return 0;
    if (w.stop_asked) return 1;
    uint64_t asked_ms = clock_steady_ms();
    // Without a hook Esc ends the wait (and stays queued).
    bool go_on = w.hook ? w.hook() : !io_stop_typed();
    // The time the hook spent asking the user is not the server's.
    w.started_ms += clock_steady_ms() - asked_ms;
    if (go_on) return 1;
    // The bytes of a job under way go out whole, or the job would be lost with them.
    if (w.keeps_job) {
        w.stop_asked = true;
        return 1;
    }
    w.stopped = true;
    return 0;
}

int server_still_cancelling(http_t*, void*) {
    return ms_since(queues.server_wait.started_ms) < server_call_limit_ms;
}

// Marks the start of a call to the server on `http`.
void server_call(http_t* http, bool keeps_job = false) {
    queues.server_wait.started_ms = clock_steady_ms();
    queues.server_wait.keeps_job = keeps_job;
    cups.set_timeout(http, device_wait_slice_ms / 1000.0, server_still_waiting, nullptr);
}

// How a call that failed on the program's thread failed.
QueueProblem failed_call_problem() {
    if (queues.server_wait.stopped) return QueueProblem::waiting_ended;
    if (ms_since(queues.server_wait.started_ms) >= server_call_limit_ms)
        return QueueProblem::server_silent;
    if (cups.last_error() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
        return QueueProblem::not_accepting;
    return QueueProblem::refused;
}

void note_failure(PrinterSlot& s, QueueProblem problem) {
    s.report = {problem, s.queue, server_name(cups), {}, text_of(cups.last_error_string())};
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
    // The server as the environment names it now.
    cups.set_server(nullptr);
    auto asked = std::make_shared<Lookup>();
    asked->queue = s.queue;
    asked->format = s.format;
    std::shared_ptr<Lookup> found = look_up_waiting(asked, queues.server_wait.hook, s.report);
    if (s.report.problem == QueueProblem::waiting_ended) queues.server_wait.stopped = true;
    if (!found || s.report.problem != QueueProblem::none) return false;
    s.http = std::exchange(found->http, nullptr);
    s.dest = std::exchange(found->dest, nullptr);
    s.info = std::exchange(found->info, nullptr);
    s.facts = found->facts;
    s.pdf = s.facts.takes_pdf;
    return true;
}

void cancel_open_jobs();

// A job on the server is cancelled when an ending signal stops the program.
void note_open_jobs() {
    bool any = false;
    for (const PrinterSlot& s : queues.printer_slots) any = any || (s.used && s.job_id);
    terminal_defer_ending(any ? cancel_open_jobs : nullptr);
}

// The job's options as lp gives them: the program's own (for a PDF job), then every
// option of the destination (the user's lpoptions among them) not given already.
int job_options(const PrinterSlot& s, cups_option_t** options) {
    int count = 0;
    if (s.pdf)
        for (const auto& [name, value] : s.options)
            count = cups.add_option(name.c_str(), value.c_str(), count, options);
    for (int i = 0; i < s.dest->num_options; ++i) {
        const cups_option_t& o = s.dest->options[i];
        if (!cups.get_option(o.name, count, *options))
            count = cups.add_option(o.name, o.value, count, options);
    }
    return count;
}

bool create_job(PrinterSlot& s) {
    cups_option_t* options = nullptr;
    int count = job_options(s, &options);
    const char* title = s.job_name.empty() ? untitled_job_name : s.job_name.c_str();
    server_call(s.http);
    ipp_status_t created =
        cups.create_dest_job(s.http, s.dest, s.info, &s.job_id, title, count, options);
    cups.free_options(count, options);
    if (created != IPP_STATUS_OK) {
        note_failure(s, failed_call_problem());
        return false;
    }
    server_call(s.http);
    if (cups.start_dest_document(s.http, s.dest, s.info, s.job_id, title,
                                 s.pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW, 0, nullptr,
                                 1) != HTTP_STATUS_CONTINUE) {
        note_failure(s, failed_call_problem());
        // A job without its document would wait on the server for ever.
        server_call(s.http);
        cups.cancel_dest_job(s.http, s.dest, s.job_id);
        return false;
    }
    s.document_open = true;
    s.last_job = {s.facts.queue, s.job_id};
    note_open_jobs();
    return true;
}

bool start_job(PrinterSlot& s) {
    if (!s.http && !connect_destination(s)) {
        release_connection(s);
        return false;
    }
    return create_job(s);
}

// The job that had begun is gone with what it held.
void lose_job(PrinterSlot& s) {
    s.job_lost = true;
    note_failure(s, failed_call_problem() == QueueProblem::server_silent
                        ? QueueProblem::server_silent
                        : QueueProblem::lost);
    server_call(s.http);
    if (s.job_id) cups.cancel_dest_job(s.http, s.dest, s.job_id);
    release_connection(s);
}

bool printer_write(PrinterSlot& s, std::span<const uint8_t> bytes, std::size_t& written) {
    written = 0;
    // What follows a lost job would print without what went before it.
    if (s.job_lost) return false;
    if (!s.document_open && !start_job(s)) {
        // The next try connects afresh and starts a new job for what is still to go.
        release_connection(s);
        return false;
    }
    server_call(s.http, true);
    // Sent at once, not kept in the connection's buffer: a server that went away is
    // noticed by the write that follows, not only when the job is finished.
    if (cups.write_request_data(s.http, reinterpret_cast<const char*>(bytes.data()),
                                bytes.size()) == HTTP_STATUS_CONTINUE &&
        cups.flush_write(s.http) >= 0) {
        written = bytes.size();
        return true;
    }
    lose_job(s);
    return false;
}

bool printer_close(PrinterSlot& s) {
    bool delivered = true;
    if (s.document_open) {
        server_call(s.http, true);
        delivered =
            cups.finish_dest_document(s.http, s.dest, s.info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        if (!delivered) note_failure(s, failed_call_problem());
    }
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

PrinterSlot& slot_at(int slot) {
    return queues.printer_slots[std::size_t(slot)];
}

} // namespace

QueueOpen print_queue_open(const std::string& queue, QueueFormat format, int& slot,
                           QueueFacts& facts, QueueReport& report) {
    facts = QueueFacts{};
    report = {QueueProblem::none, queue, {}, {}, {}};
    if (!cups_loaded()) {
        report.problem = QueueProblem::library_missing;
        return QueueOpen::unavailable;
    }
    for (std::size_t i = 0; i < queues.printer_slots.size(); ++i) {
        PrinterSlot& s = queues.printer_slots[i];
        if (s.used) continue;
        s = PrinterSlot{};
        s.queue = queue;
        s.format = format;
        if (!connect_destination(s)) {
            report = s.report;
            release_connection(s);
            return QueueOpen::unavailable;
        }
        s.used = true;
        facts = s.facts;
        slot = int(i);
        return QueueOpen::ok;
    }
    report.problem = QueueProblem::too_many;
    return QueueOpen::too_many;
}

void print_queue_set_options(int slot, const std::vector<JobOption>& options, QueueFacts& facts) {
    PrinterSlot& s = slot_at(slot);
    s.options = options;
    for (const auto& [name, value] : options) {
        cups_size_t size{};
        if (s.pdf && s.dest && s.info && name == "media" &&
            cups.get_media_by_name(CUPS_HTTP_DEFAULT, s.dest, s.info, value.c_str(), 0, &size)) {
            s.facts.paper_known = paper_of(size, s.facts.paper);
            reach_of(size, s.facts.reach);
        }
    }
    facts = s.facts;
}

void print_queue_set_job_name(int slot, const std::string& name) {
    slot_at(slot).job_name = name;
}

WriteEnd print_queue_write(int slot, std::span<const uint8_t> bytes, std::size_t& written,
                           const DeviceWaitHook& hook) {
    ServerWait& w = queues.server_wait;
    DeviceWaitHook saved = w.hook;
    if (hook) w.hook = hook;
    w.stopped = false;
    w.stop_asked = false;
    bool ok = printer_write(slot_at(slot), bytes, written);
    bool stop_asked = w.stop_asked;
    w.hook = std::move(saved);
    w.stop_asked = false;
    w.keeps_job = false;
    if (ok) return stop_asked ? WriteEnd::stopped : WriteEnd::done;
    return w.stopped ? WriteEnd::stopped : WriteEnd::failed;
}

bool print_queue_job_lost(int slot) {
    return slot_at(slot).job_lost;
}

void print_queue_restart(int slot) {
    slot_at(slot).job_lost = false;
    slot_at(slot).report = QueueReport{};
}

const QueueReport& print_queue_report(int slot) {
    return slot_at(slot).report;
}

QueueJob print_queue_job(int slot) {
    return slot_at(slot).last_job;
}

void print_queue_set_wait_hook(DeviceWaitHook hook) {
    queues.server_wait.hook = std::move(hook);
}

bool print_queue_close(int slot) {
    return printer_close(slot_at(slot));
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

namespace {

// A lookup of a queue that is not for a job, `asked` saying what else it finds; nullptr
// with the cause in `report`.
std::shared_ptr<Lookup> look_up_queue(std::shared_ptr<Lookup> asked, const DeviceWaitHook& hook,
                                      QueueReport& report) {
    report = {QueueProblem::none, asked->queue, {}, {}, {}};
    if (!cups_loaded()) {
        report.problem = QueueProblem::library_missing;
        return nullptr;
    }
    cups.set_server(nullptr);
    asked->for_job = false;
    std::shared_ptr<Lookup> found = look_up_waiting(std::move(asked), hook, report);
    if (!found || report.problem != QueueProblem::none) return nullptr;
    return found;
}

} // namespace

bool print_queue_capabilities(const std::string& queue, QueueFormat format,
                              const std::vector<std::string>& option_names,
                              QueueCapabilities& capabilities, QueueReport& report,
                              const DeviceWaitHook& hook) {
    capabilities = QueueCapabilities{};
    auto asked = std::make_shared<Lookup>();
    asked->queue = queue;
    asked->format = format;
    asked->option_names = option_names;
    std::shared_ptr<Lookup> found = look_up_queue(asked, hook, report);
    if (found) capabilities = found->capabilities;
    return found != nullptr;
}

bool print_queue_page_facts(const std::string& queue, const std::vector<JobOption>& chosen,
                            QueuePageFacts& facts, QueueReport& report,
                            const DeviceWaitHook& hook) {
    facts = QueuePageFacts{};
    auto asked = std::make_shared<Lookup>();
    asked->queue = queue;
    asked->format = QueueFormat::pdf;
    asked->chosen = chosen;
    std::shared_ptr<Lookup> found = look_up_queue(asked, hook, report);
    if (found) facts = found->page;
    return found != nullptr;
}

// ---- The destinations there are.

struct QueueSearchShared {
    CupsLibrary cups;
    int discovery_ms = 0;
    ThreadCall call;
    WakePipe wake;
    mutable std::mutex mutex;
    std::vector<QueueListing> found;
    bool changed = false;
    bool finished = false;
    QueueReport report;
};

namespace {

QueueListing listing_of(const CupsLibrary& c, const cups_dest_t& dest, bool discovered) {
    QueueListing l;
    l.name = text_of(dest.name);
    if (dest.instance) l.name += "/" + text_of(dest.instance);
    l.info = text_of(c.get_option("printer-info", dest.num_options, dest.options));
    l.state = discovered ? QueueState::unknown : state_of(c, dest);
    l.accepting = accepting(c, dest);
    l.is_default = dest.is_default != 0;
    l.discovered = discovered;
    l.reasons = discovered ? std::vector<std::string>{} : state_reasons(c, dest);
    return l;
}

void publish(QueueSearchShared& s) {
    s.changed = true;
    s.wake.wake();
}

// A printer the network offers: a queue of the server of that name stands for it already.
int note_discovered(void* data, unsigned flags, cups_dest_t* dest) {
    auto& s = *static_cast<QueueSearchShared*>(data);
    if (cancelled(s.call)) return 0;
    QueueListing l = listing_of(s.cups, *dest, true);
    std::lock_guard lock(s.mutex);
    auto same = std::find_if(s.found.begin(), s.found.end(),
                             [&l](const QueueListing& f) { return same_name(f.name, l.name); });
    if (same != s.found.end() && !same->discovered) return 1;
    if (flags & CUPS_DEST_FLAGS_REMOVED) {
        if (same != s.found.end()) s.found.erase(same);
    } else if (same != s.found.end()) {
        *same = std::move(l);
    } else {
        s.found.push_back(std::move(l));
    }
    publish(s);
    return 1;
}

// The server's own queues; false when the server did not answer.
bool search_server(QueueSearchShared& s) {
    const CupsLibrary& c = s.cups;
    std::string server = server_name(c);
    http_t* http = thread_connect(c, s.call);
    cups_dest_t* dests = nullptr;
    int count = http ? c.get_dests(http, &dests) : 0;
    bool answered = http && !s.call.gave_up && !cancelled(s.call) &&
                    c.last_error() < IPP_STATUS_REDIRECTION_OTHER_SITE;
    std::lock_guard lock(s.mutex);
    s.report.server = server;
    for (int i = 0; i < count; ++i) s.found.push_back(listing_of(c, dests[i], false));
    if (dests) c.free_dests(count, dests);
    if (http) c.http_close(http);
    if (!answered) {
        s.report.problem =
            cancelled(s.call) ? QueueProblem::waiting_ended : QueueProblem::server_silent;
        s.report.detail = text_of(c.last_error_string());
    }
    publish(s);
    return answered;
}

void run_search(std::shared_ptr<void> work) {
    auto& s = *static_cast<QueueSearchShared*>(work.get());
    if (search_server(s) && !cancelled(s.call))
        s.cups.enum_dests(CUPS_DEST_FLAGS_NONE, s.discovery_ms, &s.call.cancel, 0, 0,
                          note_discovered, &s);
    std::lock_guard lock(s.mutex);
    s.finished = true;
    publish(s);
}

} // namespace

QueueSearch::QueueSearch(int discovery_ms) : shared_(std::make_shared<QueueSearchShared>()) {
    QueueSearchShared& s = *shared_;
    s.discovery_ms = discovery_ms;
    if (!cups_loaded()) {
        s.report.problem = QueueProblem::library_missing;
        s.finished = true;
        s.changed = true;
        return;
    }
    cups.set_server(nullptr);
    s.cups = cups;
    if (!start_thread(run_search, shared_)) {
        s.report.problem = QueueProblem::server_silent;
        s.finished = true;
        s.changed = true;
    }
}

QueueSearch::~QueueSearch() {
    cancel(shared_->call);
}

bool QueueSearch::look(std::vector<QueueListing>& found) {
    QueueSearchShared& s = *shared_;
    s.wake.drain();
    std::lock_guard lock(s.mutex);
    if (!s.changed) return false;
    s.changed = false;
    found = s.found;
    return true;
}

bool QueueSearch::finished() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->finished;
}

QueueReport QueueSearch::report() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->report;
}

int QueueSearch::wake_fd() const {
    return shared_->wake.fd();
}
