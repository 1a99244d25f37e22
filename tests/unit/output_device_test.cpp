// Output device names and their destinations, the cycling of the device kind and the
// code buffer.
#include "core/output_choice.h"
#include "core/settings.h"
#include "print/output.h"
#include "setup/device_name.h"
#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Environment variables belong to the whole process, so what one test sets would reach the next.
// SetUp puts them back before each test: no queue mapped to a printer name, and a print server
// address where nothing listens, so that no test prints on the machine's real printers.
class OutputDevices : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
        for (const char* v : {"TAVREL_PRN", "TAVREL_LPT1", "TAVREL_LPT2", "TAVREL_LPT3"})
            unsetenv(v);
    }
};

TEST_F(OutputDevices, NamesAsDosKnewThem) {
    // Case is ignored and one colon may follow, but the rest of the name must match whole. LPT4
    // and COM5 lie past the known ports and prn.txt only begins like a device, so all three are
    // files.
    struct Case {
        const char* name;
        DeviceClass device_class;
    } cases[] = {
        {"PRN", DeviceClass::printer},       {"prn", DeviceClass::printer},
        {"Lpt1", DeviceClass::printer},      {"LPT2:", DeviceClass::printer},
        {"lpt3", DeviceClass::printer},      {"LPT4", DeviceClass::file},
        {"nul", DeviceClass::null_device},   {"NUL:", DeviceClass::null_device},
        {"com1", DeviceClass::serial},       {"COM4:", DeviceClass::serial},
        {"COM5", DeviceClass::file},         {"prn.txt", DeviceClass::file},
        {"/dev/usb/lp0", DeviceClass::file}, {"out\\x.prn", DeviceClass::file},
    };
    for (const Case& c : cases) EXPECT_EQ(device_class_of(c.name), c.device_class) << c.name;
}

TEST_F(OutputDevices, PrinterQueues) {
    // Starts with a value no lookup gives, so the empty name expected below proves that the
    // function wrote it.
    std::string queue = "x";
    EXPECT_TRUE(printer_queue_of("PRN", "", queue));
    EXPECT_EQ(queue, "") << "the default destination";
    EXPECT_TRUE(printer_queue_of("lpt1:", "", queue));
    EXPECT_FALSE(printer_queue_of("LPT2", "", queue)) << "nothing unless mapped";
    EXPECT_TRUE(printer_queue_of("LPT2", "chosen", queue)) << "a queue chosen in the program";
    EXPECT_EQ(queue, "chosen");
    EXPECT_FALSE(printer_queue_set_outside("LPT2"));
    // From here on the environment names queues, and it wins over one chosen in the program; names
    // are matched there without regard to case or colon too.
    setenv("TAVREL_LPT2", "office", 1);
    setenv("TAVREL_PRN", "laser", 1);
    EXPECT_TRUE(printer_queue_set_outside("lpt2:"));
    EXPECT_TRUE(printer_queue_of("Lpt2", "chosen", queue)) << "the environment overrides";
    EXPECT_EQ(queue, "office");
    EXPECT_TRUE(printer_queue_of("prn", "", queue));
    EXPECT_EQ(queue, "laser");
    // With no server answering, a printer does not open, and says why.
    OutputDevice d;
    // LPT2 now leads to the queue office, but the server's socket does not exist. The open fails,
    // and the report still names the queue that was tried.
    EXPECT_NE(device_open("LPT2", d), DosError::ok);
    EXPECT_FALSE(device_is_open(d));
    EXPECT_NE(device_report(d).problem, QueueProblem::none);
    EXPECT_EQ(device_report(d).queue, "office");
}

TEST_F(OutputDevices, CyclingThreeTimesComesBack) {
    // Three steps must return to the start from each of the kinds 0, 1 and 2, so the order is a
    // closed cycle.
    for (uint8_t kind = 0; kind < 3; ++kind) {
        settings.output_device_kind = kind;
        for (int i = 0; i < 3; ++i) select_next_device();
        EXPECT_EQ(settings.output_device_kind, kind);
    }
    settings.output_device_kind = 0;
    // Kinds 0 and 1 have fixed names; kind 2 gives the name held in the settings, which this test
    // leaves as it was.
    EXPECT_EQ(output_device_name(), "Lpt1");
    select_next_device();
    EXPECT_EQ(output_device_name(), "Lpt2");
    select_next_device();
    EXPECT_EQ(output_device_name(), "prn");
}

TEST_F(OutputDevices, DeviceNameEntryTakesFortyCharacters) {
    // A value other than zero, so that a terminating zero written past the fortieth character
    // would be noticed.
    settings.delete_left_margin = 1;
    std::string name(40, 'n');
    // The keys are queued before the call, because the entry runs until it has read Enter or Esc.
    type(name + "\r");
    edit_device_name();
    EXPECT_EQ(std::string(settings.output_device_name.data()), name);
    EXPECT_EQ(settings.output_device_name_length, 40);
    EXPECT_EQ(settings.delete_left_margin, 1) << "the byte after the name is not touched";
    type("x\x1b");
    edit_device_name();
    EXPECT_EQ(std::string(settings.output_device_name.data()), name) << "Esc keeps the old name";
    // Runs when the script gets to it, with the entry box on the screen and before the next name
    // is typed.
    then_check([] {
        EXPECT_EQ(row_text(13, 21, 29), "Input the output device here.");
        EXPECT_EQ(row_text(18, 21, 29), "If a FILE, will APPEND to it.");
    });
    type("lpt2\r");
    edit_device_name();
    // A shorter name has to end with its own zero byte, or the rest of the forty n's would follow
    // it.
    EXPECT_EQ(std::string(settings.output_device_name.data()), "lpt2");
}

