// Writes to a descriptor that may keep them waiting (a FIFO, a character device, a serial
// port, the print server's connection): in pieces, in the poll with the terminal, asking a
// hook while they wait so that Esc always ends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// Asked while a device or the print server keeps the program waiting: at least every
// device_wait_slice_ms, and at once when Esc is typed, which the hook is to take. False
// stops the wait.
using DeviceWaitHook = std::function<bool()>;
constexpr int device_wait_slice_ms = 20;

enum class WriteEnd : uint8_t { done, failed, stopped };

// Writes the bytes to a non-blocking descriptor in pieces. While the device holds them the
// write waits in the poll with the terminal and asks `hook` after each slice spent waiting
// (and by the clock every slice), and at once when Esc is typed (the hook takes it);
// without a hook Esc ends the write and stays queued.
[[nodiscard]] WriteEnd write_paced(int fd, std::span<const uint8_t> bytes, std::size_t& written,
                                   const DeviceWaitHook& hook);
