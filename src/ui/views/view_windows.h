#pragma once

#include <QDateTime>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace tvx {
class Clock;
class DataManagerThread;
}  // namespace tvx

namespace tvx::ui {

class CurvesWindow;
class Dialogs;
class LinkMonitorWindow;
class LiveTrendWindow;
class PageArea;
class ValueSource;

// The View menu and its pictures, each a window of its own made when first opened and kept
// while the main window lives: the calibration curves of the values shown, the live trend of the
// controller's readings, and the link monitor's counters and frames.
class ViewWindows {
  public:
    struct Setup {
        QMainWindow& window;  // the pictures' parent
        Dialogs& dialogs;
        const Clock& linkClock;  // the worker thread's
        std::function<QDateTime()> hostClock;
        ValueSource& values;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> thread;
        std::function<PageArea&()> pages;
        // The live reading of the check box named is polled now: the link is up and the box
        // ticked.
        std::function<bool(const char* checkBox)> polled;
    };
    // What the View menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> curves;
        std::function<void()> liveTrend;
        std::function<void()> linkMonitor;
    };
    ViewWindows(Setup setup, QMenu& view, const MenuHandlers& handlers);

    // Data has been read: the pictures of it can be opened, and an open curve shows it.
    void Enable();

    void ShowCurves();
    void ShowLiveTrend();
    void ShowLinkMonitor();

    CurvesWindow* Curves() const { return curves_; }
    LiveTrendWindow* LiveTrend() const { return liveTrend_; }
    LinkMonitorWindow* LinkMonitor() const { return linkMonitor_; }

  private:
    Setup setup_;
    QAction* curvesAction_ = nullptr;
    QAction* liveTrendAction_ = nullptr;
    QAction* linkMonitorAction_ = nullptr;
    CurvesWindow* curves_ = nullptr;
    LiveTrendWindow* liveTrend_ = nullptr;
    LinkMonitorWindow* linkMonitor_ = nullptr;
};

}  // namespace tvx::ui
