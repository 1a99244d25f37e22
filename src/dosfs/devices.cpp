/*
 * Routes calls on an OutputDevice by its device_class to the print queue slots, a serial
 * descriptor or a DOS file handle. Opening starts from an empty device and sets the class only
 * after the destination has opened, so a failed open leaves class none, on which a write fails and
 * a close does nothing. A printer also copies its queue's facts into the device, at opening and
 * again when job options are set, so callers read paper and margins from there. Closing empties
 * the device again and keeps just the report of a failed delivery.
 */
#include "dosfs/devices.h"

#include "dosfs/dosfs_posix.h"
#include "platform/print_queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

std::string upper_name(std::string_view name) {
    std::string s;
    // toupper is defined for unsigned char values and EOF; without the cast a non-ASCII byte could
    // reach it as a negative number.
    for (char c : name) s += char(std::toupper(uint8_t(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Blanks have gone first, so the colon of "lpt1: " is now the last character and the result is
    // "LPT1".
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

// Zero-based port: "COM3" gives 2, any other name than COM1 to COM4 gives -1. open_serial indexes
// its path table with this number unchecked, so the digit range here and the table's length must
// stay in step.
int serial_port_of(const std::string& upper) {
    if (upper.size() == 4 && upper.compare(0, 3, "COM") == 0 && upper[3] >= '1' && upper[3] <= '4')
        return upper[3] - '1';
    return -1;
}

void take_facts(OutputDevice& device, const QueueFacts& facts) {
    device.takes_pdf = facts.takes_pdf;
    device.paper_known = facts.paper_known;
    device.paper = facts.paper;
    device.reach = facts.reach;
    // The margins carry their own paper size; it is set to the same paper so that the two cannot
    // disagree.
    device.reach.paper = facts.paper;
    device.queue = facts.queue;
}

DosError open_queue(const std::string& queue, QueueFormat format, OutputDevice& device) {
    int slot = -1;
    QueueFacts facts;
    // The report goes straight into the device, so the reason is still there when the open fails
    // and class and slot stay unset.
    switch (print_queue_open(queue, format, slot, facts, device.report)) {
    case QueueOpen::ok:
        break;
    case QueueOpen::unavailable:
        return DosError::file_not_found;
    case QueueOpen::too_many:
        return DosError::too_many_open_files;
    }
    device.device_class = DeviceClass::printer;
    device.printer = slot;
    take_facts(device, facts);
    return DosError::ok;
}

DosError open_printer(const std::string& upper, const std::string& chosen, OutputDevice& device) {
    std::string queue;
    if (!printer_queue_of(upper, chosen, queue)) {
        device.report.problem = QueueProblem::no_queue;
        // With no queue to name, the report carries the printer name itself, for example "LPT2".
        device.report.queue = upper;
        return DosError::file_not_found;
    }
    return open_queue(queue, queue_format_setting(upper), device);
}

DosError open_serial(int port, OutputDevice& device) {
    static constexpr const char* paths[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    // O_NONBLOCK keeps the open from waiting for a carrier and lets a full port return at once
    // from a write; O_NOCTTY keeps the port from becoming the program's controlling terminal.
    int fd = ::open(paths[port], O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return DosError::file_not_found;
    device.device_class = DeviceClass::serial;
    device.serial_fd = fd;
    return DosError::ok;
}

// A FIFO or a character device behind a file handle: its writes no longer block.
int slow_descriptor(const OutputDevice& device) {
    int fd = dos_handle_fd(device.handle);
    struct stat st {};
    // -1 sends the caller to plain dos_write: for a regular file, and also where no descriptor or
    // no facts can be had.
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return -1;
    int flags = fcntl(fd, F_GETFL);
    // The old flags are kept and only the missing one is added. It stays on the open file, so
    // later writes find it set and skip this call.
    if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

} // namespace

std::string device_key(std::string_view name) {
    return upper_name(name);
}

DeviceClass device_class_of(std::string_view name) {
    std::string upper = upper_name(name);
    if (upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3")
        return DeviceClass::printer;
    if (upper == "NUL") return DeviceClass::null_device;
    if (serial_port_of(upper) >= 0) return DeviceClass::serial;
    return DeviceClass::file;
}

namespace {

// A variable that is set but empty counts as not set. "lpt1:" is looked up as TAVREL_LPT1.
const char* outside_queue(std::string_view name) {
    std::string variable = "TAVREL_" + upper_name(name);
    const char* value = std::getenv(variable.c_str());
    return value && *value ? value : nullptr;
}

} // namespace

bool printer_queue_set_outside(std::string_view name) {
    return outside_queue(name) != nullptr;
}

bool printer_queue_of(std::string_view name, const std::string& chosen, std::string& queue) {
    if (const char* value = outside_queue(name)) {
        queue = value;
        return true;
    }
    // An empty queue together with true means the default destination, so callers must go by the
    // result and not by whether the string is empty.
    queue = chosen;
    if (!chosen.empty()) return true;
    std::string upper = upper_name(name);
    return upper == "PRN" || upper == "LPT1";
}

QueueFormat queue_format_setting(std::string_view name) {
    std::string variable = "TAVREL_" + upper_name(name) + "_FORMAT";
    const char* value = std::getenv(variable.c_str());
    // The value is cleaned like a device name, so "pdf " and "Pdf" both count as PDF; an unknown
    // word falls through to the queue's own choice.
    std::string v = value ? upper_name(value) : "";
    if (v == "RAW") return QueueFormat::raw;
    if (v == "PDF") return QueueFormat::pdf;
    return QueueFormat::from_queue;
}

DosError device_open(std::string_view name, OutputDevice& device, const std::string& chosen) {
    // This overwrites the old state without closing it: a device that is still open must go
    // through device_close first, or its serial descriptor or printer slot is lost.
    device = OutputDevice{};
    std::string upper = upper_name(name);
    switch (device_class_of(name)) {
    case DeviceClass::printer:
        return open_printer(upper, chosen, device);
    case DeviceClass::null_device:
        device.device_class = DeviceClass::null_device;
        return DosError::ok;
    case DeviceClass::serial:
        // The port cannot be -1 here, since device_class_of chose this case by the same test.
        return open_serial(serial_port_of(upper), device);
    default:
        break;
    }
    DosHandle handle = dos_no_handle;
    // The file is opened by the name as typed; the upper-case form serves only to recognise device
    // names.
    DosError error = dos_open(name, DosAccess::write, handle);
    if (error != DosError::ok) return error;
    device.device_class = DeviceClass::file;
    device.handle = handle;
    return DosError::ok;
}

DosError device_open_queue(const std::string& queue, OutputDevice& device) {
    device = OutputDevice{};
    return open_queue(queue, QueueFormat::from_queue, device);
}

DosError device_create_file(std::string_view name, OutputDevice& device) {
    device = OutputDevice{};
    DosHandle handle = dos_no_handle;
    DosError error = dos_create(name, 0, handle);
    if (error != DosError::ok) return error;
    device.device_class = DeviceClass::file;
    device.handle = handle;
    return DosError::ok;
}

void device_seek_end(OutputDevice& device) {
    uint64_t position = 0;
    // A FIFO or a character device has no end to go to: it takes bytes as they come.
    if (device.device_class == DeviceClass::file)
        (void)dos_seek(device.handle, 0, DosSeek::end, position);
}

bool device_write(OutputDevice& device, std::span<const uint8_t> bytes, std::size_t& written) {
    return device_write_paced(device, bytes, written, {}) == WriteEnd::done;
}

WriteEnd device_write_paced(OutputDevice& device, std::span<const uint8_t> bytes,
                            std::size_t& written, const DeviceWaitHook& hook) {
    written = 0;
    switch (device.device_class) {
    case DeviceClass::none:
        return WriteEnd::failed;
    case DeviceClass::null_device:
        // The whole count is reported as written, so callers see an ordinary complete write.
        written = bytes.size();
        return WriteEnd::done;
    case DeviceClass::serial:
        return write_paced(device.serial_fd, bytes, written, hook);
    case DeviceClass::printer:
        return print_queue_write(device.printer, bytes, written, hook);
    case DeviceClass::file: {
        if (int fd = slow_descriptor(device); fd >= 0) return write_paced(fd, bytes, written, hook);
        DosError error = dos_write(device.handle, bytes, written);
        // A short write without an error is a failure too: 300 of 512 bytes gives failed, with
        // `written` at 300.
        return error == DosError::ok && written == bytes.size() ? WriteEnd::done : WriteEnd::failed;
    }
    }
    return WriteEnd::failed;
}

void device_set_job_options(OutputDevice& device, const std::vector<JobOption>& options) {
    if (device.device_class != DeviceClass::printer) return;
    QueueFacts facts;
    print_queue_set_options(device.printer, options, facts);
    // The options can change paper and margins, so values read from the device before this call
    // may be out of date.
    take_facts(device, facts);
}

void device_set_job_name(OutputDevice& device, const std::string& name) {
    if (device.device_class == DeviceClass::printer) print_queue_set_job_name(device.printer, name);
}

bool device_job_lost(const OutputDevice& device) {
    return device.device_class == DeviceClass::printer && print_queue_job_lost(device.printer);
}

void device_restart_job(OutputDevice& device) {
    if (device.device_class == DeviceClass::printer) print_queue_restart(device.printer);
}

// An open printer is asked through its slot; otherwise the answer is the copy left in the device
// by a failed open or a failed close.
QueueReport device_report(const OutputDevice& device) {
    if (device.device_class == DeviceClass::printer) return print_queue_report(device.printer);
    return device.report;
}

QueueJob device_job(const OutputDevice& device) {
    if (device.device_class != DeviceClass::printer) return {};
    return print_queue_job(device.printer);
}

void device_set_server_wait_hook(DeviceWaitHook hook) {
    print_queue_set_wait_hook(std::move(hook));
}

bool device_close(OutputDevice& device) {
    bool delivered = true;
    QueueReport report;
    switch (device.device_class) {
    case DeviceClass::printer:
        delivered = print_queue_close(device.printer);
        // The report is fetched after the close, so that it covers the job's end, and before the
        // reset below forgets the slot number.
        report = print_queue_report(device.printer);
        break;
    case DeviceClass::serial:
        delivered = ::close(device.serial_fd) == 0;
        break;
    case DeviceClass::file:
        delivered = dos_close(device.handle) == DosError::ok;
        break;
    default:
        break;
    }
    device = OutputDevice{};
    // This must follow the reset, which would otherwise wipe the report.
    if (!delivered) device.report = std::move(report);
    return delivered;
}
