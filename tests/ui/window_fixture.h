#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/port_map.h"
#include "request_log.h"
#include "settings/settings.h"
#include "sim/sim_controller.h"
#include "sim/sim_serial_backend.h"
#include "support/scripted_dialogs.h"
#include "support/throttled_clock.h"
#include "ui/connection/controller_connection.h"
#include "ui/form1.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/views/view_windows.h"

namespace tvx::test {

// The one fixture of the window's tests: TForm1 offscreen, on simulated controllers reached
// through the in-memory backend on "/sim/COM1" .. "/sim/COM9", a throttled virtual clock, a
// settings file in a temporary folder and scripted dialogs. Waits run the event loop until a
// condition holds, bounded in real time only as a safety net.
class WindowTest : public ::testing::Test {
  protected:
    static constexpr auto kPatience = std::chrono::seconds(60);

    WindowTest();
    ~WindowTest() override;

    static std::string Device(int port) { return "/sim/COM" + std::to_string(port + 1); }

    // A simulated controller on COM(port + 1); add before StartWindow.
    sim::SimController& AddController(int port, sim::SimConfig config = {});
    // The window, built as the program builds it; the saved port comes from the settings file.
    ui::TForm1& StartWindow();
    // Closes the window as the user does (the close-down sequence runs).
    void CloseWindow();

    // Runs the event loop until `done` holds; false when the patience ran out first.
    bool WaitUntil(const std::function<bool()>& done);
    // Found, and the first link check established the link.
    void WaitOnline();
    // Chooses "Read data from Sondrelix" and waits until the pages are back.
    void ReadAll();
    // A small controller (one compartment, short tables) on COM1, the window started and
    // everything read.
    sim::SimController& StartReadOfSmallController();
    // The default controller on COM1 keeping a log of the requests it receives, the window
    // started and everything read.
    RequestLog& StartReadWithRequestLog();
    // Brings the page with that tab caption to the front.
    void ShowPage(const QString& caption);
    // Waits until every transfer queued has run (a poll list may go on) and the window has
    // handled what the thread told of them.
    void Settle();
    // Types into a grid's cell (rows and columns from 1) as the user does: the in-place editor,
    // then the key that ends the edit.
    static void TypeCell(QTableView& grid, int row, int column, const QString& text,
                         Qt::Key end = Qt::Key_Return);

    // The window's control of that name; a missing one fails the test.
    template <typename T>
    T* Find(const char* name) const {
        T* found = form_->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) ADD_FAILURE() << "no control named " << name;
        return found;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QString PanelText(const char* name) const;
    QString SettingsFile() const {
        return folder_.filePath(QString::fromLatin1(Settings::kFileName));
    }
    // The user's data location the window is given: the as-found copies go to its "backups".
    QString DataFolder() const { return dataFolder_; }
    QColor PanelColour(const char* name) const;
    // The messages shown so far with their caption and text, one per line.
    std::string ShownMessages() const;

    QTemporaryDir folder_;
    QString dataFolder_ = folder_.filePath(QStringLiteral("data"));  // set before StartWindow
    std::unique_ptr<Settings> settings_;
    ThrottledClock clock_;
    PortMap ports_;
    sim::SimPorts simPorts_;
    std::vector<std::unique_ptr<sim::SimController>> controllers_;
    ScriptedDialogs dialogs_;
    // The PC's clock as the window reads it.
    QDateTime hostNow_{QDate(2027, 3, 3), QTime(9, 5, 7)};
    std::unique_ptr<ui::TForm1> form_;
};

}  // namespace tvx::test
