#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace tvx {
class DataManagerThread;
class Settings;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
class WriteGuard;

// What stands between a file and the controller: the comparison of a file with the controller's
// values (on its own, or before a load, where the technician chooses whether and how to load),
// the read that makes those values current first, and the restore of an as-found copy through
// that same comparison.
class FileComparisonStep {
  public:
    struct Setup {
        QWidget& window;  // the dialogs' parent
        Dialogs& dialogs;
        Settings& settings;       // compare before load, and the way of loading last chosen
        const WriteGuard& guard;  // the as-found copies
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // A comparison names each compartment's dielectric constant by its sensor: the pages
        // are shown again.
        std::function<void()> refreshPages;
        std::function<void(const QString&)> tell;  // the activity panel
        // Loads a file: it comes back to ConfirmLoad first.
        std::function<void(const QString& path, std::string bytes)> load;
    };
    explicit FileComparisonStep(Setup setup);

    // What the menu's items call: the window's documented handlers.
    struct MenuHandlers {
        std::function<void()> compare;
        std::function<void()> restore;
    };
    // Adds "Compare with file..." and "Restore as-found..." to the Sondrelix Data menu.
    void BuildMenu(QMenu& data, const MenuHandlers& handlers);
    // Both are offered only while the pages show the controller's values.
    void EnableMenu(bool enabled);

    // Compare with file: the file the technician picks, compared with the controller.
    void Compare();
    // Restore as-found: the copy the technician picks, loaded through the comparison.
    void Restore();
    // Before a file is loaded: the comparison, unless the settings leave it out or nothing was
    // read to compare. True when the load goes on; false when the technician stopped it, it
    // cannot be compared, or it waits for the controller to be read (the bytes are kept then).
    bool ConfirmLoad(const QString& path, std::string& bytes);
    // After a transfer: the comparison that waited for the read, once the values are current.
    void ReadDone();
    // A read failed: the comparison waiting for it is not made on values the controller may
    // not hold. True when one was waiting.
    bool DropAwaited();

  private:
    // Unless the thread knows the values current (read since the link came back, nothing
    // written since), the controller is read first and the comparison, or the load it
    // precedes, waits for that read. False when the comparison can go on at once.
    bool ReadBeforeComparing(const QString& path, std::string& bytes, bool load);
    // The comparison of a file with the controller, shown at once: the values are current.
    void CompareNow(const QString& path, const std::string& bytes);

    QWidget& window_;
    Dialogs& dialogs_;
    Settings& settings_;
    const WriteGuard& guard_;
    std::function<DataManagerThread*()> controller_;
    std::function<void()> refreshPages_;
    std::function<void(const QString&)> tell_;
    std::function<void(const QString&, std::string)> load_;
    QAction* compareAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    // A comparison (or the load it precedes) waiting for the controller to be read.
    struct Awaited {
        QString path;
        std::string bytes;
        bool load = false;
    };
    std::optional<Awaited> awaited_;
};

}  // namespace tvx::ui
