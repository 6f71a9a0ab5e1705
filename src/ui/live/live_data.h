#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/pages/layout_table.h"

class QCheckBox;
class QObject;
class QTimer;
class QWidget;

namespace tvx {
class DataManagerThread;
}

namespace tvx::ui {

class DynamicDataExpander;
class PageArea;

// The live readings of the page on screen: the poll lists queued for it, `Timer1` copying the
// latest readings into the result labels, the live check boxes' exclusions, the dating of
// readings left on screen after the link dropped, and Expand / Contract of the Dynamic Data
// group.
class LiveData {
  public:
    struct Setup {
        QObject& owner;   // parent of Timer1
        QWidget& client;  // holds the check boxes, the Dynamic Data group and its labels
        PageArea& pages;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // What Timer1's tick does (the window's `Timer1Timer`).
        std::function<void()> timer1;
    };
    explicit LiveData(Setup setup);
    ~LiveData();

    // The result labels from the latest readings (on Timer1's tick).
    void ShowReadings();
    // The poll lists of the page, queued to the thread, and Timer1 on; Timer1 off and nothing
    // queued while the controller is not in communication mode.
    void RebuildPollLists(PageKind page, std::uint8_t compartment);
    // Timer1 off: nothing is shown from the controller until the page is set up again.
    void Stop();
    // No reading shown at all: values without a controller behind them (an open file) have none,
    // and a reading left from the controller would be taken for the file's.
    void ClearReadings();
    // The controller answered a link check at that time: readings polled now are of about then.
    void NoteReading(const QDateTime& when) { lastReading_ = when; }
    // Greys the live readings while the link is down, dated by the last answer, and brings them
    // back when it is up.
    void ShowStale(bool stale);
    // A live check box that was ticked unticks those it excludes.
    void CheckBoxClicked(QCheckBox& box);
    // `ExpandClick`: the Dynamic Data group enlarged or put back.
    void ToggleExpanded();

  private:
    QWidget& client_;
    PageArea& pages_;
    std::function<DataManagerThread*()> controller_;
    QTimer* timer1_ = nullptr;
    std::unique_ptr<DynamicDataExpander> expander_;
    QDateTime lastReading_;  // the PC's time when the controller last answered a link check
};

}  // namespace tvx::ui
