#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/data_manager_thread.h"
#include "link/notifications.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

namespace tvx {
class PortMap;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
class StatusPanels;
class ValueSource;

// The link to the controller as the technician sees and steers it: the Connection menu's read
// item, its Search again and its COM port group; the port chosen, whether the controller is
// online and whether it is still being looked for; and what the worker thread's link notices
// (link state, controller found, not found, identified again) mean on screen.
class ControllerConnection {
  public:
    struct Setup {
        QMainWindow& window;  // the dialogs' parent
        Dialogs& dialogs;
        StatusPanels& status;
        const PortMap& ports;  // the device behind each COM port, named in the port items
        ValueSource& values;
        int savedPort;  // as the settings file gave it
        // The controller answered: the live readings are of about now.
        std::function<void()> readingNoted;
        // The live readings greyed while the link is down, and back when it is up.
        std::function<void(bool stale)> liveStale;
        // "Load file to Sondrelix" offered once the link is up.
        std::function<void()> loadOffered;
        std::function<void()> drawPanel;  // the connection panel drawn again
        // Another controller (or the same restarted) answers: its as-found copy and visit
        // start afresh.
        std::function<void()> controllerChanged;
        // A read of the controller: an open file is left first (false when the technician
        // stayed with it), and the pages are cleared while it runs.
        std::function<bool()> leaveFile;
        std::function<void()> clearPages;
        std::function<void(bool)> menusEnabled;
    };
    explicit ControllerConnection(Setup setup);
    ~ControllerConnection();
    ControllerConnection(const ControllerConnection&) = delete;
    ControllerConnection& operator=(const ControllerConnection&) = delete;

    // The worker thread that keeps the link, looking for the controller from now on.
    void Start(DataManagerThread::Setup thread);
    // The worker thread; none before Start and once the link is closed.
    DataManagerThread* Thread() const { return thread_.get(); }
    // The thread leaves communication mode and closes the port on its way out: that can take
    // a few seconds, during which its notifications still reach the window.
    void Close();

    // What the Connection menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> read;
        std::function<void()> searchAgain;
        std::function<void()> portChosen;
    };
    // Fills the Connection menu: the read item, Search again and the port settings.
    void BuildMenu(QMenu& connection, const MenuHandlers& handlers);
    // The port the settings file gave, checked in the port group (COM1 for one out of range).
    void ShowSavedPort();

    // "Read data from Sondrelix": the full read queued, its check mark kept while the pages
    // show the controller.
    void Read();
    // The search for the controller started again at once, on the port in use.
    void SearchAgain();
    // The port item checked: the thread moves to it at its next link check.
    void PortChosen();

    void LinkStateChanged(const Notification& n);
    void ControllerFound(std::uint32_t port);
    void ControllerNotFound();
    // After a lost link, the controller that answers now: the same is read again; another, or
    // one that restarted, is said so plainly, gets a new as-found copy and is read.
    void ControllerIdentified(ControllerMatch match);

    // The read item's check mark (the pages show the controller) and whether it is offered.
    bool ReadChecked() const;
    void SetReadChecked(bool checked);
    void SetReadEnabled(bool enabled);

    // The connection panel from the link's state (while the pages show the controller's values).
    void ShowLink();

    bool Online() const { return online_; }
    bool Detecting() const { return detecting_; }
    int PortNumber() const { return portNumber_; }
    // As the settings file gave it, handed to the thread unchanged.
    int SavedPort() const { return setup_.savedPort; }

  private:
    void SelectPort(int n);

    Setup setup_;
    QMainWindow& window_;
    Dialogs& dialogs_;
    StatusPanels& status_;

    int portNumber_ = 0;
    bool online_ = false;
    // The thread is looking for the controller from the start.
    bool detecting_ = true;
    bool reportFailures_ = false;  // the last link check began reported

    std::unique_ptr<DataManagerThread> thread_;
    QAction* connect1_ = nullptr;
    QAction* searchAgainAction_ = nullptr;
    QMenu* connectionSettings1_ = nullptr;
    QActionGroup* comGroup_ = nullptr;
};

}  // namespace tvx::ui
