#pragma once

#include <QColor>
#include <cstdint>

#include "ui/binding/object_ref.h"

class QWidget;

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

// Both binding lists of the window, resolved once against its controls, and the filling of the
// bound controls from the catalogue. Every fill runs with the catalogue lock held by the caller
// and with each control's signals blocked, so that filling never looks like an edit.
class ControlBinder {
  public:
    // Resolves the edit and the live bindings among the children of `root`, in table order.
    // Throws BindingError naming every bound name without a control.
    explicit ControlBinder(const QWidget& root);

    const BindingList& EditBindings() const { return edit_; }
    const BindingList& LiveBindings() const { return live_; }

    // The page refresh of the edit bindings: each control from its element of the compartment
    // (enabled, colour, text, selection, product choices), its caption from the element's label;
    // a control without an element, or whose element the controller lacks, is disabled.
    void FillEditControls(ElementHead& head, std::uint8_t compartment) const;
    // The page refresh of the live bindings: captions and enabled states; the readings
    // themselves come from the live polling.
    void FillLiveControls(const ElementHead& head, std::uint8_t compartment) const;
    // Fills every bound drop-down list with its element's offered choices (compartment 1's for
    // compartment values) and selects the element's value.
    void RefreshChoiceLists(const ElementHead& head) const;

  private:
    BindingList edit_;
    BindingList live_;
};

// The background of a field that can be edited (the window colour) or cannot (button face).
void SetFieldColour(QWidget& field, bool editable);
// Red marks a field that differs from its element and waits to be applied; without the mark the
// field takes the window colour.
inline const QColor kPendingColour{255, 0, 0};
void SetPendingMark(QWidget& field, bool pending);
bool HasPendingMark(const QWidget& field);

}  // namespace tvx::ui
