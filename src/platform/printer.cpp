#include "platform/printer.h"

#include "platform/clock.h"
#include "platform/dosfs_posix.h"
#include "platform/io_wait.h"
#include "platform/loaded_library.h"
#include "platform/terminal.h"

#include <cups/cups.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// libcups and the two dozen libraries it brings are loaded when a printer is first
// opened, so the program stays small while it prints to files or does not print.
struct CupsLibrary {
    // Set on the first attempt, so a failed load is not tried again for each opening.
    bool tried = false;
    bool loaded = false;
    decltype(&::httpConnect2) http_connect = nullptr;
    decltype(&::httpClose) http_close = nullptr;
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) ipp_port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsGetNamedDest) get_named_dest = nullptr;
    decltype(&::cupsFreeDests) free_dests = nullptr;
    decltype(&::cupsGetOption) get_option = nullptr;
    decltype(&::cupsCopyDestInfo) copy_dest_info = nullptr;
    decltype(&::cupsFreeDestInfo) free_dest_info = nullptr;
    decltype(&::cupsCreateDestJob) create_dest_job = nullptr;
    decltype(&::cupsStartDestDocument) start_dest_document = nullptr;
    decltype(&::cupsWriteRequestData) write_request_data = nullptr;
    decltype(&::cupsFinishDestDocument) finish_dest_document = nullptr;
    decltype(&::cupsCancelDestJob) cancel_dest_job = nullptr;
    decltype(&::httpSetTimeout) set_timeout = nullptr;
    decltype(&::cupsSetServer) set_server = nullptr;
    decltype(&::httpFlushWrite) flush_write = nullptr;
    decltype(&::cupsGetDestMediaDefault) get_media_default = nullptr;
};
CupsLibrary cups;

bool cups_loaded() {
    if (cups.tried) return cups.loaded;
    cups.tried = true;
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    // The chain stops at the first missing symbol and leaves later pointers null, so nothing here
    // may be called unless `loaded` is true. The library is not closed again, as the pointers lead
    // into it.
    cups.loaded = bind_symbol(library, cups.http_connect, "httpConnect2") &&
                  bind_symbol(library, cups.http_close, "httpClose") &&
                  bind_symbol(library, cups.server, "cupsServer") &&
                  bind_symbol(library, cups.ipp_port, "ippPort") &&
                  bind_symbol(library, cups.encryption, "cupsEncryption") &&
                  bind_symbol(library, cups.get_named_dest, "cupsGetNamedDest") &&
                  bind_symbol(library, cups.free_dests, "cupsFreeDests") &&
                  bind_symbol(library, cups.get_option, "cupsGetOption") &&
                  bind_symbol(library, cups.copy_dest_info, "cupsCopyDestInfo") &&
                  bind_symbol(library, cups.free_dest_info, "cupsFreeDestInfo") &&
                  bind_symbol(library, cups.create_dest_job, "cupsCreateDestJob") &&
                  bind_symbol(library, cups.start_dest_document, "cupsStartDestDocument") &&
                  bind_symbol(library, cups.write_request_data, "cupsWriteRequestData") &&
                  bind_symbol(library, cups.finish_dest_document, "cupsFinishDestDocument") &&
                  bind_symbol(library, cups.cancel_dest_job, "cupsCancelDestJob") &&
                  bind_symbol(library, cups.set_timeout, "httpSetTimeout") &&
                  bind_symbol(library, cups.set_server, "cupsSetServer") &&
                  bind_symbol(library, cups.flush_write, "httpFlushWrite") &&
                  bind_symbol(library, cups.get_media_default, "cupsGetDestMediaDefault");
    return cups.loaded;
}

constexpr int connect_timeout_ms = 3000;
constexpr const char* job_title = "tavrel";

