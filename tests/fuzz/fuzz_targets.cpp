#include "fuzz_targets.h"

#include "app/settings.h"
#include "platform/alias.h"
#include "platform/dosfs.h"
#include "platform/key_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<InputEvent> decode_in_chunks(const uint8_t* data, std::size_t size, std::size_t chunk) {
    KeyDecoder d;
    std::vector<InputEvent> out;
    for (std::size_t at = 0; at < size; at += chunk) {
        key_decoder_feed(d, {data + at, std::min(chunk, size - at)}, out);
        require(d.pending_count < d.pending.size());
    }
    key_decoder_timeout(d, out);
    require(d.pending_count == 0);
    return out;
}

bool same_events(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].mouse.buttons != b[i].mouse.buttons ||
            a[i].mouse.col != b[i].mouse.col || a[i].mouse.row != b[i].mouse.row)
            return false;
    }
    return true;
}

std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

} // namespace

// Any byte stream decodes without stalling, and how it is split into reads changes nothing.
int fuzz_key_decoder(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t chunk = 1 + data[0] % 7;
    std::vector<InputEvent> whole = decode_in_chunks(data + 1, size - 1, size);
    std::vector<InputEvent> split = decode_in_chunks(data + 1, size - 1, chunk);
    require(same_events(whole, split));
    return 0;
}

// A settings file of any length replaces exactly its first 362 bytes of the record.
int fuzz_settings_loader(const uint8_t* data, std::size_t size) {
    static const std::string file = temp_path("tavrel-fuzz-velk6.dat");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    settings = default_settings();
    SettingsRecord defaults = default_settings();
    settings_path = file;
    require(load_settings());
    const uint8_t* loaded = settings_bytes(settings);
    std::size_t n = std::min(size, settings_record_size);
    require(n == 0 || std::memcmp(loaded, data, n) == 0);
    require(std::memcmp(loaded + n, settings_bytes(defaults) + n, settings_record_size - n) == 0);
    settings = default_settings();
    return 0;
}

// Any set of names gets list names that are valid 8.3 names, unique in any letter case,
// the short names kept as they are, the same whatever order the names come in.
int fuzz_alias_builder(const uint8_t* data, std::size_t size) {
    std::set<std::string> unique;
    std::string current;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '/' || data[i] == 0) {
            if (!current.empty() && current != "." && current != ".." && current.size() <= 255)
                unique.insert(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    std::vector<std::string> names(unique.begin(), unique.end());
    std::vector<std::string> shorts = build_short_names(names);
    require(shorts.size() == names.size());
    // Short names that differ only in letter case may stand side by side, as the file
    // system holds them; an alias never meets another list name in any case.
    std::set<std::string> kept_upper;
    for (std::size_t i = 0; i < names.size(); ++i) {
        require(is_short_name(shorts[i]));
        if (is_short_name(names[i])) {
            require(shorts[i] == names[i]);
            kept_upper.insert(upper_ascii(names[i]));
        }
    }
    std::set<std::string> aliases;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (is_short_name(names[i])) continue;
        require(!kept_upper.contains(shorts[i]));
        require(aliases.insert(shorts[i]).second);
    }
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::string> shorts_reversed = build_short_names(reversed);
    for (std::size_t i = 0; i < names.size(); ++i) require(shorts_reversed[names.size() - 1 - i] == shorts[i]);
    return 0;
}

// Any typed path resolves or fails with a DOS code; nothing here changes the file system.
int fuzz_dos_path(const uint8_t* data, std::size_t size) {
    static const std::string sandbox = [] {
        std::string p = temp_path("tavrel-fuzz-paths");
        std::filesystem::create_directories(p + "/sub/deeper");
        std::FILE* f = std::fopen((p + "/a long name.txt").c_str(), "w");
        if (f) std::fclose(f);
        f = std::fopen((p + "/sub/README.TXT").c_str(), "w");
        if (f) std::fclose(f);
        dos_init();
        return p;
    }();
    std::string path(reinterpret_cast<const char*>(data), size);
    require(dos_change_directory(sandbox) == dos_ok);
    uint8_t attributes = 0;
    DosIdentity identity;
    dos_get_attributes(path, attributes);
    dos_identity(path, identity);
    DosFindRecord record;
    for (DosError e = dos_find_first(path, 0x16, record); e == dos_ok; e = dos_find_next(record))
        require(std::strlen(record.name.data()) <= 12);
    dos_real_name(path);
    if (dos_change_directory(path) == dos_ok) {
        std::string here;
        require(dos_get_current_directory(0, here) == dos_ok);
    }
    return 0;
}
