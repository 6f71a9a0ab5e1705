// Applying a page: its changed fields set into their elements and written to the controller,
// Cancel, and what a write's end means for the values it carried.

#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"

namespace tvx::ui {

void TForm1::PageApplyClick() { ApplyPageChanges(false); }

void TForm1::PageCancelClick() { RefreshPages(); }

bool TForm1::ApplyPageChanges(bool askFirst) { return editing_->Apply(askFirst); }

void TForm1::TellNotQueued(const QueueResult& result, const QString& whenOffline,
                           const QString& whenFull) {
    dialogs_.Warning(this, result.refusal == QueueRefusal::kOffline ? whenOffline : whenFull);
}

}  // namespace tvx::ui
