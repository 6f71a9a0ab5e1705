/*
 * Turns calibration differences into the comparison dialog's rows. Each row holds the page tab
 * that shows the value, its label (or its key when it has none), the controller's text and the
 * file's text, with any refusal added after the file's side.
 */
#include "ui/comparison_rows.h"

#include <set>
#include <string_view>

#include "data/element_ids.h"
#include "edit/page_rules.h"
#include "ui/binding/binding_tables.h"
#include "ui/pages/page_layouts.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// The page that shows a value: its compartment's, or for a system value the product list page
// when one of that page's controls is bound to it.
QString PageOf(const CalibrationDifference& d) {
    // A compartment value's page is the compartment tab's name followed by the character built
    // from the compartment number.
    if (d.compartment != 0) return QString::fromLatin1(kCompartmentTab) + QChar(d.compartment);
    // Built once, on the first call: the identifiers bound to any control of the product list
    // groups, plus the product list itself; a system value outside this set goes to the system
    // data tab.
    static const std::set<std::uint8_t> productPage = [] {
        std::set<std::string_view> controls;
        for (const GroupLayout& g : ProductListGroups())
            for (const ControlLayout& c : g.controls) controls.insert(c.name);
        std::set<std::uint8_t> ids;
        for (const BindingRow& b : EditBindingTable())
            if (controls.contains(b.control)) ids.insert(b.identifier);
        ids.insert(id::kProductList);
        return ids;
    }();
    return QString::fromLatin1(productPage.contains(d.identifier) ? kProductListTab
                                                                  : kSystemDataTab);
}

}  // namespace

std::vector<ComparisonRow> RowsOf(const std::vector<CalibrationDifference>& differences) {
    std::vector<ComparisonRow> rows;
    // Table rows arrive with their cells split by tabs, and each tab becomes a visible separator
    // so a whole row reads as one cell.
    auto side = [](const std::string& text) {
        return FromWire(text).replace(QLatin1Char('\t'), QStringLiteral("  |  "));
    };
    for (const CalibrationDifference& d : differences) {
        QString file = side(d.fileText);
        if (!d.refusal.empty())
            file += QStringLiteral("  (not taken: %1)").arg(FromWire(d.refusal));
        rows.push_back(
            {PageOf(d), FromWire(d.label.empty() ? d.key : d.label), side(d.controllerText), file});
    }
    return rows;
}

}  // namespace tvx::ui
