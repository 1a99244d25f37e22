/*
 * Lets the user step through the values of each print option, for a queue or for PDF files.
 * ask_queue first fills the view's capabilities and cuts them to what can really be chosen; only
 * if something is left does the key loop run, otherwise the cause is shown until a key comes. The
 * capabilities then stay fixed, while the chosen values live in the shared printer_choices under
 * the queue's name, are read from there at each redraw and are saved at each change.
 */
#include "print/queue_options_window.h"

#include "browser/file_table.h"
#include "core/printer_choices.h"
#include "core/settings.h"
#include "dosfs/devices.h"
#include "platform/print_queue.h"
#include "print/pdf_output.h"
#include "print/queue_words.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// One table serves twice: its names are what the server is asked for, and its labels are what the
// window shows.
struct OptionLabel {
    std::string_view name; // the IPP job attribute
    std::string_view label;
};

constexpr std::array<OptionLabel, 5> option_labels{{
    {"media", "Paper"},
    {"sides", "Two-sided"},
    {"number-up", "Pages per sheet"},
    {"orientation-requested", "Orientation"},
    {"print-color-mode", "Colour"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> orientation_words{{
    {"3", "portrait"},
    {"4", "landscape"},
    {"5", "reverse landscape"},
    {"6", "reverse portrait"},
}};

// Pages per sheet as a sheet of text takes them.
constexpr std::array<std::string_view, 3> number_up_values{"1", "2", "4"};

constexpr uint8_t top = 7, left = 10, bottom = 17, right = 69;
// Options are drawn from row 9 down, one to a row, so the five labelled ones end at row 13; a
// seventh would land on the message row.
constexpr uint8_t first_row = 9, label_col = 13, value_col = 32;
constexpr uint8_t message_row = 15, keys_row = 16;
constexpr std::string_view keys_text =
    "[\x18\x19] Option  [\x1B\x1A] Value  [Del] Default  [Esc] Close";

struct OptionsView {
    QueueCapabilities caps;
    std::size_t cursor = 0;
    std::string message;
};

std::vector<std::string> option_names() {
    std::vector<std::string> names;
    for (const OptionLabel& o : option_labels) names.emplace_back(o.name);
    return names;
}

// For a name without a label the result is a view of the argument itself, so the caller's string
// must outlive it; draw_view passes a name held in the capabilities.
std::string_view label_of(const std::string& name) {
    for (const OptionLabel& o : option_labels)
        if (o.name == name) return o.label;
    return name;
}

// Only orientation has values that need words, such as "4" for landscape; other values, and
// orientation numbers not in the table, are shown as they are.
std::string value_words(const std::string& name, const std::string& value) {
    if (name == "orientation-requested")
        for (const auto& [number, words] : orientation_words)
            if (value == number) return std::string(words);
    return value;
}

// What may be chosen of an option: pages per sheet only as a sheet of text takes them.
void keep_choosable(QueueOptionValues& o) {
    // A queue offering 1, 2, 4, 6 and 9 keeps 1, 2 and 4. The default is not touched, so it may be
    // a value that is no longer in the list; step_value copes with that.
    if (o.name != "number-up") return;
    std::erase_if(o.supported, [](const std::string& v) {
        return std::find(number_up_values.begin(), number_up_values.end(), v) ==
               number_up_values.end();
    });
}

// The value in use: the one chosen in the program, else the default.
std::string value_in_use(const OptionsView& v, const QueueOptionValues& o) {
    // An empty stored value means that nothing was chosen. The result is empty only when the queue
    // names no default either.
    std::string chosen = queue_option(printer_choices, v.caps.queue, o.name);
    return chosen.empty() ? o.default_value : chosen;
}

void draw_view(const OptionsView& v) {
    ScopedDrawingState saved;
    for (std::size_t i = 0; i < v.caps.options.size(); ++i) {
        const QueueOptionValues& o = v.caps.options[i];
        uint8_t row = uint8_t(first_row + i);
        uint8_t attr = i == v.cursor ? settings.color_highlight : settings.color_normal;
        clear_area(row, left + 1, row, right - 1, settings.color_normal);
        current_attr = settings.color_normal;
        put_string_at(row, label_col, label_of(o.name));
        // Only the value part carries the highlight; it runs from column 32 to 67, and the label
        // keeps the normal colour.
        clear_area(row, value_col, row, right - 2, attr);
        current_attr = attr;
        bool chosen = !queue_option(printer_choices, v.caps.queue, o.name).empty();
        std::string value = value_in_use(v, o);
        // Three cases: neither a choice nor a default, a choice, and a default. An orientation
        // default of "3" with no choice reads "portrait (default)", and the same value once chosen
        // reads "portrait".
        std::string text = value.empty() ? std::string("as the queue does")
                           : chosen      ? value_words(o.name, value)
                                         : value_words(o.name, value) + " (default)";
        put_string_at(row, value_col, text_in_field(text, std::size_t(right - 2 - value_col)));
    }
    clear_area(message_row, left + 1, message_row, right - 1, settings.color_normal);
    current_attr = settings.color_normal;
    put_string_at(message_row, left + 2, text_in_field(v.message, std::size_t(right - left - 3)));
}

// An empty value undoes the choice, after which value_in_use falls back to the default. The change
// is made in memory first and holds for this run even if the file cannot be written.
void keep(OptionsView& v, const std::string& name, const std::string& value) {
    set_queue_option(printer_choices, v.caps.queue, name, value);
    v.message.clear();
    if (!save_printer_choices()) {
        beep(tone_error);
        v.message = "The choice could not be saved in " + printer_choices_path();
    }
}

// Steps from the value in use, be it a choice or the default, and stores the result as a choice
// even when it equals the default.
void step_value(OptionsView& v, int by) {
    const QueueOptionValues& o = v.caps.options[v.cursor];
    if (o.supported.empty()) return;
    auto at = std::find(o.supported.begin(), o.supported.end(), value_in_use(v, o));
    // A value in use that is not on offer has no neighbours, so either direction starts at the
    // first supported one.
    long index = at == o.supported.end() ? 0 : long(at - o.supported.begin()) + by;
    long count = long(o.supported.size());
    // The remainder of a negative number is negative in C++, hence the added count: from index 0
    // of 3, a step of -1 gives -1, then 2, the last value.
    keep(v, o.name, o.supported[std::size_t((index % count + count) % count)]);
}

// A key; false when the window is to close.
bool on_key(OptionsView& v, Key k) {
    if (k == key_esc) return false;
    std::size_t count = v.caps.options.size();
    // With no options there is no current one to act on, and the wrapping below would divide by
    // zero.
    if (count == 0) return true;
    // The bar wraps at both ends. Adding count before subtracting keeps the unsigned index from
    // going below zero: 0 of 3 goes to 2.
    if (k == key_up)
        v.cursor = (v.cursor + count - 1) % count;
    else if (k == key_down)
        v.cursor = (v.cursor + 1) % count;
    else if (k == key_right || k == key_space || k == key_enter)
        step_value(v, 1);
    else if (k == key_left)
        step_value(v, -1);
    else if (k == key_del)
        keep(v, v.caps.options[v.cursor].name, "");
    return true;
}

void run_window(OptionsView& v) {
    for (;;) {
        // Drawing comes first on each turn, so a change made by the last key is on the screen
        // before the loop waits.
        draw_view(v);
        mouse_read();
        // A right click closes the window, as Esc does.
        if (mouse_state.present && mouse_state.right) {
            wait_buttons_released();
            return;
        }
        if (!key_waiting()) {
            wait_for_input();
            continue;
        }
        if (!on_key(v, read_key())) return;
    }
}

// What the program itself draws for a document written to a .pdf file.
QueueCapabilities pdf_file_capabilities() {
    QueueCapabilities caps;
    // This fixed name takes the place of a queue name, so choices for PDF files are stored apart
    // from those of print queues.
    caps.queue = std::string(pdf_files_options);
    std::string paper_default(default_paper().width == paper_letter.width ? media_letter
                                                                          : media_a4);
    caps.options = {
        {"media", paper_default, {std::string(media_a4), std::string(media_letter)}},
        {"number-up", "1", {"1", "2", "4"}},
        {"orientation-requested", "3", {"3", "4"}},
    };
    return caps;
}

// Asks the server what the queue offers; false (with the cause shown) when it cannot.
bool ask_queue(const std::string& device, OptionsView& v) {
    // PDF names are answered here without a server, from lists that already hold only choosable
    // values.
    if (is_pdf_name(device)) {
        v.caps = pdf_file_capabilities();
        return true;
    }
    std::string queue;
    if (device_class_of(device) != DeviceClass::printer ||
        !printer_queue_of(device, chosen_queue(printer_choices, device), queue)) {
        v.message = device + " is not a printer with a queue";
        return false;
    }
    QueueReport report;
    current_attr = settings.color_normal;
    put_string_at(message_row, left + 2, "Asking the print server...");
    // From here on the code goes by v.caps.queue, as the local name is empty for the default
    // destination.
    if (!print_queue_capabilities(queue, queue_format_setting(device), option_names(), v.caps,
                                  report, {})) {
        v.message = queue_problem_words(report);
        return false;
    }
    if (v.caps.raw) {
        v.message = "The queue " + v.caps.queue + " takes raw bytes: it gets no options";
        return false;
    }
    // The trimming must come before the count: number-up with 1 and 6 shrinks to 1 alone, and an
    // option with a single value leaves nothing to choose, so it is dropped.
    for (QueueOptionValues& o : v.caps.options) keep_choosable(o);
    std::erase_if(v.caps.options,
                  [](const QueueOptionValues& o) { return o.supported.size() < 2; });
    if (v.caps.options.empty()) v.message = "The queue " + v.caps.queue + " offers no choices";
    return !v.caps.options.empty();
}

} // namespace

void queue_options_window(const std::string& device) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    hide_cursor();
    open_framed_window(top, left, bottom, right, settings.color_normal);
    current_attr = settings.color_normal;
    put_string_at(top, left + 2, " Print options ");
    put_string_at(keys_row, left + 2, keys_text);
    OptionsView v;
    if (ask_queue(device, v)) {
        std::string whose = v.caps.queue == pdf_files_options ? "PDF files" : v.caps.queue;
        // The longer title starts at the same column with the same words and so covers the first
        // one; 50 columns end it before the right border.
        put_string_at(top, left + 2, text_in_field(" Print options for " + whose + " ", 50));
        run_window(v);
    } else {
        // ask_queue has left the cause in the view's message, which draw_view shows; the key that
        // ends the wait is read so that it does not reach the caller's menu.
        beep(tone_error);
        draw_view(v);
        while (!key_waiting()) wait_for_input();
        (void)read_key();
    }
    close_window();
}
