#pragma once

#include <span>

#include "ui/pages/layout_table.h"

// The groups of each page, one table per page.
namespace tvx::ui {

std::span<const GroupLayout> SystemDataGroups();
std::span<const GroupLayout> ProductListGroups();
std::span<const GroupLayout> CompartmentGroups();

}  // namespace tvx::ui
