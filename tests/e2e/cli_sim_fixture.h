#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "programs.h"

namespace tvx::e2e {

// tarnovexa-cli run against a tarnovexa-sim on a pseudo-terminal in a folder of the test's own,
// which also holds the command line's settings file and its data location (the as-found copies).
class CliSimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Path().empty());
        link_ = folder_.Path() + "/com";
        WriteSettings(folder_.Path());
    }
    // The settings file of a configuration folder. The pause after each exchange is there for a
    // real controller; against the simulator it is only waiting, ten seconds a full read.
    static void WriteSettings(const std::string& configFolder) {
        std::ofstream(configFolder + "/tarnovexa.INI") << "[Comms]\nExchangePause=0\n";
    }
    void StartSim(const std::vector<std::string>& options) {
        sim_ = std::make_unique<SimProcess>(link_, options);
        ASSERT_TRUE(sim_->Ready());
    }
    ProgramResult Cli(const std::vector<std::string>& args) {
        return RunProgram(TARNOVEXA_CLI_PATH, args, Environment());
    }
    std::vector<std::string> Environment() const {
        return {"TARNOVEXA_CONFIG_DIR=" + folder_.Path(), "TARNOVEXA_DATA_DIR=" + DataFolder()};
    }
    std::string DataFolder() const { return folder_.Path() + "/data"; }

    TempFolder folder_;
    std::string link_;
    std::unique_ptr<SimProcess> sim_;
};

}  // namespace tvx::e2e
