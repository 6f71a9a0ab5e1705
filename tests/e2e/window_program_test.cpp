// The desktop program's questions that need no window: answered on the terminal without a
// display.
#include <gtest/gtest.h>

#include "programs.h"

namespace tvx::e2e {
namespace {

// No display, and the window system that needs one: a program that starts it ends in error.
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"};

TEST(WindowProgramTest, HelpAndVersionNeedNoDisplay) {
    const ProgramResult help = RunProgram(TARNOVEXA_WINDOW_PATH, {"--help"}, kNoDisplay);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("--device"), std::string::npos) << help.out;
    const ProgramResult version = RunProgram(TARNOVEXA_WINDOW_PATH, {"--version"}, kNoDisplay);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("tarnovexa ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace tvx::e2e
