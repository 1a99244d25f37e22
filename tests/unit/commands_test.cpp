// The main screen's command table: one command for each key and each column of the bars,
// and the menu bar's boxes give the commands of the letters they highlight.
#include "app/commands.h"
#include "browser/file_list.h"
#include "core/settings.h"
#include "test_support.h"

#include <string>

namespace {

class Commands : public ScriptedTest {};

std::string name_of(const Command& c) {
    return c.key ? help_key_label(c.key)
                 : "the click of columns " + std::to_string(c.status.first) + " to " +
                       std::to_string(c.status.last);
}

} // namespace

// A second command on a key or a column would never be reached: the first one answers.
TEST_F(Commands, NoTwoCommandsShareAKeyOrAColumn) {
    auto commands = main_screen_commands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command& a = commands[i];
        EXPECT_NE(a.action, nullptr) << name_of(a);
        if (!a.key) continue;
        EXPECT_EQ(command_of_key(a.key), &a) << name_of(a) << " is answered by another";
    }
    for (int col = 0; col < 80; ++col) {
        int on_menu_bar = 0, on_status_line = 0;
        for (const Command& c : commands) {
            on_menu_bar += c.menu_bar.contains(col);
            on_status_line += c.status.contains(col);
        }
        EXPECT_LE(on_menu_bar, 1) << "menu bar column " << col;
        EXPECT_LE(on_status_line, 1) << "status line column " << col;
    }
}

// Keys are upper-cased; a key the table does not hold, and a typed character code page 437
// has no byte for, give nothing.
TEST_F(Commands, KeysFindTheirCommands) {
    EXPECT_EQ(command_of_key(make_key(0x2F, 'v')), command_of_key(make_key(0, 'V')));
    EXPECT_NE(command_of_key(key_f(8)), nullptr);
    EXPECT_EQ(command_of_key(key_f(3)), nullptr);
    EXPECT_EQ(command_of_key(make_key(0, 'z')), nullptr);
    EXPECT_EQ(command_of_key(character_key(U'€')), nullptr);
    EXPECT_EQ(command_of_key(0), nullptr);
}

// Each box of the menu line gives, wherever it is clicked, the command of the letter drawn
// highlighted in it; the margins box gives the margins screen of F2.
TEST_F(Commands, EachMenuBarBoxGivesTheCommandOfItsHotLetter) {
    ListModel list;
    draw_top_area(list);
    for (int col = 0; col < 80; ++col) {
        const Command* c = command_on_menu_bar(col);
        if (col == 79) {
            EXPECT_EQ(c, nullptr) << "the frame at the right edge";
            continue;
        }
        ASSERT_NE(c, nullptr) << col;
        if (c->menu_bar.first == 0) {
            EXPECT_EQ(c, command_of_key(key_f(2))) << col;
            continue;
        }
        std::string hot;
        for (int box_col = c->menu_bar.first; box_col <= c->menu_bar.last; ++box_col)
            if (attr_at(3, box_col) == settings.color_highlight) hot += char(char_at(3, box_col));
        EXPECT_EQ(hot, std::string(1, char(key_char(c->key)))) << col;
    }
}
