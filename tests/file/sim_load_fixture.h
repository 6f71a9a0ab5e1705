#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "link/load_tasks.h"
#include "support/calibration_text.h"
#include "support/sim_link_fixture.h"

namespace tvx::test {

// The controller's settings as it holds them, by element (identifier, compartment, column,
// row): every writable value and table cell of the compartments in use. A cell of a row not in
// use holds nothing.
using ControllerSettings = std::map<std::tuple<int, int, int, int>, std::vector<std::uint8_t>>;

ControllerSettings SettingsOf(const sim::SimController& controller);

// Puts settings back; a table's header (row 0) comes first in the map and sets its rows in use.
void Restore(sim::SimController& controller, const ControllerSettings& settings);

// What the user is told at the end of a load.
struct Told {
    bool done = false;
    std::string why;  // "done", or the failure
};

// A controller with one compartment and short tables, a worker thread whose load hook is the
// calibration reader, the controller read once and saved as `saved_`.
class SimLoadTest : public SimLinkTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A worker thread whose load hook is the calibration reader, connected.
    void StartLoadingThread();
    // A new worker thread, as at a program start: its catalogue has not been read.
    void Reconnect();
    // Lets the thread finish what is queued and get the link back (the controller identified),
    // and forgets what it posted.
    void Settle();
    // The controller as it was at the start, read by the thread as a technician's load begins.
    void Prepare();
    // The load as the command line runs it: the file at `path`, whose text is `fileText`, is
    // queued, its tasks awaited, and the read-back compared with the file.
    Told Load(const std::string& path, const std::string& fileText,
              LoadScope scope = LoadScope::kWholeFile);
    // Writes `bytes` to a file of the test's own folder.
    std::string WriteFile(const std::string& name, const std::string& bytes);

    sim::SimController* controller_ = nullptr;
    std::filesystem::path dir_;
    std::string saved_;            // the controller as read, as a calibration file
    ControllerSettings original_;  // the controller's settings at the start
    std::string readerError_;      // written by the thread before it posts the reader's verdict
};

}  // namespace tvx::test
