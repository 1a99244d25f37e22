// A print queue's troubles in the words the not-ready line and the Printers list show.
#include "print/queue_words.h"

#include <gtest/gtest.h>

namespace {

TEST(QueueWords, EachProblemNamesTheQueueAndTheCause) {
    // The report lists the problem, the queue, the server, the reasons for a stop and the server's
    // own message. An empty queue name is worded as the default destination.
    struct Case {
        QueueReport report;
        // Stop reasons are joined by commas after their severity ending is dropped:
        // "media-empty-error" has words of its own and becomes "out of paper", while the unknown
        // "x-vendor-warning" is shown as "x-vendor".
        const char* words;
    } cases[] = {
        {{QueueProblem::library_missing, "q", "", {}, ""},
         "The printing library (libcups.so.2) is not installed"},
        {{QueueProblem::no_queue, "LPT3", "", {}, ""},
         "LPT3 stands for no queue: choose one in Printers (Alt-Q)"},
        {{QueueProblem::server_silent, "q", "/run/cups.sock", {}, ""},
         "No answer from print server /run/cups.sock"},
        {{QueueProblem::no_such_queue, "psq", "localhost", {}, ""},
         "No queue psq on print server localhost"},
        {{QueueProblem::no_such_queue, "", "localhost", {}, ""},
         "No default destination on print server localhost"},
        {{QueueProblem::stopped,
          "psq",
          "",
          {"paused", "media-empty-error", "x-vendor-warning"},
          ""},
         "The queue psq is stopped: paused, out of paper, x-vendor"},
        {{QueueProblem::stopped, "", "", {}, ""}, "The default destination is stopped"},
        {{QueueProblem::not_accepting, "psq", "", {}, ""}, "The queue psq does not accept jobs"},
        {{QueueProblem::refused, "psq", "", {}, "Unsupported document-format"},
         "The queue psq refused the job: Unsupported document-format"},
        {{QueueProblem::lost, "psq", "", {}, ""},
         "The job on psq was lost: the print server went away"},
        {{QueueProblem::none, "psq", "", {}, ""}, ""},
    };
    // With QueueProblem::none the result is an empty string even though the report names a queue.
    for (const Case& c : cases) EXPECT_EQ(queue_problem_words(c.report), c.words);
}

} // namespace
