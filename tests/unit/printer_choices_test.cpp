// The queues chosen for the printer names and the options chosen for each queue, and the
// small file beside the settings file that keeps them.
#include "core/printer_choices.h"
#include "core/start_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the printer choices in three stages: bindings and options held in memory, their text form
// written and parsed back, and the file saved and loaded again. The first three tests work on
// local PrinterChoices objects, while the last uses the global printer_choices and start_state and
// so runs on the ScriptedTest fixture. Names are matched without regard to case, and for a device
// a trailing colon makes no difference. Setting an empty value removes an entry.
TEST(PrinterChoices, BindingsFollowTheDeviceNameInAnyCase) {
    PrinterChoices c;
    choose_queue(c, "lpt1:", "office");
    choose_queue(c, "LPT2", "psq");
    EXPECT_EQ(chosen_queue(c, "Lpt1"), "office");
    EXPECT_EQ(chosen_queue(c, "LPT2:"), "psq");
    EXPECT_EQ(chosen_queue(c, "LPT3"), "");
    choose_queue(c, "Lpt1", "laser");
    EXPECT_EQ(chosen_queue(c, "LPT1"), "laser") << "a new choice replaces the old";
    // Three choices were made but two bindings remain: "lpt1:" and "Lpt1" are one device, so the
    // later choice took the place of the earlier.
    EXPECT_EQ(c.bindings.size(), 2u);
    choose_queue(c, "LPT1", "");
    EXPECT_EQ(chosen_queue(c, "LPT1"), "") << "an empty queue forgets the choice";
    // A name the file could not hold as one word is not taken.
    choose_queue(c, "LPT3", "two words");
    EXPECT_EQ(chosen_queue(c, "LPT3"), "");
}

TEST(PrinterChoices, OptionsArePerQueueWithoutCase) {
    PrinterChoices c;
    set_queue_option(c, "psq", "media", "iso_a4_210x297mm");
    set_queue_option(c, "psq", "sides", "two-sided-long-edge");
    set_queue_option(c, "pwgq", "media", "na_letter_8.5x11in");
    // Replaces the value in place: media was chosen before sides and must still come first in the
    // list below.
    set_queue_option(c, "PSQ", "media", "na_legal_8.5x14in");
    EXPECT_EQ(queue_option(c, "psq", "media"), "na_legal_8.5x14in");
    auto psq = queue_options(c, "Psq");
    ASSERT_EQ(psq.size(), 2u);
    EXPECT_EQ(psq[0].first, "media") << "in the order chosen";
    EXPECT_EQ(psq[1].second, "two-sided-long-edge");
    set_queue_option(c, "psq", "sides", "");
    EXPECT_EQ(queue_options(c, "psq").size(), 1u);
    EXPECT_EQ(queue_option(c, "pwgq", "media"), "na_letter_8.5x11in");
}

TEST(PrinterChoices, TheTextComesBackAsItWasAndUnknownLinesAreLeftOut) {
    PrinterChoices c;
    choose_queue(c, "LPT1", "psq");
    choose_queue(c, "PRN", "txtq");
    set_queue_option(c, "psq", "number-up", "2");
    std::string text = printer_choices_text(c);
    PrinterChoices back = parse_printer_choices(text);
    // Comparing the texts covers bindings and options at once, including their order.
    EXPECT_EQ(printer_choices_text(back), text);
    EXPECT_EQ(chosen_queue(back, "PRN"), "txtq");
    // LPT3 appears twice, once in a comment and once without a queue, and neither may bind it. The
    // unknown "colour" line must not stop the option line after it from being read.
    PrinterChoices odd = parse_printer_choices("printer LPT2 q\r\n"
                                               "# printer LPT3 commented\n"
                                               "printer LPT3\n"
                                               "colour blue\n"
                                               "option q sides one-sided");
    EXPECT_EQ(chosen_queue(odd, "LPT2"), "q") << "a line ending in CR LF";
    EXPECT_EQ(chosen_queue(odd, "LPT3"), "");
    EXPECT_EQ(queue_option(odd, "q", "sides"), "one-sided") << "the last line without LF";
}

class PrinterChoicesFile : public ScriptedTest {};

TEST_F(PrinterChoicesFile, LiesBesideTheSettingsFileAndSurvivesALoad) {
    TempDir dir;
    // The path must be set before saving, since the choices file goes into the same directory.
    // Here "sub" does not exist yet, so saving has to create it.
    start_state.settings_path = dir.file("sub/velk6.dat");
    start_state.settings_path_anchored = false;
    choose_queue(printer_choices, "LPT2", "psq");
    ASSERT_TRUE(save_printer_choices()) << "the directory is made as for the settings";
    std::string text = dir.read("sub/" + std::string(printer_choices_file_name));
    EXPECT_NE(text.find("printer LPT2 psq\n"), std::string::npos) << text;
    // Empties the choices in memory, so that the LPT2 binding found after loading can only have
    // come from the file.
    printer_choices_reset_state();
    EXPECT_EQ(chosen_queue(printer_choices, "LPT2"), "");
    load_printer_choices();
    EXPECT_EQ(chosen_queue(printer_choices, "LPT2"), "psq");
}

} // namespace
