#pragma once

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/port_map.h"
#include "settings/settings.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

// What the window's benchmarks share: the whole window (offscreen) with the Qt serial port, on
// the far end of a simulator's pty, its settings and data in a folder of the benchmark's own.
namespace tvx::bench {

// Runs the event loop until `done` holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int withinMs);

class WindowOverPty {
  public:
    WindowOverPty(const QTemporaryDir& folder, const std::string& link);

    ui::TForm1& Form() { return form_; }
    const Clock& HostClock() const { return clock_; }
    // Shows the window, waits for the link and reads the controller; why not, when either did
    // not happen.
    std::optional<std::string> Read();

  private:
    Settings settings_;
    PortMap ports_;
    ui::QtDialogs dialogs_;
    SteadyClock clock_;
    ui::TForm1 form_;
};

}  // namespace tvx::bench
