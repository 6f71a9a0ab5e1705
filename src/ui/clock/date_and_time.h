#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "edit/page_edits.h"
#include "link/task_list.h"
#include "link/write_receipt.h"

class QObject;
class QTimer;

namespace tvx {
class DataManagerThread;
}

namespace tvx::ui {

class Dialogs;
class FieldEvents;
class PageArea;

// The Date and Time group: the PC's and the controller's clock labels, the pickers (Enter holds
// the picked value against polled answers) and the setting of the controller's clock from the
// PC's time or the pickers'.
class DateAndTime {
  public:
    struct Setup {
        QObject& owner;  // parent of Timer3
        PageArea& pages;
        FieldEvents& fieldEvents;  // tells Enter on the pickers
        Dialogs& dialogs;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // The PC's local date and time.
        std::function<QDateTime()> hostClock;
        // What Timer3's tick does (the window's `Timer3Timer`).
        std::function<void()> timer3;
        // The write guard: false when nothing may be written now.
        std::function<bool()> guardWrite;
        // Queues the clock's write, as every write of the window is queued.
        std::function<QueueResult(std::vector<Task>)> queue;
        // The clock's write was queued: the values it replaced, to be put back should the
        // controller not take them.
        std::function<void(std::vector<ElementValue>,
                           std::vector<std::shared_ptr<const WriteReceipt>>)>
            writeQueued;
    };
    explicit DateAndTime(Setup setup);

    // The PC's clock labels (on Timer3's tick).
    void ShowHostClock();
    // The controller's clock labels from its date and time elements.
    void ShowControllerClock();
    // Enter on a picker: its value held in the element until it is set.
    void HoldPickedTime();
    void HoldPickedDate();
    // Sets the controller's clock to the PC's time or to the pickers', seconds 00. A time hours
    // away from the PC's is asked about first.
    void SetControllerClock(bool fromHost);
    // The pickers from the controller's clock, after a read.
    void PresetPickers();

  private:
    DataManagerThread* ReadyController() const;

    PageArea& pages_;
    Dialogs& dialogs_;
    std::function<DataManagerThread*()> controller_;
    std::function<QDateTime()> hostClock_;
    std::function<bool()> guardWrite_;
    std::function<QueueResult(std::vector<Task>)> queue_;
    std::function<void(std::vector<ElementValue>, std::vector<std::shared_ptr<const WriteReceipt>>)>
        writeQueued_;
    QTimer* timer3_ = nullptr;
};

}  // namespace tvx::ui
