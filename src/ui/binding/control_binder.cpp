/*
 * Fills the window's bound controls from the element catalogue and colours fields to show whether
 * they can be edited or wait to be applied. ControlBinder resolves the edit and the live binding
 * lists once, when it is built. Each fill walks a list in table order, finds the element again by
 * identifier and compartment, and sets the enabled state, caption, text or selection from it. The
 * palette helpers share one rule: a red Base colour is the pending mark, and HasPendingMark reads
 * only that colour back, so any field whose Base is set to that red counts as pending.
 */
#include "ui/binding/control_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <set>

#include "data/element_head.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "edit/page_rules.h"
#include "ui/pages/group_builder.h"

namespace tvx::ui {
namespace {

// Device text goes through Windows1252ToUtf8 first, because QString::fromStdString reads its bytes
// as UTF-8.
QString FromDevice(const std::string& text) {
    return QString::fromStdString(Windows1252ToUtf8(text));
}

// The text is trimmed before conversion, so a padded value can match the trimmed items that
// FillPresent puts into a product list.
QString TrimmedDisplayText(const Element& element) {
    return FromDevice(Trim(DisplayText(element)));
}

// The caption follows the element's label, and the field's accessible name the caption (a result
// label keeps the name of the value it shows).
void SetCaption(QLabel* label, const Element& element) {
    if (label == nullptr) return;
    const QString text = FromDevice(element.Label());
    // An unchanged caption returns early, so a refresh neither resizes the label nor renames its
    // field again.
    if (label->text() == text) return;
    label->setText(text);
    label->adjustSize();
    // Only a label with a buddy passes its caption on to a field's accessible name.
    if (QWidget* field = label->buddy()) NameByCaption(*field, text);
}

void SetEnabled(QWidget* control, QCheckBox* checkBox, bool enabled) {
    if (control != nullptr) control->setEnabled(enabled);
    if (checkBox != nullptr) checkBox->setEnabled(enabled);
}

// Selects the item equal to the text; a pick-only list without such an item shows none.
void SelectText(QComboBox& combo, const QString& text) {
    // findText gives -1 when no item matches, and index -1 clears the selection, so a value
    // outside the list shows blank instead of an earlier choice.
    combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly));
}

void FillItems(QComboBox& combo, const TFlagStringList* choices, bool trimmed) {
    // Clearing first keeps a refill from adding items twice; a null list leaves the combo empty,
    // and skipping choices that are not offered means item indices need not match positions in the
    // choice list.
    combo.clear();
    if (choices == nullptr) return;
    for (const Choice& c : choices->Choices()) {
        if (c.offered) combo.addItem(FromDevice(trimmed ? Trim(c.text) : c.text));
    }
}

// Called only for elements the controller has. The element of a product list takes the new choice
// list only after FillItems has read it, because the move leaves `products` empty.
void FillPresent(const ElementHead& head, Element& element, std::uint8_t compartment,
                 const ObjectRef& ref) {
    QWidget* control = ref.control;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const bool editable = UnitsAllowEdit(head, &element);
        edit->setEnabled(editable);
        SetFieldColour(*edit, editable);
        edit->setText(TrimmedDisplayText(element));
        // A value longer than its field shows its beginning, where a technician starts reading.
        edit->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (auto products = ProductChoices(head, &element, compartment)) {
            FillItems(*combo, products.get(), true);
            element.ReplaceChoiceList(std::move(products));
        }
        // The selection is made after any refill, so it is matched against the new items.
        SelectText(*combo, TrimmedDisplayText(element));
        SetFieldColour(*combo, true);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(TrimmedDisplayText(element));
    }
    // The check box is enabled here even when the control is a plain label.
    if (ref.checkBox != nullptr) ref.checkBox->setEnabled(true);
}

}  // namespace

