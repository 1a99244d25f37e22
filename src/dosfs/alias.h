// 8.3 names: which names a list can show as they are, short aliases for all other names
// of a directory, and DOS wildcard patterns matched against the short names. Pure string
// work, no file system.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A name of one to eight characters, optionally a dot and one to three more, none of them
// a blank, a control or non-ASCII byte, or a character DOS forbids. Letter case is free.
bool is_short_name(std::string_view name);

// The list name of every name of one directory, in the given order: the name itself when
// it is a short name, else an upper-case alias ("a long name.txt" -> "ALONGN~1.TXT") that
// is unique in the directory and differs from every short name there in any letter case.
// Numbers go to the names of one basis in byte order of the names, so the same set of
// names always gives the same aliases, in whatever order it is listed.
std::vector<std::string> build_short_names(std::span<const std::string> names);

// An 8.3 list name as a file table keeps it: the name with its dot, a zero byte when it
// is shorter than 12 characters, then blanks up to byte 11.
using ShortNameSlot = std::array<char, 12>;
ShortNameSlot make_slot(std::string_view short_name);
std::string_view slot_text(const ShortNameSlot& slot);
// The same for names packed end to end, each ended by a zero byte: name i begins at
// starts[i] in the arena, and its list name goes to slots[i].
void build_short_names(std::string_view arena, std::span<const uint32_t> starts,
                       std::span<ShortNameSlot> slots);

// DOS find matching: the pattern and the name are compared as an 8-character name and a
// 3-character extension, blank-padded; "?" matches any character (a pad blank too) and
// "*" fills the rest of its part with "?". Letter case does not matter. "." and ".." are
// names without extension.
bool dos_pattern_matches(std::string_view pattern, std::string_view short_name);
// A pattern prepared once for many names.
struct DosPattern {
    std::array<char, 11> form{};
    bool matches_all = false;
};
DosPattern dos_prepare_pattern(std::string_view pattern);
bool dos_pattern_matches(const DosPattern& pattern, std::string_view short_name);
bool has_wildcards(std::string_view pattern);

// ASCII letters to upper case; other bytes as they are.
std::string upper_ascii(std::string_view text);
