// Entry points for the fuzzers; the unit tests replay the inputs kept in regressions/.
// Each returns 0 and traps when an invariant fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int fuzz_key_decoder(const uint8_t* data, std::size_t size);
int fuzz_settings_loader(const uint8_t* data, std::size_t size);
int fuzz_alias_builder(const uint8_t* data, std::size_t size);
int fuzz_dos_path(const uint8_t* data, std::size_t size);
int fuzz_formatter(const uint8_t* data, std::size_t size);
int fuzz_viewer(const uint8_t* data, std::size_t size);
int fuzz_utf8(const uint8_t* data, std::size_t size);
int fuzz_page_renderer(const uint8_t* data, std::size_t size);

// A file of this process's own temporary directory, which no other process shares.
std::string fuzz_temp_path(const char* name);
