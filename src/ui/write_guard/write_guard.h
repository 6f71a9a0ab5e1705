#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "file/as_found_store.h"

class QWidget;

namespace tvx {
class DataManagerThread;
}

namespace tvx::ui {

class Dialogs;

// The as-found copy: the controller's values as read since it was found, kept until the first
// write and saved to the user's data location before that write goes out.
class WriteGuard {
  public:
    struct Setup {
        QWidget& window;  // the questions' parent
        Dialogs& dialogs;
        // The user's data location: the copies are kept in its "backups" folder.
        QString dataFolder;
        // The worker thread; none once the window has closed.
        std::function<DataManagerThread*()> controller;
        // Tells in the activity panel what became of the copy.
        std::function<void(const QString&)> tell;
        // The vehicle record, asked before the copy: false when the write must not happen
        // without it.
        std::function<bool()> mayRecord;
        // The copy was saved at the path given: the vehicle record keeps it with the visit.
        std::function<void(const std::filesystem::path&)> copySaved;
    };
    explicit WriteGuard(Setup setup);

    // Another controller, or the same after a restart: its copy is kept afresh.
    void Forget();
    // After a full read: the values read are the copy until the first write.
    void Keep();
    // Before every write: the first since the controller was found saves the copy. False when
    // the write must not happen: the copy (or the vehicle record) could not be saved, or the
    // controller was never read, and the technician chose not to go on without it.
    bool Guard();
    // Where the last Guard saved the copy; empty when it did not.
    const QString& SavedCopy() const { return savedCopy_; }
    // A copy of values read is held (written or still to be).
    bool HasCopy() const { return asFound_.has_value(); }
    // Said after values are cleared or replaced: whether the as-found copy still holds them.
    QString CopyHoldsThem() const {
        return HasCopy() ? QStringLiteral(" The as-found copy holds them.")
                         : QStringLiteral(" No as-found copy holds them.");
    }
    const AsFoundStore& Store() const { return store_; }

  private:
    QWidget& window_;
    Dialogs& dialogs_;
    AsFoundStore store_;
    std::function<DataManagerThread*()> controller_;
    std::function<void(const QString&)> tell_;
    std::function<bool()> mayRecord_;
    std::function<void(const std::filesystem::path&)> copySaved_;
    // The values as read since the controller was found, before anything was written to it.
    std::optional<AsFoundCopy> asFound_;
    bool settled_ = false;  // saved, or the technician went on without it
    QString savedCopy_;
};

}  // namespace tvx::ui
