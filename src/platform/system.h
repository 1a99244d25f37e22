// Facts about the machine and the process that the DOS program read from DOS.
#pragma once

#include <cstdint>
#include <string>

// The kernel's major and minor version stand for the DOS version.
void system_version(uint8_t& major, uint8_t& minor);

// The value of an environment variable; empty when it is not set.
std::string environment_value(const char* name);
// The user's home directory: HOME, else the user's entry in the password database; empty
// when neither names one.
std::string user_home_directory();
// The system's text for an error number (strerror), in the locale's language.
std::string system_error_text(int error);

// What a path names, links followed: a directory, a plain file, any other entry (a device,
// a FIFO), or nothing (with the error number).
enum class PathKind : uint8_t { missing, directory, plain_file, other };
[[nodiscard]] PathKind path_kind(const std::string& path, int& error);
// Makes a directory the working directory; 0 or the error number.
[[nodiscard]] int change_working_directory(const std::string& path);

// Whether standard error goes to a terminal (where progress is shown).
[[nodiscard]] bool standard_error_is_terminal();

// Large blocks are given back to the system as soon as they are freed: a directory read
// again after a change then never holds two listings' worth of memory.
void return_freed_memory_promptly();
