#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/binding/binding_tables.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace tvx::ui {

// One control tied to a controller value. The binding names the element only by identifier: the
// element is found again on every use with the page's compartment code, so one set of controls
// serves all nine compartments and no value is ever copied into the binding.
struct ObjectRef {
    std::uint8_t identifier = 0;
    QWidget* control = nullptr;
    QCheckBox* checkBox = nullptr;  // may be none
    QLabel* label = nullptr;        // may be none
};

// A binding table whose names do not all name a control of the window: a fault of the program,
// reported at start-up rather than as a control that silently never fills.
class BindingError : public std::runtime_error {
  public:
    explicit BindingError(std::vector<std::string> missing);
    const std::vector<std::string>& Missing() const { return missing_; }

  private:
    std::vector<std::string> missing_;
};

// The bindings of one list, in table order.
class BindingList {
  public:
    void Append(const ObjectRef& ref) { refs_.push_back(ref); }
    const std::vector<ObjectRef>& Items() const { return refs_; }

    // The identifier of the first binding whose control is `control`.
    std::optional<std::uint8_t> FindIdentifier(const QWidget* control) const;
    // The control of the first binding with the identifier, or null.
    QWidget* FindControl(std::uint8_t identifier) const;

    // Resolves every name of the table among the children of `root`. Throws BindingError naming
    // each name that has no control of the expected kind.
    static BindingList Resolve(const QWidget& root, std::span<const BindingRow> table);

  private:
    std::vector<ObjectRef> refs_;
};

}  // namespace tvx::ui
