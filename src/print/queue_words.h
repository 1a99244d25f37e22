// A print queue's state and its troubles in words, for the lines that name them.
#pragma once

#include "platform/print_queue.h"

#include <string>
#include <string_view>
#include <vector>

// A printer-state-reasons keyword in words ("media-empty-error": "out of paper"); one the
// table does not know keeps its keyword without the -error/-warning/-report ending.
std::string reason_words(std::string_view keyword);
// The reasons joined with ", ".
std::string reasons_words(const std::vector<std::string>& reasons);
// Why the queue did not take the job, naming the queue (and the server where it matters).
std::string queue_problem_words(const QueueReport& report);
