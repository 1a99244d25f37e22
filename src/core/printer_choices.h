// The printers chosen in the program: the queue each printer name (LPT1, LPT2, LPT3, PRN)
// stands for, and the options chosen for each queue. The settings record has no room for
// them, so they live in a small text file of their own beside the settings file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PrinterBinding {
    std::string device; // as device_key gives it: "LPT1"
    std::string queue;
};

struct QueueOptionChoice {
    std::string queue;
    std::string name; // an IPP job attribute: "media", "sides", ...
    std::string value;
};

struct PrinterChoices {
    std::vector<PrinterBinding> bindings;
    std::vector<QueueOptionChoice> options;
};

// Loaded at start with the settings, saved whenever a choice changes.
extern PrinterChoices printer_choices;

constexpr std::string_view printer_choices_file_name = "tavrel-printers.conf";

// The queue chosen for a printer name; "" for none.
std::string chosen_queue(const PrinterChoices& choices, std::string_view device);
// "" forgets the choice.
void choose_queue(PrinterChoices& choices, std::string_view device, const std::string& queue);
// The options chosen for a queue (names of queues compared without case, as CUPS does), in
// the order they were chosen.
std::vector<std::pair<std::string, std::string>> queue_options(const PrinterChoices& choices,
                                                               const std::string& queue);
// "" for an option not chosen.
std::string queue_option(const PrinterChoices& choices, const std::string& queue,
                         const std::string& name);
// "" forgets the choice.
void set_queue_option(PrinterChoices& choices, const std::string& queue, const std::string& name,
                      const std::string& value);

// The file's text, and the choices a text holds (lines it does not know are left out).
std::string printer_choices_text(const PrinterChoices& choices);
PrinterChoices parse_printer_choices(std::string_view text);

// Beside the settings file (settings_directory).
std::string printer_choices_path();
// A missing file leaves no choice.
void load_printer_choices();
// False when the file could not be written.
[[nodiscard]] bool save_printer_choices();
// Back to the state at start: nothing chosen.
void printer_choices_reset_state();