void SetFieldColour(QWidget& field, bool editable) {
    QPalette palette = field.palette();
    // Both colours come from the style's standard palette, so an earlier pending mark is
    // overwritten whatever the field's own palette holds.
    const QPalette standard = field.style()->standardPalette();
    palette.setColor(QPalette::Base,
                     editable ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    // Resetting Button also takes away the red that SetPendingMark puts on a combo's face.
    palette.setColor(QPalette::Button, standard.color(QPalette::Button));
    field.setPalette(palette);
}

void SetPendingMark(QWidget& field, bool pending) {
    // Clearing the mark gives the editable colouring, not the read-only one.
    if (!pending) {
        SetFieldColour(field, true);
        return;
    }
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, kPendingColour);
    // A pick-only list shows its selection on its button face.
    if (qobject_cast<QComboBox*>(&field) != nullptr)
        palette.setColor(QPalette::Button, kPendingColour);
    field.setPalette(palette);
}

bool HasPendingMark(const QWidget& field) {
    // Only Base is compared, so the red on a combo's button face plays no part in the test.
    return field.palette().color(QPalette::Base) == kPendingColour;
}

ControlBinder::ControlBinder(const QWidget& root)
    : edit_(BindingList::Resolve(root, EditBindingTable())),
      live_(BindingList::Resolve(root, LiveBindingTable())) {}

void ControlBinder::FillEditControls(ElementHead& head, std::uint8_t compartment) const {
    for (const ObjectRef& ref : edit_.Items()) {
        // Signals stay blocked for the whole iteration, so setText and setCurrentIndex during the
        // fill never reach the edit handlers.
        const QSignalBlocker block(ref.control);
        Element* element = head.Find(ref.identifier, compartment);
        if (element == nullptr) {
            SetEnabled(ref.control, ref.checkBox, false);
            // Only line edits and combos take the read-only colour; labels keep theirs.
            if (qobject_cast<QLineEdit*>(ref.control) || qobject_cast<QComboBox*>(ref.control)) {
                SetFieldColour(*ref.control, false);
            }
            continue;
        }
        SetEnabled(ref.control, ref.checkBox, true);
        // The caption is set before the presence test, so a value the controller lacks still shows
        // its label while its control is disabled.
        SetCaption(ref.label, *element);
        if (element->Present()) {
            FillPresent(head, *element, compartment, ref);
        } else {
            SetEnabled(ref.control, ref.checkBox, false);
        }
    }
}

void ControlBinder::FillLiveControls(const ElementHead& head, std::uint8_t compartment) const {
    // Holds the check boxes already named in this fill, so a box shared by several readings is
    // named once, by the first binding in table order with a label.
    std::set<const QCheckBox*> named;
    for (const ObjectRef& ref : live_.Items()) {
        const Element* element = head.Find(ref.identifier, compartment);
        if (element == nullptr) continue;
        SetCaption(ref.label, *element);
        // A check box without a caption of its own is named by the first reading it polls.
        if (ref.checkBox != nullptr && ref.label != nullptr && named.insert(ref.checkBox).second &&
            !ref.checkBox->property(kCaptionedProperty).toBool()) {
            ref.checkBox->setAccessibleName(AccessibleNameOf(ref.label->text()));
        }
        // Live controls have no signal blocker here: only captions, names and enabled states
        // change, never values.
        SetEnabled(ref.control, ref.checkBox, element->Present());
    }
}

void ControlBinder::RefreshChoiceLists(const ElementHead& head) const {
    for (const ObjectRef& ref : edit_.Items()) {
        auto* combo = qobject_cast<QComboBox*>(ref.control);
        if (combo == nullptr) continue;
        // Compartment 0 is tried first, then the element under the character code '1', so a
        // compartment value takes compartment 1's choices.
        const Element* element = head.Find(ref.identifier, 0);
        if (element == nullptr) element = head.Find(ref.identifier, '1');
        if (element == nullptr) continue;
        const QSignalBlocker block(combo);
        // Unlike FillPresent, the choices are added untrimmed.
        FillItems(*combo, element->Choices(), false);
        // A list with no offered choices is disabled.
        combo->setEnabled(combo->count() > 0);
        SelectText(*combo, TrimmedDisplayText(*element));
    }
}

}  // namespace tvx::ui
