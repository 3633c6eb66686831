#pragma once
// A data folder for the maintenance screens: the storage tests' data folder with a message
// file holding the notices the screens show, and the headless screen started on a key
// script.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/platform.h"
#include "storage/data_folder_fixture.h"
#include "support/headless_screen.h"
#include "support/message_file.h"
#include "tui/messages.h"

namespace tw::testing {

class MaintenanceTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        home.write_file("KLV.MSG", one_line_message_file({{22, "No Security List"},
                                                          {109, "Price File Not Created"},
                                                          {113, "Ticker Already in Use"},
                                                          {114, "Not Enough Disk Space"},
                                                          {200, "Files Not Changed"},
                                                          {201, "Price File Already There"},
                                                          {202, "List Not Opened"},
                                                          {203, "Price File Header Not Changed"},
                                                          {210, "File Not Deleted"},
                                                          {250, "Volume Too Large"},
                                                          {251, "Split Volumes Cut"}}));
    }
    void TearDown() override {
        show_message(-1);
        clock_use_host();
    }
    // The headless screen on a key script, with the message file open.
    void start(const std::string& keys) {
        start_headless(keys);
        set_message_file_name("KLV.MSG");
        show_message(-1);
        show_message(0);
    }
};

}  // namespace tw::testing
