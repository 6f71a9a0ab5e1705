#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notifications.h"
#include "link/port_map.h"
#include "link/serial_backend.h"
#include "ui/value_source.h"
#include "ui/window_notifier.h"

class QCheckBox;

namespace tvx {
class Settings;
}

namespace tvx::ui {

class ArrayEditors;
class ControllerConnection;
class DateAndTime;
class Dialogs;
class FieldEvents;
class FileOnPages;
class FileComparisonStep;
class FillingLauncher;
class HelpMenu;
class HistoryLog;
class LiveData;
class PageScreen;
class VisitRecorder;
class PageEditing;
class SaveAndLoad;
class ServiceReportMaker;
class StatusPanels;
class TransferProgress;
class ViewWindows;
class WriteGuard;

// The main window: a composition root that owns the worker thread, the page area, the menu and
// the status bar, and whose documented handlers each hand their work to the part that does it.
// The window does no link or file work of its own: it queues the core's tasks and calls the
// core's writer, and hears of everything through the worker thread's notifications.
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 811;
    static constexpr int kClientHeight = 546;
    static constexpr const char* kTitle = "Tarnovexa - Ostrel Sondrelix Measurement System";

    // What the window is built on; the program gives the real ones, tests their doubles.
    struct Setup {
        Settings& settings;  // the saved port, read now and written when the window closes
        PortMap ports;       // the device behind each of COM1 .. COM9
        Dialogs& dialogs;
        Clock& clock;  // the worker thread's clock
        SerialBackendFactory backends;
        // The user's data location: the as-found copies are kept in its "backups" folder.
        QString dataFolder;
        // The PC's local date and time, as the Date and Time group shows and sends it.
        std::function<QDateTime()> hostClock = [] { return QDateTime::currentDateTime(); };
    };

    explicit TForm1(Setup setup, QWidget* parent = nullptr);
    ~TForm1() override;

    // Hides the pages and pictures and disables Load, Connect1 and Save; ShowForm undoes it.
    void ClearForm();
    void ShowForm();

    // Menu handlers.
    void ConnectClick();
    // The search for the controller started again at once, on the port in use (it also goes on
    // by itself every few seconds).
    void SearchAgainClick();
    void COMClick();
    void QuitClick();
    void SaveClick();
    void LoadClick();
    void CompareClick();
    void RestoreClick();
    // A calibration file on its own, shown and edited on the pages in place of the controller's
    // values, which stay as they were; nothing goes over the line while it is open.
    void OpenFileClick();
    void CloseFileClick();
    // The calibration file at `path` shown on the pages (the file dialog's choice, or the
    // as-found copy the vehicle records open).
    void OpenCalibrationFile(const QString& path);
    void SaveFileAsClick();
    void ManualClick();
    void AboutClick();
    // View menu: the pictures, each in a window of its own.
    void CurvesClick();
    void LiveTrendClick();
    void LinkMonitorClick();
    void ServiceReportClick();
    void VehicleRecordsClick();

    // Field editing and apply.
    // The exit check of a bound field that is left (also on Enter, and on a list's change).
    void ControlExit(QWidget* sender);
    void EditChange(QWidget* sender);
    void ComboChange(QWidget* sender);
    void PageApplyClick();
    void PageCancelClick();
    // Sets the elements from the page's changed fields and queues their write (and the full
    // read after a change of the number of compartments). Returns true when the page must stay
    // on screen: its writes were queued, or a value could not be taken and is still there.
    bool ApplyPageChanges(bool askFirst);

    // Date and time.
    void Timer3Timer();
    // The controller's clock labels from its date and time elements.
    void ShowControllerClock();
    void DateTimePicker1KeyPress();
    void DateTimePicker2KeyPress();
    // Sets the controller's clock to the PC's time (`TimeButtonControl`) or to the pickers'
    // (`SetDT`), seconds 00.
    void TimeButtonControlClick(bool fromHost);
    // Array editors.
    void ApplyArrayClick();
    void ResetClick();
    void PApplyClick();
    void PSortClick();

    // Live data.
    void Timer1Timer();
    // Greys the live readings while the link is down, and brings them back when it is up.
    void ShowLiveStale(bool stale);
    void LiveDataCheckBoxClick(QCheckBox& box);
    void ExpandClick();

    // History.
    void HistoryRefreshClick();
    void HistorySaveClick();
    void HistoryResetClick();

