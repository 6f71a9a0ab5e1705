#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "link/task_list.h"

class QPlainTextEdit;
class QWidget;

namespace tvx {
class DataManagerThread;
class ElementHead;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
struct FileDialogRequest;

// The controller's history log on the product list page: the memo, refilled from the log's
// elements after every grid refill, and what Refresh, Save and Reset do.
class HistoryLog {
  public:
    struct Setup {
        QWidget& client;  // holds the memo
        Dialogs& dialogs;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // Queues the tasks of one click together; false (and the user told) when they did not
        // fit.
        std::function<bool(std::vector<Task>)> queue;
        // The name a save dialog offers: "<what> <vehicle> <today's date>" and its suffix.
        std::function<QString(const QString& what, const FileDialogRequest& dialog)> fileName;
    };
    explicit HistoryLog(Setup setup);

    // The memo from the log's elements; left alone when the log did not change, so that a
    // refresh keeps the user's place in it.
    void Fill(const ElementHead& head);
    void Refresh();
    // The log as shown saved to a file the technician names; false when it was not (cancelled,
    // or the file could not be written: the technician was told).
    bool Save();
    // Erases the controller's log once the technician has confirmed it, a copy offered first.
    void Reset();

  private:
    // The controller, when it was found and its catalogue built.
    DataManagerThread* ReadyController() const;

    QWidget& client_;
    Dialogs& dialogs_;
    std::function<DataManagerThread*()> controller_;
    std::function<bool(std::vector<Task>)> queue_;
    std::function<QString(const QString&, const FileDialogRequest&)> fileName_;
    QPlainTextEdit* historyMemo_ = nullptr;
};

}  // namespace tvx::ui
