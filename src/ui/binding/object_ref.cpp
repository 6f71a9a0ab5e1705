/*
 * Turns binding tables into widget pointers by object name and finds bindings in either direction.
 * Resolve looks up every name of the whole table before deciding, so one BindingError lists all
 * the names that are missing rather than the first. Lookups scan the rows in table order, so when
 * two rows share a control or identifier the earlier row wins.
 */
#include "ui/binding/object_ref.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace tvx::ui {
namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    // The message is the fixed prefix followed by each missing name after a space.
    std::string text = "bound names without a control:";
    for (const std::string& n : names) text += " " + n;
    return text;
}

template <typename T>
T* Child(const QWidget& root, const char* name, std::vector<std::string>& missing) {
    // A null name means the row has no such control, so it is not counted as missing.
    if (name == nullptr) return nullptr;
    // findChild searches all descendants and casts to T, so a widget of another kind under that
    // name is counted as missing.
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) missing.emplace_back(name);
    return found;
}

}  // namespace

BindingError::BindingError(std::vector<std::string> missing)
    : std::runtime_error(JoinNames(missing)), missing_(std::move(missing)) {}

std::optional<std::uint8_t> BindingList::FindIdentifier(const QWidget* control) const {
    for (const ObjectRef& r : refs_) {
        if (r.control == control) return r.identifier;
    }
    return std::nullopt;
}

QWidget* BindingList::FindControl(std::uint8_t identifier) const {
    for (const ObjectRef& r : refs_) {
        if (r.identifier == identifier) return r.control;
    }
    return nullptr;
}

BindingList BindingList::Resolve(const QWidget& root, std::span<const BindingRow> table) {
    BindingList list;
    std::vector<std::string> missing;
    for (const BindingRow& entry : table) {
        ObjectRef ref;
        ref.identifier = entry.identifier;
        ref.control = Child<QWidget>(root, entry.control, missing);
        ref.checkBox = Child<QCheckBox>(root, entry.checkBox, missing);
        ref.label = Child<QLabel>(root, entry.label, missing);
        list.Append(ref);
    }
    // Rows with missing names were appended too, but the throw discards the whole list.
    if (!missing.empty()) throw BindingError(std::move(missing));
    return list;
}

}  // namespace tvx::ui
