// The print server's queues (CUPS): a queue is opened by name when it exists, is not
// stopped and accepts jobs; its job starts with the first byte written and ends when the
// queue is closed. Every call to the server is bounded in time, and Esc ends its wait.
// What may keep the program waiting on a server that does not answer (finding a queue,
// listing the queues and the printers found on the network) runs on a thread of its own,
// so the screen is never held longer than a slice.
#pragma once

#include "platform/paced_write.h"
#include "platform/paper.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Raw bytes or PDF for a queue: from_queue sends the raw bytes to a queue without a driver
// (CUPS calls it a raw printer) and to one that takes raw data but not PDF (a text-only
// driver), PDF to every other.
enum class QueueFormat : uint8_t { from_queue, raw, pdf };

enum class QueueOpen : uint8_t { ok, unavailable, too_many };

// Why a queue cannot take a job.
enum class QueueProblem : uint8_t {
    none,
    library_missing, // the printing library is not installed
    no_queue,        // the printer name stands for no queue
    server_silent,   // the print server does not answer
    waiting_ended,   // Esc ended the wait for the server
    no_such_queue,
    stopped,       // the queue is stopped (the reasons say why)
    not_accepting, // the queue refuses jobs
    refused,       // the server refused the job (the detail says why)
    lost,          // the server went away in the middle of the job
    too_many,      // every slot for an open queue is taken
};

struct QueueReport {
    QueueProblem problem = QueueProblem::none;
    std::string queue;                // as it was asked for ("" the default destination)
    std::string server;               // the server asked
    std::vector<std::string> reasons; // printer-state-reasons keywords, "none" left out
    std::string detail;               // the server's own words
};

// What an open queue takes: PDF pages on its default paper, or raw bytes.
struct QueueFacts {
    std::string queue; // its own name (the default destination's as well)
    bool takes_pdf = false;
    bool paper_known = false;
    PaperSize paper{};
    // The printable margins of `paper` on this queue, points (0 when the queue names none).
    PrintableArea reach{};
};

// An IPP job attribute and its value, as lp's -o takes them ("sides", "two-sided-long-edge").
using JobOption = std::pair<std::string, std::string>;

// No call to the print server waits longer than this; it then fails.
constexpr int server_call_limit_ms = 4000;
// Finding a queue (its connection, attributes and capabilities) takes at most this long.
constexpr int queue_lookup_limit_ms = 6000;

// `queue` "" is the default destination. `slot` names the open queue to the calls below;
// `report` says why it could not be opened.
[[nodiscard]] QueueOpen print_queue_open(const std::string& queue, QueueFormat format, int& slot,
                                         QueueFacts& facts, QueueReport& report);
// The options the program chose for the queue, sent with a PDF job (a raw job gets only
// the user's own defaults of the queue, as lp merges them); a chosen "media" is also the
// paper of the pages (`facts`). Before the first write.
void print_queue_set_options(int slot, const std::vector<JobOption>& options, QueueFacts& facts);
// The name the job takes on the server; before the first write.
void print_queue_set_job_name(int slot, const std::string& name);
// Sends the bytes at once (`written` of them went). A job that had begun and fails here is
// lost with what it held (print_queue_job_lost); the queue takes no more bytes until
// print_queue_restart. While the server holds the bytes of a job that has begun, a stop
// that `hook` asks for waits until they are taken (within the time every call has), so the
// job stays whole; the write then ends as stopped.
[[nodiscard]] WriteEnd print_queue_write(int slot, std::span<const uint8_t> bytes,
                                         std::size_t& written, const DeviceWaitHook& hook);
[[nodiscard]] bool print_queue_job_lost(int slot);
// After a lost job: the next write starts a new job (the report of the loss is let go).
void print_queue_restart(int slot);
// Why the queue failed last.
[[nodiscard]] const QueueReport& print_queue_report(int slot);

