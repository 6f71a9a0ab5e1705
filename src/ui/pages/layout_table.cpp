/*
 * Joins the groups of the System Data, product list and compartment pages into one list, and holds
 * the Cancel and Apply buttons that every page shares.
 */
#include "ui/pages/layout_table.h"

#include <vector>

#include "ui/pages/layout_helpers.h"
#include "ui/pages/page_layouts.h"

namespace tvx::ui {
namespace {

using namespace layout;

constexpr ControlLayout kCommon[] = {
    Button("PageCancel", 646, 472, 75, "Cancel", "Cancel"),
    Button("PageApply", 726, 472, 75, "Apply", "Apply"),
};

}  // namespace

std::span<const GroupLayout> PageGroups() {
    // Built once, on the first call; the vector is const, so the span returned on every later call
    // stays valid.
    static const std::vector<GroupLayout> groups = [] {
        std::vector<GroupLayout> all;
        for (auto page : {SystemDataGroups(), ProductListGroups(), CompartmentGroups()}) {
            all.insert(all.end(), page.begin(), page.end());
        }
        return all;
    }();
    return groups;
}

std::span<const ControlLayout> CommonControls() { return kCommon; }

}  // namespace tvx::ui
