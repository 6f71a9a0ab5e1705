// The safety net around every write wired to its parts: the write guard keeps the as-found copy
// before the first write, and a file reaches the controller only through the comparison step.
#include <QFileInfo>
#include <QTimer>

#include "settings/settings.h"
#include "ui/form1.h"
#include "ui/status/status_panels.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

bool TForm1::GuardWrite() {
    // A file open on the pages takes the writes: the controller is not written.
    return CurrentFile() != nullptr || guard_->Guard();
}

void TForm1::LoadFile(const QString& path, std::string bytes) {
    if (!compare_->ConfirmLoad(path, bytes)) return;
    const QString name = QFileInfo(path).fileName();
    const LoadScope scope =
        settings_.LoadChangedOnly() ? LoadScope::kChangedOnly : LoadScope::kWholeFile;
    if (!GuardWrite()) return;
    ClearForm();
    status_->SetActivity(guard_->SavedCopy().isEmpty()
                             ? QStringLiteral(" Loading %1 ").arg(name)
                             : QStringLiteral(" Loading %1 (as-found copy saved to %2) ")
                                   .arg(name, guard_->SavedCopy()));
    if (const auto told =
            load_->Begin(*thread_, clock_, path.toStdString(), std::move(bytes), scope)) {
        LoadEnded(*told);
        return;
    }
    loadLook_->start();
}

void TForm1::CompareClick() {
    if (!load_->Active()) compare_->Compare();
}

void TForm1::RestoreClick() {
    if (!load_->Active()) compare_->Restore();
}

}  // namespace tvx::ui
