// The print server's queues (CUPS): a queue is opened by name when it exists, is not
// stopped and accepts jobs; its job starts with the first byte written and ends when the
// queue is closed. Every call to the server is bounded in time, and Esc ends its wait.
#pragma once

#include "platform/paced_write.h"
#include "platform/paper.h"

#include <cstdint>
#include <span>
#include <string>

// Raw bytes or PDF for a queue: from_queue sends PDF to a queue with a driver and raw
// bytes to one without (CUPS calls it a raw printer).
enum class QueueFormat : uint8_t { from_queue, raw, pdf };

enum class QueueOpen : uint8_t { ok, unavailable, too_many };

// What an open queue takes: PDF pages on its default paper, or raw bytes.
struct QueueFacts {
    bool takes_pdf = false;
    bool paper_known = false;
    PaperSize paper{};
};

// No call to the print server waits longer than this; it then fails.
constexpr int server_call_limit_ms = 4000;

// `queue` "" is the default destination. `slot` names the open queue to the calls below.
[[nodiscard]] QueueOpen print_queue_open(const std::string& queue, QueueFormat format, int& slot,
                                         QueueFacts& facts);
// Sends the bytes at once; a job that had begun and fails here is lost with what it held
// (print_queue_job_lost), and the next write starts a new job.
[[nodiscard]] WriteEnd print_queue_write(int slot, std::span<const uint8_t> bytes,
                                         const DeviceWaitHook& hook);
[[nodiscard]] bool print_queue_job_lost(int slot);
// What the server's calls ask while they wait, when a write gives no hook of its own
// (none: Esc ends the wait).
void print_queue_set_wait_hook(DeviceWaitHook hook);
// The job is finished (a job that never got a byte was never made); false when the last of
// it could not be delivered.
[[nodiscard]] bool print_queue_close(int slot);
// The job the server last made for this program: its queue's name and its id (0: none).
struct PrintedJob {
    std::string queue;
    int id = 0;
};
[[nodiscard]] PrintedJob print_queue_last_job();
// Back to the state at start: every queue still open is let go without finishing its job,
// and libcups is bound afresh when a queue is next opened.
void print_queue_reset_state();