// A code ends at its first FFh or after nine bytes, whichever comes first. The three codes give 1
// 2 3, nothing, and 1 to 9 with the 10 dropped; with the carriage return the file holds 3 + 0 + 9
// + 1 = 13 bytes.
TEST_F(OutputDevices, CodesStopAtFFhAndNineBytes) {
    TempDir dir;
    OutputState out;
    ASSERT_EQ(device_create_file(dir.file("codes.bin"), out.device), DosError::ok);
    append_code(out, {1, 2, 3, 0xFF, 4, 5, 6, 7, 8, 9, 10});
    append_code(out, {0xFF, 1, 2});
    append_code(out, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF});
    append_byte(out, 13);
    flush_codes(out);
    // While previewing, nothing may reach the device: byte 99 must be missing from the file.
    out.preview = true;
    append_byte(out, 99);
    flush_codes(out);
    out.preview = false;
    device_close(out.device);
    EXPECT_EQ(dir.read("codes.bin"),
              std::string("\x01\x02\x03\x01\x02\x03\x04\x05\x06\x07\x08\x09\r"));
}

TEST_F(OutputDevices, NamedFileIsAppendedOrMade) {
    TempDir dir;
    settings.output_device_kind = 2;
    std::string path = dir.file("log.prn");
    settings.output_device_name.fill(0);
    std::memcpy(settings.output_device_name.data(), path.data(), path.size());
    // Each pass opens and closes the output afresh, so the first has to create the file and the
    // second to add to its end.
    for (const char* text : {"one", "two"}) {
        OutputState out;
        ASSERT_TRUE(open_output(out));
        EXPECT_EQ(write_block(out, {reinterpret_cast<const uint8_t*>(text), 3}), AbortStatus::none);
        close_after_job(out);
    }
    EXPECT_EQ(dir.read("log.prn"), "onetwo");
}

// The array is cleared first because the copy brings no terminating zero; the name must be shorter
// than the array.
void name_device(const std::string& name) {
    settings.output_device_name.fill(0);
    std::memcpy(settings.output_device_name.data(), name.data(), name.size());
}

TEST_F(OutputDevices, CyclingTheKindOpensNothing) {
    TempDir dir;
    std::string fifo = dir.file("printer.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer. The reader has to be there before the
    // cycling starts, or it could not notice a writer that came and went.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    settings.output_device_kind = 2;
    name_device(fifo);
    // Goes through kinds 0 and 1 and back to 2, whose name is the FIFO, the step at which an open
    // would happen.
    for (int i = 0; i < 3; ++i) select_next_device();
    EXPECT_EQ(settings.output_device_kind, 2);
    EXPECT_EQ(output_device_name(), fifo);
    // A writer that came and went would leave the reader a hang-up.
    pollfd p{reader, POLLIN, 0};
    // poll reports a hang-up even when only POLLIN is asked for, so 0 means neither data nor a
    // writer that left.
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the FIFO's reader was told its writer is gone";
    close(reader);
}

// A print server that takes the connection and never answers.
struct SilentServer {
    int fd = -1;
    std::string address;
    SilentServer() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one, and getsockname reads it back for the
        // address.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // Nothing ever calls accept: the system completes connections into the backlog by itself,
        // so a client connects and then waits for an answer. On failure the address stays empty,
        // which the test checks first.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        address = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }
    ~SilentServer() { close(fd); }
};

// It is given up once server_call_limit_ms have passed on the program's clock; here each
// look at the clock comes a second later, so the wait takes a few slices of real time.
TEST_F(OutputDevices, APrintServerThatNeverAnswersIsNotReady) {
    SilentServer server;
    ASSERT_FALSE(server.address.empty());
    setenv("CUPS_SERVER", server.address.c_str(), 1);
    settings.output_device_kind = 0; // Lpt1: the default destination
    OutputState out;
    // Set before the starting time is read and taken back after the last reading, so both ends of
    // the wait are on the same stepping clock.
    virtual_clock_step_each_read(1000);
    uint64_t started = clock_steady_ms();
    EXPECT_FALSE(open_output(out));
    uint64_t waited = clock_steady_ms() - started;
    virtual_clock_step_each_read(0);
    EXPECT_EQ(out.device_status, device_not_ready);
    // Only a lower bound, since a clock that moves a second at each look can overshoot the limit.
    EXPECT_GE(waited, uint64_t(server_call_limit_ms)) << "given up before the limit";
}

} // namespace
