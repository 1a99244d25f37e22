// A print client's view of a real, private CUPS server: the page a queue prints on, what
// it offers, and the list of destinations with their states.
#include "dosfs/devices.h"
#include "platform/print_queue.h"
#include "print/pdf_output.h"
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Starts a throwaway print server for each test, sets up queues on it with the command-line tools,
// and compares what the client code reports with how those queues were made. The fixture owns the
// server. Its constructor writes the configuration, points the process environment at a socket of
// its own and waits for an answer; SetUp then skips the test if there was none, or adds a driver
// queue named psq. Both the client code and the spawned tools find the server through that
// environment, so it has to be in place before either is used.
extern char** environ;

namespace {

// Runs a program (found on PATH, or in /usr/sbin) to its end; its exit status.
int run(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and outlive the spawn. The closing null ends the list, as the exec family requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program killed by a signal has no exit status and gives -1, as does a failed spawn, so
    // comparing with 0 is enough to tell success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool socket_answers(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // At most one byte less than the field is copied, and the structure was zeroed above, so the
    // path stays null-terminated.
    path.copy(a.sun_path, sizeof a.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

void write_text(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the text is on
    // disk before the next step, such as starting cupsd, reads it.
    std::ofstream(path) << text;
}

// A variable of the environment set for a while, then put back as it was.
struct ScopedVariable {
    std::string name;
    // Tells a variable that was unset from one set to an empty string; the destructor removes the
    // first and restores the second.
    bool was_set = false;
    std::string old;
    ScopedVariable(std::string variable, const std::string& value) : name(std::move(variable)) {
        if (const char* v = std::getenv(name.c_str())) {
            was_set = true;
            // Copied into a string, since the pointer from getenv may no longer hold the old value
            // after the setenv below.
            old = v;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (was_set)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // A copy would restore the variable a second time, and possibly too early, when the first of
    // the two is destroyed.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
};

std::string path_with_sbin() {
    const char* path = std::getenv("PATH");
    return std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin";
}

// cupsd on a socket of its own under a short temporary directory (a socket's path is
// short), CUPS_SERVER pointing at it; its queues made with lpadmin.
struct PrivateCups {
    // Must stay the first member: the variables below are built from it in order of declaration.
    // They are put back after the destructor's body has run.
    std::string base = make_base();
    ScopedVariable server{"CUPS_SERVER", base + "/cups.sock"};
    ScopedVariable server_root{"CUPS_SERVERROOT", base + "/sroot"};
    ScopedVariable path{"PATH", path_with_sbin()};
    pid_t pid = -1;

    static std::string make_base() {
        // A writable array, because mkdtemp replaces the X's in place. On failure base is empty,
        // the constructor returns early, pid stays -1 and running() is false.
        char name[] = "/tmp/tavrel-cups-XXXXXX";
        return mkdtemp(name) ? std::string(name) : std::string();
    }

    PrivateCups() {
        if (base.empty()) return;
        // sroot is the directory the client side reads through CUPS_SERVERROOT, kept apart from
        // conf, the server's own root, so a test can place an lpoptions file there.
        for (const char* d :
             {"conf", "spool", "spool/tmp", "cache", "state", "log", "out", "sroot"})
            std::filesystem::create_directories(base + "/" + d);
        // The policy allows every operation without authentication, which lets lpadmin,
        // cupsdisable and cupsreject work without a password prompt.
        write_text(base + "/conf/cupsd.conf",
                   "LogLevel warn\nListen " + base +
                       "/cups.sock\nBrowsing Off\nBrowseLocalProtocols none\n"
                       "DefaultAuthType None\nWebInterface No\nPreserveJobFiles No\n"
                       "<Policy default>\n<Limit All>\nOrder Allow,Deny\nAllow from all\n"
                       "</Limit>\n</Policy>\n");
        write_text(base + "/conf/cups-files.conf",
                   "FileDevice Yes\nServerRoot " + base + "/conf\nRequestRoot " + base +
                       "/spool\nTempDir " + base + "/spool/tmp\nCacheDir " + base +
                       "/cache\nStateDir " + base + "/state\nErrorLog " + base +
                       "/log/error_log\nAccessLog " + base + "/log/access_log\nPageLog " + base +
                       "/log/page_log\nPrintcap " + base + "/state/printcap\n");
        // As root cupsd runs its filters as lp.
        std::filesystem::permissions(base, std::filesystem::perms::all);
        for (const char* d : {"spool", "spool/tmp", "out"})
            std::filesystem::permissions(base + "/" + d, std::filesystem::perms::all);
        std::string conf = base + "/conf/cupsd.conf", files = base + "/conf/cups-files.conf";
        // With -f cupsd stays in the foreground, so pid is the server itself and the destructor
        // can signal it and wait for it.
        std::vector<char*> argv{const_cast<char*>("cupsd"),
                                const_cast<char*>("-f"),
                                const_cast<char*>("-c"),
                                conf.data(),
                                const_cast<char*>("-s"),
                                files.data(),
                                nullptr};
        // Its output goes to its logs, not to the test's: a test that dies before it ends
        // cupsd must not leave the runner waiting on the test's output.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // Order matters: stdout is opened on /dev/null first, then stderr is made a duplicate of
        // it.
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawnp(&pid, "cupsd", &quiet, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        // Bounded: cupsd starts in tens of milliseconds.
        for (int i = 0; pid > 0 && i < 500 && !socket_answers(base + "/cups.sock"); ++i)
            usleep(20000);
    }
    ~PrivateCups() {
        // The wait comes before the directory is removed, so the server is no longer writing into
        // the tree while it is deleted, and no zombie is left.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!base.empty()) std::filesystem::remove_all(base);
    }
    // Asks the socket again, because a cupsd that started and then quit still leaves pid above
    // zero.
    bool running() const { return pid > 0 && socket_answers(base + "/cups.sock"); }
    bool add_driver_queue(const std::string& name, const std::string& driver) {
        // The output file is made beforehand and opened to all users, since the job may be written
        // under another account than the test's.
        std::string out = base + "/out/" + name + ".out";
        write_text(out, "");
        std::filesystem::permissions(out, std::filesystem::perms::all);
        // After -p, -E enables the queue and makes it accept jobs; placed before it, the same
        // letter would ask for encryption.
        return run({"lpadmin", "-p", name, "-E", "-v", "file://" + out, "-m", driver}) == 0;
    }
    bool add_raw_queue(const std::string& name) {
        // No -m is given, so the queue has no driver and is raw. The device only has to be well
        // formed, as these tests send no job to it.
        return run({"lpadmin", "-p", name, "-E", "-v", "socket://127.0.0.1:9"}) == 0;
    }
};

class PrintQueues : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the tests below
        // can rely on both the server and psq.
        if (!cups.running()) GTEST_SKIP() << "cupsd could not be started (Debian package cups)";
        ASSERT_TRUE(cups.add_driver_queue("psq", "drv:///sample.drv/generic.ppd"));
    }
    PrivateCups cups;
};

// In points, 72 to the inch: 210 mm / 25.4 * 72 = 595.276. Letter is 8.5 * 72 = 612.
constexpr double a4_width = 595.276;

TEST_F(PrintQueues, ThePageComesFromTheChoiceThenLpoptionsThenTheQueue) {
    // Written where CUPS_SERVERROOT points, so these stand in for the user's defaults: the first
    // lookup passes no choices and should show them.
    write_text(cups.base + "/sroot/lpoptions",
               "Dest psq media=A4 number-up=2 sides=two-sided-long-edge\n");
    QueuePageFacts page;
    QueueReport report;
    ASSERT_TRUE(print_queue_page_facts("psq", {}, page, report)) << int(report.problem);
    EXPECT_EQ(page.queue, "psq");
    EXPECT_EQ(page.media, "A4") << "the user's default";
    ASSERT_TRUE(page.paper_known);
    EXPECT_NEAR(page.paper.width, a4_width, 1);
    EXPECT_EQ(page.number_up, 2);
    EXPECT_EQ(page.sides, "two-sided-long-edge");
    EXPECT_FALSE(page.landscape);
    // The driver's sheet has an unprintable edge.
    EXPECT_GT(page.margin_left, 0);
    EXPECT_GT(page.margin_bottom, 0);
    // The same queue with explicit choices: Letter must win over the A4 of lpoptions, and
    // orientation 4 must come back as landscape.
    ASSERT_TRUE(print_queue_page_facts(
        "psq", {{"media", "na_letter_8.5x11in"}, {"orientation-requested", "4"}}, page, report));
    EXPECT_NEAR(page.paper.width, 612, 1) << "the program's choice over lpoptions";
    EXPECT_TRUE(page.landscape);
    EXPECT_FALSE(print_queue_page_facts("nosuchq", {}, page, report));
    EXPECT_EQ(report.problem, QueueProblem::no_such_queue);
}

// A PDF job lies inside the margins the queue reports for its paper, not the file's.
TEST_F(PrintQueues, APdfJobLiesWhereTheQueuesPrinterReaches) {
    QueuePageFacts page;
    QueueReport report;
    ASSERT_TRUE(print_queue_page_facts("psq", {}, page, report)) << int(report.problem);
    OutputDevice device;
    ASSERT_EQ(device_open("LPT1", device, "psq"), DosError::ok);
    ASSERT_TRUE(device.takes_pdf);
    PrintableArea area = queue_printable_area(device);
    EXPECT_NEAR(area.paper.width, page.paper.width, 0.01);
    EXPECT_NEAR(area.left, page.margin_left, 0.01);
    EXPECT_NEAR(area.right, page.margin_right, 0.01);
    EXPECT_NEAR(area.top, page.margin_top, 0.01);
    EXPECT_NEAR(area.bottom, page.margin_bottom, 0.01);
    // Changes the job's paper on the open device; the area is then asked for anew, as the earlier
    // one was for the default paper.
    device_set_job_options(device, {{"media", "na_letter_8.5x11in"}});
    area = queue_printable_area(device);
    EXPECT_NEAR(area.paper.width, 612, 1) << "the paper chosen for the job, and its margins";
    EXPECT_GT(area.left, 0);
    (void)device_close(device);
}

TEST_F(PrintQueues, WhatAQueueOffersAndARawQueueTakesNoOptions) {
    ASSERT_TRUE(cups.add_raw_queue("rawq"));
    QueueCapabilities caps;
    QueueReport report;
    // Two names are asked for and one entry is expected back; the size is asserted before
    // caps.options[0] is read.
    ASSERT_TRUE(print_queue_capabilities("psq", QueueFormat::from_queue,
                                         {"media", "no-such-option"}, caps, report, {}));
    EXPECT_FALSE(caps.raw);
    ASSERT_EQ(caps.options.size(), 1u) << "an option the queue lacks is left out";
    const QueueOptionValues& media = caps.options[0];
    EXPECT_EQ(media.name, "media");
    EXPECT_FALSE(media.default_value.empty());
    EXPECT_NE(std::find(media.supported.begin(), media.supported.end(), media.default_value),
              media.supported.end());
    ASSERT_TRUE(
        print_queue_capabilities("rawq", QueueFormat::from_queue, {"media"}, caps, report, {}));
    EXPECT_TRUE(caps.raw);
}

// Polled with a bound: the search runs on a thread of its own.
std::vector<QueueListing> search_to_end(QueueSearch& search) {
    std::vector<QueueListing> found;
    // Waits at most about ten seconds (1000 times 10 ms). The look after the loop picks up queues
    // that arrived between the last look and the finish, or before the first pass.
    for (int i = 0; i < 1000 && !search.finished(); ++i) {
        (void)search.look(found);
        usleep(10000);
    }
    (void)search.look(found);
    return found;
}

TEST_F(PrintQueues, TheListHasEveryQueueWithItsStateAndTheDefaultMarked) {
    // Together with psq from SetUp this makes three queues, each with one trait to find: psq the
    // default, rawq rejecting jobs, offq stopped.
    ASSERT_TRUE(cups.add_raw_queue("rawq"));
    ASSERT_TRUE(cups.add_raw_queue("offq"));
    ASSERT_EQ(run({"cupsdisable", "offq"}), 0);
    ASSERT_EQ(run({"cupsreject", "rawq"}), 0);
    ASSERT_EQ(run({"lpadmin", "-d", "psq"}), 0);
    QueueSearch search(0);
    std::vector<QueueListing> found = search_to_end(search);
    EXPECT_EQ(search.report().problem, QueueProblem::none);
    // A missing name gives a default QueueListing rather than a failure, so the count checked
    // below guards against expectations met by an absent queue.
    auto named = [&found](const std::string& name) {
        auto it = std::find_if(found.begin(), found.end(),
                               [&name](const QueueListing& l) { return l.name == name; });
        return it == found.end() ? QueueListing{} : *it;
    };
    EXPECT_EQ(found.size(), 3u);
    EXPECT_TRUE(named("psq").is_default);
    EXPECT_EQ(named("psq").state, QueueState::idle);
    EXPECT_FALSE(named("rawq").is_default);
    EXPECT_FALSE(named("rawq").accepting);
    EXPECT_EQ(named("offq").state, QueueState::stopped);
    EXPECT_EQ(named("offq").reasons, std::vector<std::string>{"paused"});
}

TEST_F(PrintQueues, AServerThatIsNotThereIsSaidOfTheList) {
    // Set before the search is built, as it runs on its own thread. The fixture's ScopedVariable
    // still restores the value from before the test, and cupsd is ended by pid, not through this
    // variable.
    setenv("CUPS_SERVER", (cups.base + "/none.sock").c_str(), 1);
    QueueSearch search(0);
    EXPECT_TRUE(search_to_end(search).empty());
    EXPECT_EQ(search.report().problem, QueueProblem::server_silent);
}

} // namespace
