#pragma once

#include <functional>

#include "link/notifications.h"

class QWidget;

namespace tvx {
class DataManagerThread;
}

namespace tvx::ui {

class Dialogs;
class StatusPanels;

// What the status bar and the warnings tell of a transfer: the gauge and the element in work
// while it runs, the summary of the values read when it has ended, and what went wrong when it
// failed.
class TransferProgress {
  public:
    struct Setup {
        QWidget& window;  // the warnings' owner
        Dialogs& dialogs;
        StatusPanels& status;
        std::function<DataManagerThread*()> thread;  // none once the window has closed
        // The pages are disabled while a transfer's progress runs.
        std::function<void(bool enabled)> setPagesEnabled;
    };
    explicit TransferProgress(Setup setup);

    // One progress notification of the worker thread.
    void Take(const Notification& n);
    // The transfer is over: the gauge goes and the pages take input again.
    void Ended();
    // The company, truck and number of compartments read.
    void ShowSummary();
    // `notCompared`: a comparison that waited for this transfer was dropped with it.
    void ReadFailed(bool notCompared);
    void WriteFailed(TaskKind kind, bool notCompared);

  private:
    void ShowItem(const Notification& n);

    QWidget& window_;
    Dialogs& dialogs_;
    StatusPanels& status_;
    std::function<DataManagerThread*()> thread_;
    std::function<void(bool)> setPagesEnabled_;
};

}  // namespace tvx::ui
