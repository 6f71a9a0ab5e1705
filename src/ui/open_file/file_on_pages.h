#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "link/task_list.h"
#include "ui/open_file.h"
#include "ui/value_source.h"

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace tvx::ui {

class Dialogs;
class WindowNotifier;

// The calibration file open on the pages in place of the controller's values: finding and
// reading it (its software family asked for when it does not say), the one swap of the values
// every part shows between the controller's and the file's, its saves, the caption and
// connection panel that name it, its applies taken into it, and the controller's own groups
// (live readings, clock, history) switched off while it is shown.
class FileOnPages {
  public:
    struct Setup {
        QMainWindow& window;  // the caption and the dialogs' parent
        QWidget& client;      // holds the controller's groups
        Dialogs& dialogs;
        // The values the parts show: the file's take the controller's place while it is open.
        ValueSource& values;
        // A load into the controller is running: no file is opened meanwhile.
        std::function<bool()> loading;
        std::function<bool()> pagesShown;
        // The page's changes applied, asked first: true when the page must stay on screen.
        std::function<bool()> applyPage;
        // The page still holds changes (one the values refused).
        std::function<bool()> pageChanged;
        // The controller's values put aside before a file takes their place, the pages set up
        // for the file once it has, and the controller's values shown again once it is closed.
        std::function<void()> controllerAside;
        std::function<void()> fileShown;
        std::function<void()> controllerBack;
        // The pages shown again after a save (the writer names each compartment's dielectric
        // constant by its sensor).
        std::function<void()> refreshPages;
        // The connection panel names the file.
        std::function<void(const QString& name, const QString& path)> showInPanel;
        // The pages' title names the file (again after a save under another name).
        std::function<void(const QString& name)> showTitle;
        std::function<void(const QString&)> tell;  // the activity panel
        // Where the file tells that it took an apply's tasks, as the worker thread tells the
        // end of a controller's transfer.
        WindowNotifier& notifier;
    };
    explicit FileOnPages(Setup setup);

    // What the menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> open;
        std::function<void()> saveAs;
        std::function<void()> close;
    };
    // Adds "Open calibration file...", "Save file as..." and "Close file" to the Sondrelix Data
    // menu; the last two are offered while a file is shown.
    void BuildMenu(QMenu& data, const MenuHandlers& handlers);

    // "Open calibration file...": the file the technician picks shown on the pages.
    void Open();
    // The file at `path` shown, as Open shows the one picked.
    void Open(const QString& path);
    // "Close file": back to the controller's values, once the file's changes were asked about.
    void CloseAsked();
    // Whether what the file holds may be left: the page's changes not yet applied and the
    // file's changes not yet saved are asked about first. True without a file.
    bool MayLeave();
    // The controller's values shown again for a read of it: false when the technician stayed
    // with the file.
    bool LeaveForController();

    // The file open; none while the pages show the controller's values.
    OpenFile* File() const { return file_.get(); }

    bool Save();
    // Save as: the name the technician gives; false when not saved.
    bool SaveAs();
    bool SaveAs(const QString& path);
    // Whether the unsaved changes may be left: asked, saved when the technician says so.
    bool MayLeaveUnsaved();
    // Caption and connection panel: which file is open, and whether it holds unsaved changes.
    void ShowState();
    // The controller's groups off while the file is shown, and back on as they were.
    void SwitchControllerGroups(bool on);

  private:
    // The file `open` reads, shown once no transfer is under way and what is on screen may be
    // left; none when it was not read (told).
    void Open(const std::function<std::unique_ptr<OpenFile>()>& open);
    // The file the technician picks, read; none when cancelled or unreadable (told).
    std::unique_ptr<OpenFile> Pick();
    // The file at `path` read, as Pick reads the one picked.
    std::unique_ptr<OpenFile> Read(const QString& path);
    // Shows the file in place of whatever was shown; the controller's groups are switched off
    // (their state kept) when the controller was shown until now.
    void Show(std::unique_ptr<OpenFile> file);
    // Values the file holds that were refused, said once it is shown.
    void TellRefused();
    // Back to the controller's values, as they were when the file was opened; the file is
    // dropped without a question.
    void End();
    // The file left for a load of it as it stands on the disk: its path, empty when the
    // technician stayed with it.
    std::optional<QString> LeaveForLoad();
    // An apply's tasks taken into the file; each write's and read's end is told as a
    // controller's is, once the apply has returned.
    QueueResult Take(std::vector<Task> tasks);
    // The values as every part sees them while the file is shown.
    ValueSource::Setup Source();

    Setup setup_;
    QMainWindow& window_;
    QWidget& client_;
    Dialogs& dialogs_;
    std::unique_ptr<OpenFile> file_;
    std::vector<std::pair<QWidget*, bool>> controllerGroups_;
    QAction* saveAsAction_ = nullptr;
    QAction* closeAction_ = nullptr;
};

}  // namespace tvx::ui