    // Every path that writes to the controller calls this first: before the first write since
    // the controller was found it saves the as-found copy of the values read, and says where in
    // the activity panel. False when the write must not happen: the copy could not be saved (or
    // the controller was never read) and the technician chose not to go on without it.
    bool GuardWrite();
    // GuardWrite for a page's apply, which the vehicle record also hears of.
    bool GuardPageWrite();

    // The parts, for those who look on: the tests and the benchmarks.
    ControllerConnection& Connection() const { return *connection_; }
    PageScreen& Screen() const { return *screen_; }
    FileOnPages& OpenedFile() const { return *openFile_; }
    ViewWindows& Views() const { return *views_; }
    FillingLauncher* Filling() const { return filling_.get(); }
    const HelpMenu& Help() const { return *help_; }

  protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The connection part's worker thread; none once the window has closed.
    DataManagerThread* Worker() const;
    void FormCreate();
    void FormClose();
    void BuildMenu();
    // Which of the menus' items are offered, by the parts that own them: the one place that
    // says so.
    void SetMenusEnabled(bool enabled);
    void BuildViewMenu();
    // Data has been read: the pictures of it can be opened.
    void EnableViews();

    // The connection panel from the link's state, or the open file's name.
    void StatusBar1DrawPanel();

    // Notification handlers.
    void HandleNotification(const Notification& n);
    void TransferDone();
    void TransferFailed(TaskKind kind);
    void ChoicesChanged();

    // The page area.
    void BuildPages();
    void SetPagesShown(bool shown);
    bool PagesShown() const;
    void SetPagesEnabled(bool enabled);
    void RemoveExtraTabs();
    void TabControl1Change();
    // OnChanging of the tab set: a page with changes asks first, and stays when they are kept.
    void TabControl1Changing();
    void RefreshPages();
    void BuildTabs();
    // The pages back, refilled from the catalogue, after a read, a write or a failure.
    void PagesBack();

    // The controller's values, as the value source shows them while no file takes their place.
    ValueSource::Setup ControllerValues();

    // The open calibration file (form1_calibration_file.cpp): what the other parts do when the
    // controller's values go aside for a file's, once the file is shown, and when they are back.
    void ControllerAside();
    void FileShown();
    void ControllerBack();

    // Field editing (form1_editing.cpp, form1_apply.cpp).
    void ConnectEditing();

    // Date and time (form1_clock.cpp).
    void BuildClock();
    // Array editors.
    void ConnectArrayEditors();
    // Queues the tasks of one click together; false (and the user told) when they did not fit.
    bool QueueTogether(std::vector<Task> tasks);

    // Live data.
    void ConnectLiveData();

    // History.
    void ConnectHistory();

    // Save to file and Load file to Sondrelix.
    void ConnectSaveAndLoad();
    void ConnectServiceReport();

    Settings& settings_;
    PortMap ports_;
    Dialogs& dialogs_;
    Clock& clock_;
    SerialBackendFactory backends_;

    // Window state besides the controls.
    bool closing_ = false;

    // The notifier outlives the thread (the connection part's), which posts to it until it has
    // been waited for.
    WindowNotifier notifier_;
    // The vehicle record of the visits to the controller and the writes to it.
    std::unique_ptr<VisitRecorder> recorder_;
    // The tabs with their pages and the pictures beside them.
    std::unique_ptr<PageScreen> screen_;
    std::unique_ptr<ArrayEditors> arrays_;
    std::unique_ptr<LiveData> live_;
    std::unique_ptr<HistoryLog> history_;

    // Controls.
    // The Connection menu's read and port items, and the link's state.
    std::unique_ptr<ControllerConnection> connection_;
    QWidget* client_ = nullptr;
    std::unique_ptr<StatusPanels> status_;
    std::unique_ptr<TransferProgress> progress_;
    std::unique_ptr<WriteGuard> guard_;
    std::unique_ptr<FileComparisonStep> compare_;
    std::unique_ptr<SaveAndLoad> saveLoad_;
    std::unique_ptr<ServiceReportMaker> report_;
    FieldEvents* fieldEvents_ = nullptr;
    std::unique_ptr<DateAndTime> dateAndTime_;

    std::function<QDateTime()> hostClock_;
    // The values every part shows and edits, the file's or the controller's.
    ValueSource values_;
    std::unique_ptr<PageEditing> editing_;
    // The View menu and its pictures.
    std::unique_ptr<ViewWindows> views_;
    std::unique_ptr<FillingLauncher> filling_;  // "Calibrate by filling..."

    std::unique_ptr<FileOnPages> openFile_;
    // The manual and the about box.
    std::unique_ptr<HelpMenu> help_;
};

}  // namespace tvx::ui
