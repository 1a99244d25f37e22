// Output devices by the names a user gives them, as DOS knew them: PRN and LPT1 to LPT3
// are printers, reached as CUPS jobs; NUL takes everything; COM1 to COM4 are the
// serial ports; any other name is a file or a character device, through the DOS file
// services. Names are taken in any case, with or without a trailing colon.
#pragma once

#include "dosfs/dosfs.h"
#include "platform/paced_write.h"
#include "platform/paper.h"
#include "platform/print_queue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class DeviceClass : uint8_t { none, printer, null_device, serial, file };

struct OutputDevice {
    DeviceClass device_class = DeviceClass::none;
    DosHandle handle = dos_no_handle; // a file or character device
    int serial_fd = -1;
    int printer = -1;         // the slot of an open CUPS destination
    bool takes_pdf = false;   // a printer queue with a driver: jobs go as PDF pages
    bool paper_known = false; // the queue's default media, or the one chosen for it
    PaperSize paper{};
    PrintableArea reach{}; // the margins of `paper` the queue cannot print in (0: none named)
    std::string queue;     // the open queue's own name
    QueueReport report;    // why a printer did not open or close (no_queue: `queue` is "LPT2")
};

DeviceClass device_class_of(std::string_view name);
// The name as the printer names are kept: upper case, without blanks and colon at its end.
std::string device_key(std::string_view name);

// The CUPS queue a printer name stands for: TAVREL_PRN, TAVREL_LPT1, ... when set; else
// `chosen`, the queue the program keeps for the name, when not empty; else the default
// destination ("") for PRN and LPT1; nothing (false) for LPT2 and LPT3.
bool printer_queue_of(std::string_view name, const std::string& chosen, std::string& queue);
// Whether TAVREL_PRN, TAVREL_LPT1, ... names the queue (which then overrides any choice).
bool printer_queue_set_outside(std::string_view name);

// Raw bytes or PDF for a queue: TAVREL_LPT1_FORMAT (TAVREL_PRN_FORMAT, ...) set to "raw"
// or "pdf" decides; otherwise the queue's driver does.
QueueFormat queue_format_setting(std::string_view name);

// Opens an existing destination for writing, without blocking. A printer is opened when
// its queue (printer_queue_of, with `chosen`) exists, is not stopped and accepts jobs;
// its job starts with the first byte. `device.report` says why a printer did not open.
DosError device_open(std::string_view name, OutputDevice& device, const std::string& chosen = {});
// A printer's job: the options the program chose for its queue (a chosen paper becomes
// the device's paper), and the job's name. Before the first byte.
void device_set_job_options(OutputDevice& device, const std::vector<JobOption>& options);
void device_set_job_name(OutputDevice& device, const std::string& name);
// Opens the CUPS queue of that name as a printer (raw bytes or PDF as its driver says).
DosError device_open_queue(const std::string& queue, OutputDevice& device);
// Creates a file anew (or truncates it).
DosError device_create_file(std::string_view name, OutputDevice& device);
void device_seek_end(OutputDevice& device);
// Writes the bytes; `written` tells how many went out when not all of them did. A device
// or print server that keeps the write waiting is waited on with the terminal, and Esc
// ends the wait (it stays queued).
bool device_write(OutputDevice& device, std::span<const uint8_t> bytes, std::size_t& written);

// As device_write; a device that takes its bytes slowly (a FIFO, a character device, a
// serial port) gets them in small pieces while `hook` is asked, so a blocked write never
// holds the program longer than a slice.
[[nodiscard]] WriteEnd device_write_paced(OutputDevice& device, std::span<const uint8_t> bytes,
                                          std::size_t& written, const DeviceWaitHook& hook);
// A printer whose job failed after it had begun (the print server went away): what was
// sent is lost with it, and it takes nothing more until device_restart_job.
[[nodiscard]] bool device_job_lost(const OutputDevice& device);
// After a lost job: the next write starts a new job.
void device_restart_job(OutputDevice& device);
// Why a printer failed last (its opening or its job).
[[nodiscard]] QueueReport device_report(const OutputDevice& device);
// The job a printer's queue took last (id 0: none yet).
[[nodiscard]] QueueJob device_job(const OutputDevice& device);
// What the print server's calls ask while they wait (none: they only time out).
void device_set_server_wait_hook(DeviceWaitHook hook);
// A printer's job is finished here (a job that never got a byte was never made).
// False when the last of the output could not be delivered (the print server went away,
// the disk would not take the file's end).
bool device_close(OutputDevice& device);
inline bool device_is_open(const OutputDevice& d) {
    return d.device_class != DeviceClass::none;
}
