#pragma once

#include <span>

#include "ui/pages/layout_spec.h"

// The groups of each page, one table per page.
namespace tvx::ui {

std::span<const GroupSpec> SystemDataGroups();
std::span<const GroupSpec> ProductListGroups();
std::span<const GroupSpec> CompartmentGroups();

}  // namespace tvx::ui
