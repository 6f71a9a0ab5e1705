#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "link/task_list.h"
#include "ui/open_file.h"

class QMainWindow;
class QWidget;

namespace tvx::ui {

class Dialogs;

// The calibration file open on the pages in place of the controller's values: finding and
// reading it (its software family asked for when it does not say), its saves, the caption and
// connection panel that name it, its applies taken into it, and the controller's own groups
// (live readings, clock, history) switched off while it is shown.
class FileOnPages {
  public:
    struct Setup {
        QMainWindow& window;  // the caption and the dialogs' parent
        QWidget& client;      // holds the controller's groups
        Dialogs& dialogs;
        // The pages shown again after a save (the writer names each compartment's dielectric
        // constant by its sensor).
        std::function<void()> refreshPages;
        // The connection panel drawn again, naming the file or the link.
        std::function<void()> drawPanel;
        // The pages' title names the file (again after a save under another name).
        std::function<void(const QString& name)> showTitle;
        std::function<void(const QString&)> tell;  // the activity panel
        // The file took an apply's writes: the pages follow, as after a controller's transfer.
        std::function<void()> writesTaken;
    };
    explicit FileOnPages(Setup setup);

    // The file the technician picks, read; none when cancelled or unreadable (told).
    std::unique_ptr<OpenFile> Pick();
    // The file at `path` read, as Pick reads the one picked.
    std::unique_ptr<OpenFile> Read(const QString& path);
    // Shows the file in place of whatever was shown; the controller's groups are switched off
    // (their state kept) when the controller was shown until now.
    void Show(std::unique_ptr<OpenFile> file);
    // Values the file holds that were refused, said once it is shown.
    void TellRefused();
    // The file dropped; its caption and the controller's groups are the window's to put back.
    void Close();

    // The file open; none while the pages show the controller's values.
    OpenFile* File() const { return file_.get(); }

    bool Save();
    // "Save to file" of the values shown: the open file saved in place. False without a file.
    bool SaveOwn();
    // Save as: the name the technician gives; false when not saved.
    bool SaveAs();
    bool SaveAs(const QString& path);
    // Whether the unsaved changes may be left: asked, saved when the technician says so.
    bool MayLeaveUnsaved();
    // Caption and connection panel: which file is open, and whether it holds unsaved changes.
    void ShowState();
    // The controller's groups off while the file is shown, and back on as they were.
    void SwitchControllerGroups(bool on);
    // An apply's tasks taken into the file; the end is told as a controller's transfer's is,
    // after the apply has returned.
    QueueResult Take(std::vector<Task> tasks);

  private:
    QMainWindow& window_;
    QWidget& client_;
    Dialogs& dialogs_;
    std::function<void()> refreshPages_;
    std::function<void()> drawPanel_;
    std::function<void(const QString&)> showTitle_;
    std::function<void(const QString&)> tell_;
    std::function<void()> writesTaken_;
    std::unique_ptr<OpenFile> file_;
    std::vector<std::pair<QWidget*, bool>> controllerGroups_;
};

}  // namespace tvx::ui
