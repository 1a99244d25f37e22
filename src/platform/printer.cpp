#include "platform/printer.h"

#include <cups/cups.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// libcups and the two dozen libraries it brings are loaded when a printer is first
// opened, so the program stays small while it prints to files or does not print.
struct CupsLibrary {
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
    decltype(&::cupsGetDestMediaDefault) get_media_default = nullptr;
};
CupsLibrary cups;

template <typename F> bool bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool cups_loaded() {
    if (cups.tried) return cups.loaded;
    cups.tried = true;
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    cups.loaded = bind(library, cups.http_connect, "httpConnect2") &&
                  bind(library, cups.http_close, "httpClose") &&
                  bind(library, cups.server, "cupsServer") &&
                  bind(library, cups.ipp_port, "ippPort") &&
                  bind(library, cups.encryption, "cupsEncryption") &&
                  bind(library, cups.get_named_dest, "cupsGetNamedDest") &&
                  bind(library, cups.free_dests, "cupsFreeDests") &&
                  bind(library, cups.get_option, "cupsGetOption") &&
                  bind(library, cups.copy_dest_info, "cupsCopyDestInfo") &&
                  bind(library, cups.free_dest_info, "cupsFreeDestInfo") &&
                  bind(library, cups.create_dest_job, "cupsCreateDestJob") &&
                  bind(library, cups.start_dest_document, "cupsStartDestDocument") &&
                  bind(library, cups.write_request_data, "cupsWriteRequestData") &&
                  bind(library, cups.finish_dest_document, "cupsFinishDestDocument") &&
                  bind(library, cups.cancel_dest_job, "cupsCancelDestJob") &&
                  bind(library, cups.get_media_default, "cupsGetDestMediaDefault");
    return cups.loaded;
}

constexpr int connect_timeout_ms = 3000;
constexpr const char* job_title = "tavrel";

