// The fixture of the printing tests: real files in a temporary directory made current,
// drawn as the file list, and printing to a named output file there.
#pragma once

#include "browser/file_list.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class PrintFilesTest : public ScriptedTest {
  protected:
    TempDir dir;
    std::filesystem::path saved_cwd;
    ListModel list;

    void SetUp() override {
        ScriptedTest::SetUp();
        setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
        saved_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        dos_init();
        output_to("out.prn");
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd);
        dos_init();
        ScriptedTest::TearDown();
    }
    void output_to(const std::string& name) {
        settings.output_device_kind = 2;
        settings.output_device_name.fill(0);
        std::memcpy(settings.output_device_name.data(), name.data(), name.size());
    }
    // The files, each with its text, drawn as the list (row 5 column 1 on); the cursor on
    // the first.
    void show(std::vector<std::pair<std::string, std::string>> files) {
        std::vector<std::string> names;
        for (auto& [name, text] : files) {
            dir.write(name, text);
            names.push_back(name);
        }
        list = ListModel{};
        list.listing = listing_of_names(names);
        list.selection.reset(names.size());
        draw_page(list);
        cursor_at(list, list_first_row, 1);
    }
    void tag(int row) {
        cursor_at(list, row, 1);
        toggle_tag(list);
        cursor_at(list, list_first_row, 1);
    }
};
