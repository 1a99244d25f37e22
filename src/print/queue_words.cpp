/*
 * Turns status keywords and failure reports into short English texts. A keyword loses its severity
 * ending and is looked up in a table; the joined results serve both as a list of their own and as
 * the cause in the sentence for a stopped queue. The small helpers put words in place of an empty
 * queue or server name, so that those sentences stay whole.
 */
#include "print/queue_words.h"

#include <array>
#include <utility>

namespace {

// Keywords stand here without a severity ending, since the lookup strips it first. The size must
// follow the number of rows: too small does not compile, too large adds empty pairs.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> reason_table{{
    {"media-empty", "out of paper"},
    {"media-needed", "paper needed"},
    {"media-jam", "paper jam"},
    {"media-low", "paper low"},
    {"offline", "offline"},
    {"paused", "paused"},
    {"toner-empty", "out of toner"},
    {"toner-low", "toner low"},
    {"marker-supply-empty", "out of ink"},
    {"marker-supply-low", "ink low"},
    {"door-open", "door open"},
    {"cover-open", "cover open"},
    {"input-tray-missing", "paper tray missing"},
    {"output-area-full", "output tray full"},
    {"connecting-to-device", "connecting"},
    {"shutdown", "shut down"},
    {"timed-out", "not answering"},
    {"stopped-partly", "partly stopped"},
    {"moving-to-paused", "pausing"},
    {"cups-missing-filter", "no filter for the job"},
}};

constexpr std::array<std::string_view, 3> severity_endings{"-error", "-warning", "-report"};

// Cuts at most one ending, and the result is a view into the argument: "toner-low-warning" gives
// "toner-low".
std::string_view without_severity(std::string_view keyword) {
    for (std::string_view ending : severity_endings)
        if (keyword.ends_with(ending)) return keyword.substr(0, keyword.size() - ending.size());
    return keyword;
}

// The queue as a sentence begins with it.
std::string queue_words(const QueueReport& report) {
    return report.queue.empty() ? "The default destination" : "The queue " + report.queue;
}

std::string server_words(const QueueReport& report) {
    return report.server.empty() ? "the print server" : "print server " + report.server;
}

std::string with_detail(std::string text, const QueueReport& report) {
    return report.detail.empty() ? text : text + ": " + report.detail;
}

} // namespace

std::string reason_words(std::string_view keyword) {
    std::string_view bare = without_severity(keyword);
    for (const auto& [name, words] : reason_table)
        if (bare == name) return std::string(words);
    return std::string(bare);
}

// Keeps the order given; no reasons give an empty text, which the stopped case uses to leave out
// its colon.
std::string reasons_words(const std::vector<std::string>& reasons) {
    std::string text;
    for (const std::string& r : reasons) {
        if (!text.empty()) text += ", ";
        text += reason_words(r);
    }
    return text;
}

// Gives "" when there is no problem.
std::string queue_problem_words(const QueueReport& r) {
    switch (r.problem) {
    case QueueProblem::none:
        return {};
    case QueueProblem::library_missing:
        return "The printing library (libcups.so.2) is not installed";
    case QueueProblem::no_queue:
        return r.queue + " stands for no queue: choose one in Printers (Alt-Q)";
    case QueueProblem::server_silent:
        return "No answer from " + server_words(r);
    case QueueProblem::waiting_ended:
        return "Stopped waiting for " + server_words(r);
    case QueueProblem::no_such_queue:
        return (r.queue.empty() ? "No default destination" : "No queue " + r.queue) + " on " +
               server_words(r);
    // The braces are needed because a variable is initialised inside a case. Reasons of
    // media-empty-error and door-open end the sentence with "is stopped: out of paper, door open".
    case QueueProblem::stopped: {
        std::string why = reasons_words(r.reasons);
        return queue_words(r) + " is stopped" + (why.empty() ? "" : ": " + why);
    }
    case QueueProblem::not_accepting:
        return queue_words(r) + " does not accept jobs";
    case QueueProblem::refused:
        return with_detail(queue_words(r) + " refused the job", r);
    case QueueProblem::lost:
        // The name falls in mid-sentence here, so queue_words with its capital letter does not
        // fit.
        return "The job on " + (r.queue.empty() ? "the default destination" : r.queue) +
               " was lost: " + server_words(r) + " went away";
    case QueueProblem::too_many:
        return "Too many printers open at once";
    }
    return {};
}
