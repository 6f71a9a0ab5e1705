// Applying a page: its changed fields set into their elements and written to the controller,
// and Cancel.

#include "ui/editing/page_editing.h"
#include "ui/form1.h"

namespace tvx::ui {

void TForm1::PageApplyClick() { ApplyPageChanges(false); }

void TForm1::PageCancelClick() { RefreshPages(); }

bool TForm1::ApplyPageChanges(bool askFirst) { return editing_->Apply(askFirst); }

}  // namespace tvx::ui
