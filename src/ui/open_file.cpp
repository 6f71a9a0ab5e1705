/*
 * Applies tasks built for a controller to a calibration file's elements and tracks whether the
 * file has unsaved changes. Write tasks always mark it modified, while table commands mark it only
 * when TakeTableCommand reports a change. Other task kinds are ignored, and a successful save
 * clears the flag.
 */
#include "ui/open_file.h"

#include <QFileInfo>
#include <filesystem>

#include "file/document_tables.h"
#include "file/file_name.h"
#include "link/write_receipt.h"

namespace tvx::ui {

OpenFile::OpenFile(QString path, std::unique_ptr<CalibrationDocument> document)
    : path_(std::move(path)), document_(std::move(document)) {}

QString OpenFile::Name() const { return QFileInfo(path_).fileName(); }

void OpenFile::Take(const std::vector<Task>& tasks) {
    ElementHead& head = Head();
    for (const Task& task : tasks) {
        // A task with no elements changes nothing in the file.
        if (!task.HasElements()) continue;
        if (task.kind == TaskKind::kWrite || task.kind == TaskKind::kWriteAndReread) {
            modified_ = true;
            for (const Element* e : task.elements->Items()) TakeWrittenRow(head, *e);
            // The file holds every record the moment it is set.
            if (task.receipt) task.receipt->AcknowledgeAll();
        } else if (task.kind == TaskKind::kCommandList) {
            for (const Element* e : task.elements->Items()) {
                // A command that leaves the table as it was does not mark the file modified.
                if (TakeTableCommand(head, *e)) modified_ = true;
            }
        }
    }
}

SaveOutcome OpenFile::Save() { return SaveAs(path_); }

SaveOutcome OpenFile::SaveAs(const QString& path) {
    SaveOutcome saved = document_->Save(PathFromUtf8(path.toStdString()));
    // On failure, the path and the modified flag are kept, so the open file stays the one it was.
    if (!saved.ok) return saved;
    path_ = path;
    modified_ = false;
    return saved;
}

}  // namespace tvx::ui
