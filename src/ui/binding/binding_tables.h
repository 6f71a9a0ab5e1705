#pragma once

#include <cstdint>
#include <span>

// Which control shows which controller value, by the controls' object names.
namespace tvx::ui {

struct BindingRow {
    std::uint8_t identifier;
    const char* control;
    const char* checkBox;  // live readings only: the check box that switches its polling
    const char* label;     // the caption label that takes the element's label, or none
};

std::span<const BindingRow> EditBindingTable();
std::span<const BindingRow> LiveBindingTable();

}  // namespace tvx::ui
