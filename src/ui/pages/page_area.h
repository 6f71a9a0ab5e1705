#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "edit/page_rules.h"
#include "ui/binding/control_binder.h"
#include "ui/pages/layout_table.h"

class QLabel;
class QTableView;
class QTextEdit;
class QWidget;

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

class ArrayTableModel;
class TabControl;

// Runs the function with the catalogue locked; does nothing while there is no catalogue.
using CatalogueAccess = std::function<void(const std::function<void(ElementHead&)>&)>;

// Everything inside the main window's client area below its menu: the tab set `TabControl1`
// with the groups of every page, the Cancel and Apply buttons, the two grids, and the pictures
// `DataImg`, `LittleLogo`, `SideImg` with the hidden `RichEdit1`.
//
// How the window uses it: `TForm1` creates it on its client area and calls `BuildBindings()` in
// its creation handler (then `ClearForm`, which hides `TabControl1()` and the pictures). On
// `MSG_CHOICES_CHANGED` it calls `RefreshChoices`; when a transfer is done `RebuildTabs` (while
// the pages are hidden), `TabChange` and `RefreshPage`; on OnChange of `TabControl1()` (and the
// wetleg check box) `TabChange`, after which it hands the returned compartment code to the
// worker thread and queues the page's live poll lists. Every call that takes the catalogue is
// made with the catalogue lock held, and none keeps an element's value: the controls show what
// the catalogue held at the last refresh. The window clears the activity panel with a rebuild.
class PageArea {
  public:
    // Builds the page area on the client area (811 x 546). `catalogue` gives the grid refill of
    // the compartment tables' tab control its catalogue.
    PageArea(QWidget& client, CatalogueAccess catalogue);
    ~PageArea();
    PageArea(const PageArea&) = delete;
    PageArea& operator=(const PageArea&) = delete;

    TabControl* TabControl1() const { return tabControl1_; }
    QLabel* DataImg() const { return dataImg_; }
    QLabel* LittleLogo() const { return littleLogo_; }
    QLabel* SideImg() const { return sideImg_; }
    QTextEdit* RichEdit1() const { return richEdit1_; }

    // Window set-up: both binding lists (throws BindingError when a bound name has no control),
    // L4 and L5 disabled, `RichEdit1` hidden, the tab order arranged, compartment code 0.
    void BuildBindings();
    // The bindings, for the editors: which control shows which element.
    const ControlBinder& Binder() const { return *binder_; }

    // Tab rebuild (`BuildPageTabs`): every tab but "System Data" removed, then the product list
    // page and the compartment pages the catalogue calls for. The selection is what the tab bar
    // keeps (System Data when the selected tab went).
    void RebuildTabs(const ElementHead& head);
    // Tab change (`TabControl1Change`) for the selected tab: sets the current compartment code,
    // gates the product list page's groups by the software version (with the controller in
    // communication mode), refreshes the page and shows its groups. Returns the page, or none
    // when the selected tab names no page (nothing changes then). The live poll lists of the
    // page are the caller's to queue, with the returned compartment code.
    std::optional<PageChoice> TabChange(ElementHead& head, bool modeEntered);
    // Page refresh (`RefreshPage`): bound controls, grids, sensor generation and dielectric
    // choices for the current compartment.
    void RefreshPage(ElementHead& head);
    // Grid refill (`RefreshGrids`): the compartment table chosen on `TabControl2` and the
    // product list.
    void RefreshGrids(const ElementHead& head);
    // Choice-list refresh (`RefreshChoiceLists`), after the catalogue's activation.
    void RefreshChoices(const ElementHead& head);

    // Version gating of the product list page's groups (`GateGroupsByVersion`).
    void GateGroupsByVersion(ElementHead& head, std::string_view versionText);
    // What the gating left the groups at, and those states shown again. A file shown in place
    // of the controller is gated by its own software; the controller's page may not be gated
    // again when the file is left (not while the link is down), so its states are put back.
    const GroupGates& Gates() const { return gates_; }
    void ShowGates(const GroupGates& gates);
    // Shows the groups of one page and hides the others.
    void ShowGroupsOf(PageKind page);

    // The index of the tab whose page is on screen (0 before any page was shown).
    int ShownTabIndex() const;
    // The compartment code of the page on screen: '1'..'9', or 0 for the other pages.
    std::uint8_t CurrentCompartment() const { return currentCompartment_; }

    ArrayTableModel& ArrayModel() const { return *arrayModel_; }
    ArrayTableModel& ProductModel() const { return *productModel_; }
    QTableView& ArrayGrid() const { return *array_; }
    QTableView& ProductGrid() const { return *tvxArray_; }
    // Called after every fill of a grid from the catalogue, with the grid's model.
    void SetGridFilled(std::function<void(ArrayTableModel&)> filled) {
        gridFilled_ = std::move(filled);
    }
    // The last step of every grid refill (the history memo's fill).
    void SetGridsRefilled(std::function<void(const ElementHead&)> refilled) {
        gridsRefilled_ = std::move(refilled);
    }

  private:
    QWidget& Named(const char* name) const;
    void FitArrayColumns();
    void FitProductColumns();
    // Enables or disables a group and its direct children.
    static void SetGroupEnabled(QWidget& group, bool enabled);

    QWidget& client_;
    CatalogueAccess catalogue_;
    TabControl* tabControl1_ = nullptr;
    TabControl* tabControl2_ = nullptr;
    QLabel* dataImg_ = nullptr;
    QLabel* littleLogo_ = nullptr;
    QLabel* sideImg_ = nullptr;
    QTextEdit* richEdit1_ = nullptr;
    QTableView* array_ = nullptr;
    QTableView* tvxArray_ = nullptr;
    ArrayTableModel* arrayModel_ = nullptr;
    ArrayTableModel* productModel_ = nullptr;
    std::unique_ptr<ControlBinder> binder_;
    std::function<void(ArrayTableModel&)> gridFilled_;
    std::function<void(const ElementHead&)> gridsRefilled_;
    std::uint8_t currentCompartment_ = 0;
    // The table and compartment the level-volume / thermal drift grid shows.
    std::pair<std::uint8_t, std::uint8_t> arrayShown_{0, 0};
    PageChoice shownPage_{PageKind::SystemData, 0};
    GroupGates gates_;
};

}  // namespace tvx::ui
