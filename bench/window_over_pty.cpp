/*
 * Drives the whole main window in a benchmark. The constructor gives it a settings file and a data
 * folder inside the given temporary folder, and a port map whose port 0 is the given pty link.
 * Read shows the window and pumps the event loop until the connection is online. It then triggers
 * the read action and waits until the activity panel reports a result.
 */
#include "window_over_pty.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <memory>

#include "link/qt_serial_backend.h"
#include "ui/connection/controller_connection.h"

namespace tvx::bench {

namespace {

// Port 0 is the only entry assigned.
PortMap FirstPortOn(const std::string& link) {
    PortMap ports;
    ports.Assign(0, link);
    return ports;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, int withinMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(withinMs)) return false;
        // Events are handled for at most 20 ms per pass before the condition and deadline are
        // checked again.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

WindowOverPty::WindowOverPty(const QTemporaryDir& folder, const std::string& link)
    : settings_(folder.filePath(QStringLiteral("tarnovexa.ini"))),
      ports_(FirstPortOn(link)),
      form_(ui::TForm1::Setup{settings_, ports_, dialogs_, clock_,
                              [] { return std::make_unique<QtSerialBackend>(); },
                              folder.filePath(QStringLiteral("data"))}) {}

std::optional<std::string> WindowOverPty::Read() {
    form_.show();
    // Two minutes for the link to come up; on failure the read action is never looked up.
    if (!RunUntil([this] { return form_.Connection().Online(); }, 120000))
        return "no link to the simulator";
    auto* read = form_.findChild<QAction*>(QStringLiteral("Connect1"));
    auto* activity = form_.findChild<QLabel*>(QStringLiteral("ActivityPanel"));
    // The result of this wait is ignored, so trigger is reached even if the action never became
    // enabled.
    RunUntil([read] { return read->isEnabled(); }, 60000);
    read->trigger();
    // A finished read is recognised by the panel text starting with " Company : "; five minutes
    // are allowed.
    if (!RunUntil([activity] { return activity->text().startsWith(QStringLiteral(" Company : ")); },
                  300000)) {
        return "the read did not complete";
    }
    return std::nullopt;
}

}  // namespace tvx::bench