std::string upper_name(std::string_view name) {
    std::string s;
    for (char c : name) s += char(std::toupper(uint8_t(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

int serial_port_of(const std::string& upper) {
    if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 && upper[3] >= '1' && upper[3] <= '4')
        return upper[3] - '1';
    return -1;
}

// ---- CUPS destinations.

struct PrinterSlot {
    bool used = false;
    std::string queue; // "" = the default destination
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    int job_id = 0;
    bool document_open = false;
    bool pdf = false;
};

std::array<PrinterSlot, 4> printer_slots;

void release_connection(PrinterSlot& s) {
    if (s.info) cups.free_dest_info(s.info);
    if (s.dest) cups.free_dests(1, s.dest);
    if (s.http) cups.http_close(s.http);
    s.info = nullptr;
    s.dest = nullptr;
    s.http = nullptr;
    s.job_id = 0;
    s.document_open = false;
}

// A destination that takes jobs now: it exists, is not stopped and accepts jobs.
bool connect_destination(PrinterSlot& s) {
    // Without a server cupsGetNamedDest says "not found" too, so ask for the server first.
    s.http = cups.http_connect(cups.server(), cups.ipp_port(), nullptr, AF_UNSPEC,
                               cups.encryption(), 1, connect_timeout_ms, nullptr);
    if (!s.http) return false;
    s.dest = cups.get_named_dest(s.http, s.queue.empty() ? nullptr : s.queue.c_str(), nullptr);
    if (!s.dest) return false;
    const char* state = cups.get_option("printer-state", s.dest->num_options, s.dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) return false;
    const char* accepting =
        cups.get_option("printer-is-accepting-jobs", s.dest->num_options, s.dest->options);
    if (accepting && std::string_view(accepting) == "false") return false;
    s.info = cups.copy_dest_info(s.http, s.dest);
    return s.info != nullptr;
}

bool start_job(PrinterSlot& s) {
    if (!s.http && !connect_destination(s)) {
        release_connection(s);
        return false;
    }
    if (cups.create_dest_job(s.http, s.dest, s.info, &s.job_id, job_title, 0, nullptr) !=
        IPP_STATUS_OK)
        return false;
    if (cups.start_dest_document(s.http, s.dest, s.info, s.job_id, job_title,
                                 s.pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW, 0, nullptr,
                                 1) != HTTP_STATUS_CONTINUE)
        return false;
    s.document_open = true;
    return true;
}

bool printer_write(PrinterSlot& s, std::span<const uint8_t> bytes) {
    if (!s.document_open && !start_job(s)) {
        // The next try connects afresh and starts a new job for what is still to go.
        release_connection(s);
        return false;
    }
    if (cups.write_request_data(s.http, reinterpret_cast<const char*>(bytes.data()),
                                bytes.size()) == HTTP_STATUS_CONTINUE)
        return true;
    if (s.job_id) cups.cancel_dest_job(s.http, s.dest, s.job_id);
    release_connection(s);
    return false;
}

bool printer_close(PrinterSlot& s) {
    bool delivered = true;
    if (s.document_open)
        delivered =
            cups.finish_dest_document(s.http, s.dest, s.info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    release_connection(s);
    s.used = false;
    return delivered;
}

// CUPS names a queue without a driver "Local Raw Printer"; every other one converts
// what it is given for its printer.
bool queue_takes_pdf(const PrinterSlot& s) {
    const char* model =
        cups.get_option("printer-make-and-model", s.dest->num_options, s.dest->options);
    return model && *model && std::string_view(model) != "Local Raw Printer";
}

void queue_paper(const PrinterSlot& s, OutputDevice& device) {
    cups_size_t size{};
    if (!cups.get_media_default(s.http, s.dest, s.info, 0, &size) || size.width <= 0 ||
        size.length <= 0)
        return;
    constexpr double points_per_hundredth_mm = 72.0 / 2540;
    device.paper = {size.width * points_per_hundredth_mm, size.length * points_per_hundredth_mm};
    // A4 and Letter exactly as the PDF readers name them.
    if (size.width == 21000 && size.length == 29700) device.paper = pdf_a4;
    if (size.width == 21590 && size.length == 27940) device.paper = pdf_letter;
    device.paper_known = true;
}

DosError open_printer(const std::string& upper, OutputDevice& device) {
    std::string queue;
    if (!printer_queue_of(upper, queue) || !cups_loaded()) return dos_file_not_found;
    for (std::size_t i = 0; i < printer_slots.size(); ++i) {
        PrinterSlot& s = printer_slots[i];
        if (s.used) continue;
        s = PrinterSlot{};
        s.queue = queue;
        if (!connect_destination(s)) {
            release_connection(s);
            return dos_file_not_found;
        }
        s.used = true;
        QueueFormat format = queue_format_setting(upper);
        s.pdf =
            format == QueueFormat::pdf || (format == QueueFormat::from_queue && queue_takes_pdf(s));
        device.takes_pdf = s.pdf;
        if (s.pdf) queue_paper(s, device);
        device.device_class = DeviceClass::printer;
        device.printer = int(i);
        return dos_ok;
    }
    return dos_too_many_open_files;
}

DosError open_serial(int port, OutputDevice& device) {
    static constexpr const char* paths[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    int fd = ::open(paths[port], O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return dos_file_not_found;
    device.device_class = DeviceClass::serial;
    device.serial_fd = fd;
    return dos_ok;
}

bool write_fd(int fd, std::span<const uint8_t> bytes, std::size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += std::size_t(n);
    }
    return true;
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
    std::string v = value ? upper_name(value) : "";
    if (v == "RAW") return QueueFormat::raw;
    if (v == "PDF") return QueueFormat::pdf;
    return QueueFormat::from_queue;
}

DosError device_open(std::string_view name, OutputDevice& device) {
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
    written = 0;
    switch (device.device_class) {
    case DeviceClass::none:
        return false;
    case DeviceClass::null_device:
        written = bytes.size();
        return true;
    case DeviceClass::serial:
        return write_fd(device.serial_fd, bytes, written);
    case DeviceClass::printer:
        if (!printer_write(printer_slots[std::size_t(device.printer)], bytes)) return false;
        written = bytes.size();
        return true;
    case DeviceClass::file: {
        DosError error = dos_write(device.handle, bytes, written);
        return error == dos_ok && written == bytes.size();
    }
    }
    return false;
}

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
    device = OutputDevice{};
    return delivered;
}