// The form in which device names are compared: "lpt1: " becomes "LPT1". Spaces go before the
// colon, so a colon followed by spaces is still found.
std::string upper_name(std::string_view name) {
    std::string s;
    // The cast matters: toupper is undefined for a negative char, which a letter beyond ASCII can
    // be.
    for (char c : name) s += char(std::toupper(uint8_t(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

// COM1 to COM4 give 0 to 3, the index into the paths of open_serial. Anything else, COM5 included,
// gives -1 and is taken for a file name.
int serial_port_of(const std::string& upper) {
    if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 && upper[3] >= '1' && upper[3] <= '4')
        return upper[3] - '1';
    return -1;
}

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
ServerWait server_wait;

int server_still_waiting(http_t*, void*) {
    if (ms_since(server_wait.started_ms) >= server_call_limit_ms) return 0;
    // The program is ending: the job is cancelled on a connection of its own.
    if (terminal_ending_asked()) return 0;
    // Without a hook Esc ends the wait (and stays queued).
    if (server_wait.hook ? !server_wait.hook() : io_stop_typed()) {
        server_wait.stopped = true;
        return 0;
    }
    return 1;
}

int server_still_cancelling(http_t*, void*) {
    return ms_since(server_wait.started_ms) < server_call_limit_ms;
}

// Marks the start of a call to the server on `http`.
void server_call(http_t* http) {
    server_wait.started_ms = clock_steady_ms();
    cups.set_timeout(http, device_wait_slice_ms / 1000.0, server_still_waiting, nullptr);
}

// ---- CUPS destinations.

struct PrinterSlot {
    bool used = false;
    std::string queue; // "" = the default destination
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    // 0 while there is no job; note_open_jobs and cancel_open_jobs go by this.
    int job_id = 0;
    bool document_open = false;
    bool job_lost = false; // the last write failed a job that had begun
    bool pdf = false;
};

std::array<PrinterSlot, 4> printer_slots;

void note_open_jobs();

// Gives back all that connect_destination got, even if it stopped halfway, and may be called again
// since the pointers are cleared. The queue, the format and `used` stay, so the next write can
// connect to the same queue.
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
    // A null name asks for the default destination.
    s.dest = cups.get_named_dest(s.http, s.queue.empty() ? nullptr : s.queue.c_str(), nullptr);
    if (!s.dest) return false;
    const char* state = cups.get_option("printer-state", s.dest->num_options, s.dest->options);
    // The two options are tested only when present; a queue that does not report them is taken to
    // be ready. On each false return what was already got stays in the slot, for the caller to
    // release.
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
    for (const PrinterSlot& s : printer_slots) any = any || (s.used && s.job_id);
    // Registers the cancelling only while some slot has a job, and withdraws it with a null
    // pointer otherwise. It has to be called after each change that opens or ends a job.
    terminal_defer_ending(any ? cancel_open_jobs : nullptr);
}

bool start_job(PrinterSlot& s) {
    // A slot just opened still has its connection and skips this; one released after a failed
    // write connects again here.
    if (!s.http && !connect_destination(s)) {
        release_connection(s);
        return false;
    }
    // The job and its document are two requests, and each gets the full time limit.
    server_call(s.http);
    if (cups.create_dest_job(s.http, s.dest, s.info, &s.job_id, job_title, 0, nullptr) !=
        IPP_STATUS_OK)
        return false;
    server_call(s.http);
    // CONTINUE means the server is ready for the data, which printer_write then sends piece by
    // piece into this one document.
    if (cups.start_dest_document(s.http, s.dest, s.info, s.job_id, job_title,
                                 s.pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW, 0, nullptr,
                                 1) != HTTP_STATUS_CONTINUE)
        return false;
    s.document_open = true;
    note_open_jobs();
    return true;
}

// Sends bytes into the slot's job, starting the job if there is none, so a printer opened but
// never written to makes no job. True means the bytes have left for the server, not that they are
// printed.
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
    // What was sent earlier goes with the cancelled job. The flag tells the caller that sending
    // only the rest would not be enough.
    s.job_lost = true;
    // A fresh time limit, since the failed write may have used up its own.
    server_call(s.http);
    if (s.job_id) cups.cancel_dest_job(s.http, s.dest, s.job_id);
    release_connection(s);
    return false;
}

bool printer_close(PrinterSlot& s) {
    bool delivered = true;
    if (s.document_open) server_call(s.http);
    // Finishing the document is what releases the job for printing, and its status is the server's
    // verdict. Without an open document there is nothing to finish and the result is true.
    if (s.document_open)
        delivered =
            cups.finish_dest_document(s.http, s.dest, s.info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    // The slot is freed whatever the server said.
    release_connection(s);
    s.used = false;
    note_open_jobs();
    return delivered;
}

void cancel_open_jobs() {
    for (PrinterSlot& s : printer_slots) {
        if (!s.used || !s.job_id || !s.dest) continue;
        http_t* http = cups.http_connect(cups.server(), cups.ipp_port(), nullptr, AF_UNSPEC,
                                         cups.encryption(), 1, connect_timeout_ms, nullptr);
        if (!http) continue;
        server_wait.started_ms = clock_steady_ms();
        server_wait.hook = nullptr;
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
    // A queue that reports no model, or an empty one, is treated as raw, so it gets PDF only when
    // the setting asks for it.
    return model && *model && std::string_view(model) != "Local Raw Printer";
}

// Takes the paper from the queue's default medium. If the queue names none, the device is left as
// it was, with the paper not known.
void queue_paper(const PrinterSlot& s, OutputDevice& device) {
    cups_size_t size{};
    if (!cups.get_media_default(s.http, s.dest, s.info, 0, &size) || size.width <= 0 ||
        size.length <= 0)
        return;
    // CUPS gives hundredths of a millimetre, and an inch is 2540 of them: a width of 21000 makes
    // 21000 * 72 / 2540, about 595.276 points.
    constexpr double points_per_hundredth_mm = 72.0 / 2540;
    device.paper = {size.width * points_per_hundredth_mm, size.length * points_per_hundredth_mm};
    // A4 and Letter exactly as the PDF readers name them.
    if (size.width == 21000 && size.length == 29700) device.paper = pdf_a4;
    if (size.width == 21590 && size.length == 27940) device.paper = pdf_letter;
    device.paper_known = true;
}

DosError open_printer(const std::string& upper, OutputDevice& device) {
    std::string queue;
    // The name is settled first, so a port without a queue does not cause libcups to be loaded.
    if (!printer_queue_of(upper, queue) || !cups_loaded()) return dos_file_not_found;
    for (std::size_t i = 0; i < printer_slots.size(); ++i) {
        PrinterSlot& s = printer_slots[i];
        if (s.used) continue;
        // Clears what the last user of the slot left behind, job_lost included.
        s = PrinterSlot{};
        s.queue = queue;
        // Connecting now lets a missing or stopped queue be reported by the opening; the
        // connection is kept for the first write.
        if (!connect_destination(s)) {
            release_connection(s);
            return dos_file_not_found;
        }
        s.used = true;
        // An explicit setting wins; the queue is asked only when there is none.
        QueueFormat format = queue_format_setting(upper);
        s.pdf =
            format == QueueFormat::pdf || (format == QueueFormat::from_queue && queue_takes_pdf(s));
        device.takes_pdf = s.pdf;
        if (s.pdf) queue_paper(s, device);
        device.device_class = DeviceClass::printer;
        device.printer = int(i);
        return dos_ok;
    }
    // Reached only when all four slots are in use.
    return dos_too_many_open_files;
}

DosError open_serial(int port, OutputDevice& device) {
    static constexpr const char* paths[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    // Without blocking, the opening does not wait for a carrier and a full port returns EAGAIN, on
    // which write_slowly relies. O_NOCTTY keeps the port from becoming the program's controlling
    // terminal.
    int fd = ::open(paths[port], O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return dos_file_not_found;
    device.device_class = DeviceClass::serial;
    device.serial_fd = fd;
    return dos_ok;
}

// A slow device takes its bytes in pieces of at most this many.
constexpr std::size_t slow_piece = 4096;

// Writes to a descriptor that does not block, in pieces. While the device holds them the
// write waits in the poll with the terminal and asks `hook` after each slice spent waiting
// (and by the clock every slice), and at once when Esc is typed (the hook takes it);
// without a hook Esc ends the write and stays queued.
WriteEnd write_slowly(int fd, std::span<const uint8_t> bytes, std::size_t& written,
                      const DeviceWaitHook& hook) {
    written = 0;
    uint64_t asked_ms = clock_steady_ms();
    while (written < bytes.size()) {
        std::size_t piece = std::min(slow_piece, bytes.size() - written);
        ssize_t n = ::write(fd, bytes.data() + written, piece);
        IoWait waited = IoWait::ready;
        if (n > 0) {
            written += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waited = io_wait_at_most(fd, true, device_wait_slice_ms);
        } else if (!(n < 0 && errno == EINTR)) {
            return WriteEnd::failed;
        }
        bool escape = waited == IoWait::stopped;
        if (!hook) {
            if (escape) return WriteEnd::stopped;
            continue;
        }
        if (escape || waited == IoWait::timed_out || ms_since(asked_ms) >= device_wait_slice_ms) {
            asked_ms = clock_steady_ms();
            if (!hook()) return WriteEnd::stopped;
        }
    }
    return WriteEnd::done;
}

// A FIFO or a character device behind a file handle: its writes no longer block.
int slow_descriptor(const OutputDevice& device) {
    int fd = dos_handle_fd(device.handle);
    struct stat st {};
    // Regular files give -1 and are written through dos_write as usual.
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return -1;
    int flags = fcntl(fd, F_GETFL);
    // The flag belongs to the open file, so it holds for duplicates of the descriptor too and
    // stays set after this write. Later writes find it set and skip the call.
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

} // namespace

DeviceClass device_class_of(std::string_view name) {
    std::string upper = upper_name(name);
    if (upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3")
        return DeviceClass::printer;
    if (upper == "NUL") return DeviceClass::null_device;
    if (serial_port_of(upper) >= 0) return DeviceClass::serial;
    return DeviceClass::file;
}

// An environment variable for the port names its queue. Without one, or with an empty one, PRN and
// LPT1 mean the default destination, shown by an empty `queue`, while LPT2 and LPT3 have no
// printer and give false.
bool printer_queue_of(std::string_view name, std::string& queue) {
    std::string upper = upper_name(name);
    std::string variable = "TAVREL_" + upper;
    const char* value = std::getenv(variable.c_str());
    if (value && *value) {
        queue = value;
        return true;
    }
    queue.clear();
    return upper == "PRN" || upper == "LPT1";
}

QueueFormat queue_format_setting(std::string_view name) {
    std::string variable = "TAVREL_" + upper_name(name) + "_FORMAT";
    const char* value = std::getenv(variable.c_str());
    // Goes through the same clean-up as a name, so "pdf" and "PDF " both count. An unknown word is
    // treated like no setting, and the queue decides.
    std::string v = value ? upper_name(value) : "";
    if (v == "RAW") return QueueFormat::raw;
    if (v == "PDF") return QueueFormat::pdf;
    return QueueFormat::from_queue;
}

DosError device_open(std::string_view name, OutputDevice& device) {
    // Overwritten without being closed, so a device in use must go through device_close first.
    device = OutputDevice{};
    std::string upper = upper_name(name);
    switch (device_class_of(name)) {
    case DeviceClass::printer:
        return open_printer(upper, device);
    case DeviceClass::null_device:
        device.device_class = DeviceClass::null_device;
        return dos_ok;
    case DeviceClass::serial:
        return open_serial(serial_port_of(upper), device);
    default:
        break;
    }
    DosHandle handle = dos_no_handle;
    DosError error = dos_open(name, DosAccess::write, handle);
    if (error != dos_ok) return error;
    device.device_class = DeviceClass::file;
    device.handle = handle;
    return dos_ok;
}

// Unlike device_open, this does not compare the name with the device names; the result is always
// of class file.
DosError device_create_file(std::string_view name, OutputDevice& device) {
    device = OutputDevice{};
    DosHandle handle = dos_no_handle;
    DosError error = dos_create(name, 0, handle);
    if (error != dos_ok) return error;
    device.device_class = DeviceClass::file;
    device.handle = handle;
    return dos_ok;
}

void device_seek_end(OutputDevice& device) {
    uint64_t position = 0;
    if (device.device_class == DeviceClass::file)
        dos_seek(device.handle, 0, DosSeek::end, position);
}

bool device_write(OutputDevice& device, std::span<const uint8_t> bytes, std::size_t& written) {
    // An empty hook leaves in place, for printers, the one set by device_set_server_wait_hook.
    return device_write_paced(device, bytes, written, {}) == WriteEnd::done;
}

WriteEnd device_write_paced(OutputDevice& device, std::span<const uint8_t> bytes,
                            std::size_t& written, const DeviceWaitHook& hook) {
    written = 0;
    switch (device.device_class) {
    case DeviceClass::none:
        return WriteEnd::failed;
    case DeviceClass::null_device:
        written = bytes.size();
        return WriteEnd::done;
    case DeviceClass::serial:
        return write_slowly(device.serial_fd, bytes, written, hook);
    case DeviceClass::printer: {
        // A hook given for this write replaces the standing one only while it lasts, and the old
        // one is put back before either result is returned.
        DeviceWaitHook saved = server_wait.hook;
        if (hook) server_wait.hook = hook;
        server_wait.stopped = false;
        bool ok = printer_write(printer_slots[std::size_t(device.printer)], bytes);
        server_wait.hook = std::move(saved);
        // `written` stays 0 here even if some bytes got through: for a printer a write counts
        // whole or not at all.
        if (!ok) return server_wait.stopped ? WriteEnd::stopped : WriteEnd::failed;
        written = bytes.size();
        return WriteEnd::done;
    }
    case DeviceClass::file: {
        if (int fd = slow_descriptor(device); fd >= 0)
            return write_slowly(fd, bytes, written, hook);
        DosError error = dos_write(device.handle, bytes, written);
        // DOS reports a full disk as a short count without an error, so the count is compared as
        // well.
        return error == dos_ok && written == bytes.size() ? WriteEnd::done : WriteEnd::failed;
    }
    }
    return WriteEnd::failed;
}

// Ask before device_close, which resets the device, and before the next write, which clears the
// flag.
bool device_job_lost(const OutputDevice& device) {
    return device.device_class == DeviceClass::printer &&
           printer_slots[std::size_t(device.printer)].job_lost;
}

void device_set_server_wait_hook(DeviceWaitHook hook) {
    server_wait.hook = std::move(hook);
}

// False means the last bytes may not have arrived, as some failures show only on closing.
bool device_close(OutputDevice& device) {
    bool delivered = true;
    switch (device.device_class) {
    case DeviceClass::printer:
        delivered = printer_close(printer_slots[std::size_t(device.printer)]);
        break;
    case DeviceClass::serial:
        delivered = ::close(device.serial_fd) == 0;
        break;
    case DeviceClass::file:
        delivered = dos_close(device.handle) == dos_ok;
        break;
    default:
        break;
    }
    // Done even after a failure, so the old descriptor, handle or slot number is not used again.
    device = OutputDevice{};
    return delivered;
}
