// Fixture for viewer tests: a temporary directory made current and the file the viewer
// reads, written and opened afresh by each test.
#pragma once

#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "test_support.h"
#include "ui/screen.h"
#include "viewer/viewer_buffer.h"

#include <string>

class ViewerFileTest : public ScriptedTest {
  protected:
    TempDir dir;
    DosFile file;
    ViewSession view;
    void SetUp() override {
        ScriptedTest::SetUp();
        dos_init();
        ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
        current_attr = settings.color_normal;
    }
    void TearDown() override {
        file.close();
        view.buffer.file = dos_no_handle;
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    // Writes view.txt with `content` and opens it into `file`.
    void open_view_file(const std::string& content) {
        file.close();
        dir.write("view.txt", content);
        DosHandle h = dos_no_handle;
        ASSERT_EQ(dos_open("view.txt", DosAccess::read, h), DosError::ok);
        file.handle = h;
    }
};
