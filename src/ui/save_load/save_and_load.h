#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "link/data_manager_thread.h"
#include "link/notifications.h"
#include "ui/save_load/load_follow_up.h"

class QAction;
class QEvent;
class QMenu;
class QTimer;
class QWidget;

namespace tvx {
class Clock;
class Settings;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
class StatusPanels;
class ValueSource;
struct FileDialogRequest;

// "Save to file" and "Load file to Sondrelix": the values shown saved to a calibration file, and
// a file loaded into the controller, its progress on the gauge and its end told once the
// controller has been read back. Values that are a file's own are saved to it and loaded as it
// stands on the disk, as the value source says.
class SaveAndLoad {
  public:
    struct Setup {
        QWidget& window;  // the dialogs' parent; the load's looks are posted to it
        Dialogs& dialogs;
        Settings& settings;  // whether a load writes only the records that differ
        const Clock& linkClock;
        StatusPanels& status;
        ValueSource& values;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // The PC's local date and time, which a suggested file name carries.
        std::function<QDateTime()> hostClock;
        // The comparison of the file with the controller's values, and the technician's word on
        // it; false when the load must not go on.
        std::function<bool(const QString& path, std::string& bytes)> confirmLoad;
        // The as-found copy kept before the write; false when the write must not happen.
        std::function<bool()> guardWrite;
        // Where that copy was saved; empty when it was not.
        std::function<QString()> savedCopy;
        // The pages away while the load runs, and back (refilled) when it has ended.
        std::function<void()> clearForm;
        std::function<void()> pagesBack;
        // The pages shown again after a save (the writer names each compartment's dielectric
        // constant by its sensor).
        std::function<void()> refreshPages;
        std::function<void()> showSummary;  // the transfer's summary in the activity panel
        // A refused file: the controller read again, so that the pages show what it holds.
        std::function<void()> readAgain;
        // A load that failed or lost the link: the connection no longer shown as in use.
        std::function<void()> connectionLost;
        // The vehicle record hears of a load about to begin, and of how it ended.
        std::function<void(const QString& path, const std::string& bytes)> loadBegins;
        std::function<void(LoadFollowUp::Outcome)> loadEnded;
    };
    explicit SaveAndLoad(Setup setup);
    ~SaveAndLoad();

    // What the menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> load;
        std::function<void()> save;
    };
    // Adds "Load file to Sondrelix" and "Save to file" to the Sondrelix Data menu.
    void BuildMenu(QMenu& data, const MenuHandlers& handlers);
    // Whether a load can reach the controller, and whether there are values to save.
    void EnableLoad(bool enabled);
    void EnableSave(bool enabled);

    // The calibration-file reader the worker thread runs for a load task.
    LoadFileHook Hook() { return load_.Hook(); }
    bool Loading() const { return load_.Active(); }

    void Save();
    void Load();
    // Compares the file with the controller's values and, unless the technician cancels, loads
    // it; the comparison is left out when the settings say so or nothing was read to compare.
    void LoadFile(const QString& path, std::string bytes);

    // One notification of the worker thread while a load runs, in the order posted.
    void Take(const Notification& n);
    // The window's own look at a running load, posted by this part; false for other events.
    bool TakeLook(const QEvent& event);

    // The name a save dialog offers: "<what> <vehicle> <today's date>" and the dialog's suffix.
    QString VehicleFileNameNow(const QString& what, const FileDialogRequest& dialog);

  private:
    void LookAtLoad();
    void ShowLoadProgress();
    void LoadEnded(const LoadFollowUp::Told& told);

    QWidget& window_;
    Dialogs& dialogs_;
    Settings& settings_;
    const Clock& linkClock_;
    StatusPanels& status_;
    ValueSource& values_;
    std::function<DataManagerThread*()> controller_;
    std::function<QDateTime()> hostClock_;
    std::function<bool(const QString&, std::string&)> confirmLoad_;
    std::function<bool()> guardWrite_;
    std::function<QString()> savedCopy_;
    std::function<void()> clearForm_;
    std::function<void()> pagesBack_;
    std::function<void()> refreshPages_;
    std::function<void()> showSummary_;
    std::function<void()> readAgain_;
    std::function<void()> connectionLost_;
    std::function<void(const QString&, const std::string&)> loadBegins_;
    std::function<void(LoadFollowUp::Outcome)> loadEnded_;

    QAction* loadAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    LoadFollowUp load_;
    std::unique_ptr<QTimer> look_;  // while a load runs: looks whether its tasks have all ended
};

}  // namespace tvx::ui
