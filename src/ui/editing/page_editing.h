#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "edit/page_edits.h"
#include "link/write_receipt.h"
#include "ui/editing/unconfirmed_values.h"

class QWidget;

namespace tvx::ui {

class Dialogs;
class PageArea;
class ValueSource;

// Editing the pages' bound fields: the exit check of a field that is left, the red mark of a
// field that waits to be applied, Apply (the changed fields set into their elements and
// written), and what a write's end means for the values it carried.
class PageEditing {
  public:
    struct Setup {
        QWidget& window;  // the questions' parent
        PageArea& pages;
        Dialogs& dialogs;
        ValueSource& values;
        // The write guard: false when nothing may be written now.
        std::function<bool()> guardWrite;
        // After a change of the number of compartments the pages are hidden until the full read
        // queued behind the write has ended.
        std::function<void()> hidePages;
    };
    explicit PageEditing(Setup setup);

    // The exit check of a bound field that is left (also on Enter, and on a list's change).
    void CheckExit(QWidget& field);
    // Sets the elements from the page's changed fields and queues their write (and the full
    // read after a change of the number of compartments). Returns true when the page must stay
    // on screen: its writes were queued, or a value could not be taken and is still there.
    bool Apply(bool askFirst);
    // A field of the page on screen differs from its element.
    bool HasChanges() const;

    // Another writer's values set into elements (the clock's), held until its write ends.
    void WriteQueued(std::vector<ElementValue> before,
                     std::vector<std::shared_ptr<const WriteReceipt>> receipts);
    // A write or read ended: the values of the writes that ended well are confirmed.
    void ConfirmWrites();
    // A write failed: the values of the records the controller did not take are put back and
    // their fields marked, so the page shows them as changes.
    void PutBackUnwritten();
    // After a change of the number of compartments the pages stay hidden until the full read
    // queued behind the write has ended; true while that read is still to come.
    bool AwaitingReread();
    // The full read awaited is not coming (the values it was for were left).
    void ForgetReread() { rereadOutcomes_ = 0; }

  private:
    std::vector<FieldState> PageFields() const;
    // Red on every field that differs from its element, and on no other, after a write failed:
    // what the controller took is no change any more.
    void MarkUnwrittenFields();

    QWidget& window_;
    PageArea& pages_;
    Dialogs& dialogs_;
    ValueSource& values_;
    std::function<bool()> guardWrite_;
    std::function<void()> hidePages_;
    // Values set into elements for writes not yet ended, as they were before.
    UnconfirmedValues unconfirmed_;
    int rereadOutcomes_ = 0;  // outcomes still to come of a write and its full read
    bool checkingExit_ = false;
};

}  // namespace tvx::ui
