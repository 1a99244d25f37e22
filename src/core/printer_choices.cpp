/*
 * Keeps two lists, the queue for each device and the option values for each queue, and carries
 * them to and from a text file beside the settings file. Loading splits the text into lines and
 * words and stores them through choose_queue and set_queue_option, so loaded and newly made
 * choices obey the same rules. Those two change just the object they are given;
 * save_printer_choices has to be called to write the shared one. The directory comes from the
 * settings path, which must be settled before loading or saving.
 */
#include "core/printer_choices.h"

#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/devices.h"
#include "dosfs/dosfs.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

PrinterChoices printer_choices;

namespace {

// The file is read whole up to this size; a longer one is not this program's.
constexpr std::size_t choices_file_limit = 64 * 1024;

// The leading # makes parse_printer_choices pass over this line when the file is read back.
constexpr std::string_view header_line =
    "# TAVREL: the queue chosen for each printer name, and the options chosen for each queue.\n";
constexpr std::string_view printer_word = "printer";
constexpr std::string_view option_word = "option";

bool same_queue(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A word of the file: something, without blanks or control characters.
bool is_word(std::string_view s) {
    // Blanks separate words and a newline ends a line, so a name holding either would read back
    // differently. The cast keeps bytes from 128 up, negative where char is signed, from counting
    // as control characters.
    return !s.empty() &&
           std::none_of(s.begin(), s.end(), [](char c) { return uint8_t(c) <= ' ' || c == 127; });
}

// The words are views into the caller's text and last no longer than it does.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

void take_line(PrinterChoices& choices, std::string_view line) {
    std::vector<std::string_view> w = words_of(line);
    // The number of words must match exactly: "printer LPT1 office" is taken, the same line with a
    // fourth word is dropped whole. As saving writes the file from the lists, a dropped line is
    // gone after the next save.
    if (w.size() == 3 && w[0] == printer_word)
        choose_queue(choices, w[1], std::string(w[2]));
    else if (w.size() == 4 && w[0] == option_word)
        set_queue_option(choices, std::string(w[1]), std::string(w[2]), std::string(w[3]));
}

} // namespace

std::string chosen_queue(const PrinterChoices& choices, std::string_view device) {
    std::string key = device_key(device);
    for (const PrinterBinding& b : choices.bindings)
        if (b.device == key) return b.queue;
    return {};
}

void choose_queue(PrinterChoices& choices, std::string_view device, const std::string& queue) {
    std::string key = device_key(device);
    // The old binding goes before the new one is checked. A device thus has one binding at most,
    // and an empty queue, or one with a blank in it, leaves it with none.
    std::erase_if(choices.bindings, [&key](const PrinterBinding& b) { return b.device == key; });
    if (is_word(key) && is_word(queue)) choices.bindings.push_back({key, queue});
}

std::vector<std::pair<std::string, std::string>> queue_options(const PrinterChoices& choices,
                                                               const std::string& queue) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const QueueOptionChoice& o : choices.options)
        if (same_queue(o.queue, queue)) found.emplace_back(o.name, o.value);
    return found;
}

std::string queue_option(const PrinterChoices& choices, const std::string& queue,
                         const std::string& name) {
    // Only the queue is compared without case; the option name must match exactly, so "Media" does
    // not find "media".
    for (const QueueOptionChoice& o : choices.options)
        if (same_queue(o.queue, queue) && o.name == name) return o.value;
    return {};
}

void set_queue_option(PrinterChoices& choices, const std::string& queue, const std::string& name,
                      const std::string& value) {
    auto it = std::find_if(
        choices.options.begin(), choices.options.end(),
        [&](const QueueOptionChoice& o) { return same_queue(o.queue, queue) && o.name == name; });
    bool keep = is_word(queue) && is_word(name) && is_word(value);
    // Changing the value in place keeps the option's position in the order of choosing, and the
    // queue's spelling as first stored.
    if (it != choices.options.end() && keep) {
        it->value = value;
        return;
    }
    // An entry found here has an unusable new value, so it is removed and nothing takes its place.
    if (it != choices.options.end()) choices.options.erase(it);
    if (keep) choices.options.push_back({queue, name, value});
}

// Nothing is quoted or escaped. The text can be read back because choose_queue and
// set_queue_option let only single words into the lists; entries added another way must keep to
// that.
std::string printer_choices_text(const PrinterChoices& choices) {
    std::string text(header_line);
    for (const PrinterBinding& b : choices.bindings)
        text += std::string(printer_word) + " " + b.device + " " + b.queue + "\n";
    for (const QueueOptionChoice& o : choices.options)
        text += std::string(option_word) + " " + o.queue + " " + o.name + " " + o.value + "\n";
    return text;
}

PrinterChoices parse_printer_choices(std::string_view text) {
    PrinterChoices choices;
    while (!text.empty()) {
        // A last line without a newline still counts: the search gives npos, the line is the whole
        // rest, and the text becomes empty, which ends the loop.
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Left in place, the carriage return would belong to the last word, and is_word would
        // refuse the choice.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.starts_with('#')) take_line(choices, line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return choices;
}

std::string printer_choices_path() {
    return settings_directory() + std::string(printer_choices_file_name);
}

void load_printer_choices() {
    std::vector<uint8_t> bytes(choices_file_limit);
    std::size_t count = 0;
    // With the count at 0 an empty text is parsed, so a failed load also clears choices made
    // earlier.
    if (!dos_read_own_file_start(printer_choices_path(), bytes, count)) count = 0;
    printer_choices = parse_printer_choices({reinterpret_cast<const char*>(bytes.data()), count});
}

bool save_printer_choices() {
    std::string text = printer_choices_text(printer_choices);
    // An anchored path lies in the start directory, which is not made again if it is gone; any
    // other directory may be created by this save.
    MissingDirectories missing =
        start_state.settings_path_anchored ? MissingDirectories::fail : MissingDirectories::make;
    ReplaceResult result =
        dos_replace_file(printer_choices_path(),
                         {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, missing);
    return replace_succeeded(result);
}

void printer_choices_reset_state() {
    printer_choices = PrinterChoices{};
}