// The job the server took: the queue's name and the job's id (0 before the first byte).
struct QueueJob {
    std::string queue;
    int id = 0;
};
[[nodiscard]] QueueJob print_queue_job(int slot);
// What the server's calls ask while they wait, when a write gives no hook of its own
// (none: Esc ends the wait).
void print_queue_set_wait_hook(DeviceWaitHook hook);
// The job is finished (a job that never got a byte was never made); false when the last of
// it could not be delivered.
[[nodiscard]] bool print_queue_close(int slot);
// Back to the state at start: every queue still open is let go without finishing its job,
// and libcups is bound afresh when a queue is next opened.
void print_queue_reset_state();

// ---- What a queue offers.

// Of the options asked for, those the queue supports: their values and the default (the
// user's own default for the queue when set, else the queue's).
struct QueueOptionValues {
    std::string name;
    std::string default_value;
    std::vector<std::string> supported; // keywords, numbers as decimal text
};
struct QueueCapabilities {
    std::string queue; // its own name
    bool raw = false;  // its jobs go as raw bytes, without options
    std::vector<QueueOptionValues> options;
};
// Asks the server about `queue`; false with the cause in `report`. While it waits, `hook`
// is asked (none: Esc ends the wait).
[[nodiscard]] bool print_queue_capabilities(const std::string& queue, QueueFormat format,
                                            const std::vector<std::string>& option_names,
                                            QueueCapabilities& capabilities, QueueReport& report,
                                            const DeviceWaitHook& hook);

// ---- The page a queue prints on.

// The sheet a PDF job to a queue is laid out for. Lengths in points (1/72 inch).
struct QueuePageFacts {
    std::string queue; // its own name
    std::string media; // the media keyword: the one chosen, else the user's, else the queue's
    bool paper_known = false;
    PaperSize paper{}; // of `media`
    // The printable margins of `media` on this queue (its media-*-margin values; 0 for a
    // borderless sheet or a queue that names none).
    double margin_left = 0;
    double margin_right = 0;
    double margin_top = 0;
    double margin_bottom = 0;
    bool landscape = false; // orientation-requested 4 (or 5, reverse landscape)
    int number_up = 1;      // pages per sheet
    std::string sides;      // "one-sided", "two-sided-long-edge", ... ("" when the queue has none)
};
// The page of a PDF job to `queue` ("" the default destination) with the options the
// program chose for it (`chosen`: "media", "orientation-requested", "number-up", "sides"),
// over the user's lpoptions defaults, over the queue's own. False with the cause in
// `report`. While it waits, `hook` is asked (none: Esc ends the wait).
[[nodiscard]] bool print_queue_page_facts(const std::string& queue,
                                          const std::vector<JobOption>& chosen,
                                          QueuePageFacts& facts, QueueReport& report,
                                          const DeviceWaitHook& hook = {});

// ---- The destinations there are.

enum class QueueState : uint8_t { unknown, idle, printing, stopped };

struct QueueListing {
    std::string name; // "queue" or "queue/instance"
    std::string info; // the description the server keeps
    QueueState state = QueueState::unknown;
    bool accepting = true;
    bool is_default = false;
    bool discovered = false; // found on the network, not one of the server's queues
    std::vector<std::string> reasons;
};

struct QueueSearchShared;

// The server's queues, then the printers CUPS discovers on the network, looked for on a
// thread of its own; discovery lasts at most `discovery_ms`.
class QueueSearch {
  public:
    explicit QueueSearch(int discovery_ms);
    // The search is told to stop; its thread ends on its own.
    ~QueueSearch();
    QueueSearch(const QueueSearch&) = delete;
    QueueSearch& operator=(const QueueSearch&) = delete;

    // True, with all found so far (duplicates merged), when that changed since the last look.
    bool look(std::vector<QueueListing>& found);
    [[nodiscard]] bool finished() const;
    // Why the server's own list is missing.
    [[nodiscard]] QueueReport report() const;
    // Readable when something new came.
    [[nodiscard]] int wake_fd() const;

  private:
    std::shared_ptr<QueueSearchShared> shared_;
};
