#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "file/calibration_document.h"
#include "link/task_list.h"

namespace tvx::ui {

// A calibration file open in the window in place of the controller: its document, where it
// lives, and whether it holds changes not yet saved.
//
// The pages' apply builds the same tasks for a file as for the controller and hands them here
// instead of to the worker thread. By then the apply has set the new values into the file's
// elements; what is left is what the controller itself would do with those tasks: a table holds
// the rows written to it, a clear command empties the table, a sort command sorts it. Reads have
// nothing to fetch: the file's values are the ones shown.
class OpenFile {
  public:
    OpenFile(QString path, std::unique_ptr<CalibrationDocument> document);

    ElementHead& Head() { return document_->Head(); }
    const CalibrationDocument& Document() const { return *document_; }
    const QString& Path() const { return path_; }
    // The file's name without its folder.
    QString Name() const;
    bool Modified() const { return modified_; }

    void Take(const std::vector<Task>& tasks);
    // Writes the file where it was opened, the old one kept as its .BAK; afterwards it holds
    // no unsaved change.
    SaveOutcome Save();
    // Writes the file under another name (its .BAK kept if one is replaced); saved, the open file
    // is that one. Failed, it stays the one it was.
    SaveOutcome SaveAs(const QString& path);

  private:
    QString path_;
    std::unique_ptr<CalibrationDocument> document_;
    bool modified_ = false;
};

}  // namespace tvx::ui
