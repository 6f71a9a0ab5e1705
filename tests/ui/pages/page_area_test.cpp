/*
 * Tests the page area that PageAreaTest builds over an activated catalogue. It covers the
 * control–element binding lists, the tab rebuild from the compartment count and version, and which
 * groups each page shows. It also covers how fields are filled, enabled and greyed from their
 * elements, and how the version and three list answers gate groups. Each test first changes
 * elements of head_. It then calls ShowPage, RefreshChoices, RebuildTabs or RefreshGrids before it
 * reads the widgets.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <map>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "page_fixture.h"
#include "ui/arrays/array_table_model.h"
#include "ui/binding/object_ref.h"
#include "ui/pages/layout_table.h"

namespace tvx::test {
namespace {

// Collects the texts of every item in list order, so a comparison also checks the order.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Counts a field as greyed when its Base colour equals the style's standard Button colour. This
// checks the palette on its own, apart from isEnabled.
bool Greyed(const QWidget* field) {
    return field->palette().color(QPalette::Base) ==
           field->style()->standardPalette().color(QPalette::Button);
}

// Captions of TabControl1's tabs, in the order the bar shows them.
std::vector<QString> Tabs(const ui::PageArea& pages) {
    std::vector<QString> tabs;
    QTabBar* bar = pages.TabControl1()->TabBar();
    for (int i = 0; i < bar->count(); ++i) tabs.push_back(bar->tabText(i));
    return tabs;
}

using PageArea = PageAreaTest;

// Exact sizes of 66 edit and 21 live bindings, together with the checks on the first and last
// items, pin both ends of each table.
TEST_F(PageArea, BindingListsResolveInTheirDocumentedOrder) {
    const auto& edit = pages_->Binder().EditBindings().Items();
    const auto& live = pages_->Binder().LiveBindings().Items();
    ASSERT_EQ(edit.size(), 66u);
    ASSERT_EQ(live.size(), 21u);
    EXPECT_EQ(edit.front().control, Get("CompanyEdit"));
    EXPECT_EQ(edit.front().label, Get("CompanyNameLabel"));
    EXPECT_EQ(edit.back().control, Get("GainEdit_e"));
    // A live binding may carry a check box and no caption label, as the second one does.
    EXPECT_EQ(live[1].checkBox, Get("LevelCheckBox"));
    EXPECT_EQ(live[1].label, nullptr);
    EXPECT_EQ(live.back().control, Get("CompensatedLevel"));
    // Lookups both ways, the earliest binding first.
    EXPECT_EQ(pages_->Binder().EditBindings().FindControl(21), Get("DielectricConstantCombo"));
    // FindIdentifier maps a control back to its identifier. For a control with no binding, such as
    // PageApply, it gives an empty result.
    EXPECT_EQ(pages_->Binder().EditBindings().FindIdentifier(Get("SelProd9ComboBox")), 85);
    EXPECT_FALSE(pages_->Binder().EditBindings().FindIdentifier(Get("PageApply")));
}

// Both controls are deleted before either list is built. Each resulting error names only the
// control its own list binds.
TEST_F(PageArea, ABoundNameWithoutItsControlStopsTheStart) {
    delete Get("GainEdit_e");
    delete Get("ProdTemp546CheckBox");
    try {
        // Construction must throw BindingError. Reaching FAIL means the binder accepted a missing
        // control.
        ui::ControlBinder binder(*pages_->TabControl1());
        FAIL() << "bindings built without their controls";
    } catch (const ui::BindingError& e) {
        EXPECT_EQ(e.Missing(), (std::vector<std::string>{"GainEdit_e"}));
    }
    try {
        ui::BindingList::Resolve(*pages_->TabControl1(), ui::LiveBindingTable());
        FAIL() << "live bindings built without their check box";
    } catch (const ui::BindingError& e) {
        EXPECT_EQ(e.Missing(), (std::vector<std::string>{"ProdTemp546CheckBox"}));
    }
}

// Three compartments with version "02.05.00" leave no K.O.R.T. tab. The exact vector comparison
// shows that tabs from the earlier build are removed, not kept.
TEST_F(PageArea, TabRebuildFollowsTheCatalogueAndRemovesOldTabs) {
    EXPECT_EQ(Tabs(*pages_).size(), 11u);  // System Data, K.O.R.T., nine compartments
    StoreText(*head_->Find(id::kNumberOfCompartments, 0), "3");
    StoreText(*head_->Find(id::kSoftwareVersion, 0), "02.05.00");
    pages_->RebuildTabs(*head_);
    EXPECT_EQ(Tabs(*pages_), (std::vector<QString>{"System Data", "Compartment 1", "Compartment 2",
                                                   "Compartment 3"}));
}

// For each kind of page, every group in PageGroups must be visible exactly when its page matches
// the one shown. Cancel and Apply show on every page.
TEST_F(PageArea, EachPageShowsExactlyItsGroups) {
    const std::map<QString, PageKind> pages{{"System Data", PageKind::SystemData},
                                            {"K.O.R.T.", PageKind::ProductList},
                                            {"Compartment 7", PageKind::Compartment}};
    for (const auto& [caption, kind] : pages) {
        ShowPage(caption);
        for (const ui::GroupLayout& g : ui::PageGroups()) {
            EXPECT_EQ(!Get(g.name)->isHidden(), g.page == kind)
                << g.name << " on " << caption.toStdString();
        }
        EXPECT_FALSE(Get("PageCancel")->isHidden());
        EXPECT_FALSE(Get("PageApply")->isHidden());
        // CurrentCompartment gives the compartment's character ('7') on a compartment page and 0
        // on the others.
        EXPECT_EQ(pages_->CurrentCompartment(), kind == PageKind::Compartment ? '7' : 0);
    }
}

TEST_F(PageArea, SystemPageFillsFieldsAndDisablesCompartmentValues) {
    ShowPage("System Data");
    const Element& company = *head_->Find(id::kCompanyName, 0);
    EXPECT_EQ(Get<QLineEdit>("CompanyEdit")->text().toStdString(), Trim(DisplayText(company)));
    // With the cursor at 0, the edit shows the start of the company text.
    EXPECT_EQ(Get<QLineEdit>("CompanyEdit")->cursorPosition(), 0);
    EXPECT_TRUE(Get("CompanyEdit")->isEnabled());
    EXPECT_FALSE(Greyed(Get("CompanyEdit")));
    EXPECT_EQ(Get<QComboBox>("UnitsCombo")->currentText(), "Litres [L]");
    // The printer acknowledgement list shows the same text as its element's display text.
    EXPECT_EQ(Get<QComboBox>("PrinterAckCombo")->currentText().toStdString(),
              DisplayText(*head_->Find(15, 0)));
    // The fourth printer row shows its element's label, not the design's repeated caption.
    EXPECT_EQ(Get<QLabel>("PrinterCopiesLabel")->text(), "Number of Copies");
    // The firmware label shows the fixture's default activated version.
    EXPECT_EQ(Get<QLabel>("FirmwareResult")->text(), "13.01.02");
    // Compartment values have no element on this page.
    EXPECT_FALSE(Get("CompartmentHeightEdit")->isEnabled());
    EXPECT_TRUE(Greyed(Get("CompartmentHeightEdit")));
    EXPECT_FALSE(Get("ThresholdCombo")->isEnabled());
    EXPECT_TRUE(Greyed(Get("ThresholdCombo")));
}

// Each compartment page must read from its own compartment's elements, not those of another page.
TEST_F(PageArea, CompartmentPageFillsFromItsOwnCompartment) {
    for (const char* page : {"Compartment 2", "Compartment 5"}) {
        ShowPage(page);
        // "Compartment " is twelve characters long, so index 12 is the digit that is also the
        // compartment's identifier, such as '2'.
        const std::uint8_t c = static_cast<std::uint8_t>(page[12]);
        const Element& height = *head_->Find(id::kCompartmentHeight, c);
        EXPECT_EQ(Get<QLineEdit>("CompartmentHeightEdit")->text().toStdString(),
                  Trim(DisplayText(height)));
        EXPECT_EQ(Get<QLabel>("SerialNumber")->text().toStdString(),
                  Trim(DisplayText(*head_->Find(id::kSerialNumber, c))));
        EXPECT_TRUE(Get("L2Edit")->isEnabled());
        // L4, L5 and S/L max are shown but never edited.
        EXPECT_FALSE(Get("L4Edit")->isEnabled());
        EXPECT_FALSE(Get("SLMaxEdit")->isEnabled());
        // SLMaxEdit is disabled but still filled with its value.
        EXPECT_FALSE(Get<QLineEdit>("SLMaxEdit")->text().isEmpty());
        // System values have no element on a compartment page.
        EXPECT_FALSE(Get("CompanyEdit")->isEnabled());
    }
}

// A flag cleared with SetPresent takes effect at the next ShowPage.
TEST_F(PageArea, ElementsTheControllerLacksAreDisabled) {
    // Family 13 carries products for compartments 1 to 8 only.
    ShowPage("K.O.R.T.");
    EXPECT_TRUE(Get("SelProd8ComboBox")->isEnabled());
    EXPECT_FALSE(Get("SelProd9ComboBox")->isEnabled());
    head_->SetPresent(id::kSerialNumber, false);
    ShowPage("Compartment 1");
    EXPECT_FALSE(Get("SerialNumber")->isEnabled());
    // The live readings follow their present flags, with their check boxes.
    EXPECT_TRUE(Get("RawResult")->isEnabled());
    EXPECT_TRUE(Get("RawCheckBox")->isEnabled());
    // One check box serves two readings: it goes only when both do.
    head_->SetPresent(32, false);
    ShowPage("Compartment 2");
    EXPECT_FALSE(Get("RawResult")->isEnabled());
    EXPECT_TRUE(Get("RawCheckBox")->isEnabled());
    head_->SetPresent(33, false);
    ShowPage("Compartment 2");
    EXPECT_FALSE(Get("RawCheckBox")->isEnabled());
}

// Counts change signals while the page fills from a stored element. The text must update while the
// count stays at zero.
TEST_F(PageArea, FillingAFieldIsNoEdit) {
    int changes = 0;
    QObject::connect(Get<QLineEdit>("CompanyEdit"), &QLineEdit::textChanged, [&] { ++changes; });
    QObject::connect(Get<QComboBox>("UnitsCombo"), &QComboBox::currentIndexChanged,
                     [&] { ++changes; });
    StoreText(*head_->Find(id::kCompanyName, 0), "OTHER NAME");
    ShowPage("System Data");
    EXPECT_EQ(Get<QLineEdit>("CompanyEdit")->text(), "OTHER NAME");
    EXPECT_EQ(changes, 0);
}

// Units "L" make only the litres offset editable and "M" only the millimetre one. In each case the
// greyed look follows the enabled state.
TEST_F(PageArea, UnitsDecideWhichOffsetIsEditable) {
    struct Case {
        const char* units;
        bool millimetres, litres;
    };
    for (const Case& c : {Case{"L", false, true}, Case{"M", true, false}}) {
        StoreText(*head_->Find(id::kUnits, 0), c.units);
        ShowPage("Compartment 3");
        EXPECT_EQ(Get("OffsetmmEdit")->isEnabled(), c.millimetres) << c.units;
        EXPECT_EQ(Greyed(Get("OffsetmmEdit")), !c.millimetres) << c.units;
        EXPECT_EQ(Get("OffsetLEdit")->isEnabled(), c.litres) << c.units;
        EXPECT_EQ(Greyed(Get("OffsetLEdit")), !c.litres) << c.units;
    }
}

// Serials starting with A or 9, and an empty serial, count as the old generation. D and Q count as
// the new one. The old generation shows Recoveries and five dielectric choices in another order.
TEST_F(PageArea, SensorGenerationSwitchesDielectricChoicesAndDigitalData) {
    struct Case {
        const char* serial;
        bool old;
    };
    for (const Case& c : {Case{"A12345678", true}, Case{"912345678", true}, Case{"", true},
                          Case{"D12345678", false}, Case{"Q12345678", false}}) {
        StoreText(*head_->Find(id::kSerialNumber, '4'), c.serial);
        // The raw byte is written straight into the element. Value 2 selects the third entry of
        // either list: "10-100" for old sensors and "3-10" for new ones.
        head_->Find(id::kDielectricConstant, '4')->Data()[0] = 2;
        ShowPage("Compartment 4");
        auto* dielectric = Get<QComboBox>("DielectricConstantCombo");
        EXPECT_EQ(!Get("Recoveries")->isHidden(), c.old) << c.serial;
        EXPECT_EQ(!Get("RecoveriesLabel")->isHidden(), c.old) << c.serial;
        EXPECT_EQ(Items(dielectric),
                  c.old ? QStringList({"1.7-3", "3-10", "10-100", "Varies", "1.4-1.7"})
                        : QStringList({"1.4-1.7", "1.7-3", "3-10", "10-100"}))
            << c.serial;
        EXPECT_EQ(dielectric->currentIndex(), 2);
        // The sensor's own digital data group lies in front of the other.
        const QObjectList& siblings = Get("DigitalData")->parent()->children();
        const auto front = std::find_if(siblings.rbegin(), siblings.rend(), [](QObject* o) {
            return o->objectName().startsWith("DigitalData");
        });
        EXPECT_EQ((*front)->objectName(), c.old ? "DigitalData" : "DigitalData_e") << c.serial;
    }
    // The raw value is the list position; past the new generation's four, nothing is selected.
    head_->Find(id::kDielectricConstant, '4')->Data()[0] = 4;
    ShowPage("Compartment 4");
    EXPECT_EQ(Get<QComboBox>("DielectricConstantCombo")->currentIndex(), -1);
}

// Only three products are enabled, and the list offers just those. A stored code of '1' therefore
// reads as PROD3, the list's second entry.
TEST_F(PageArea, ProductListsOfferTheEnabledProducts) {
    StoreText(*head_->Find(77, 0), "1");  // the second enabled product
    ShowPage("K.O.R.T.");
    auto* first = Get<QComboBox>("SelProd1ComboBox");
    EXPECT_EQ(Items(first), QStringList({"PROD1", "PROD3", "PROD5"}));
    // The element takes the list, so its stored code reads as the enabled product it names.
    const Element& product = *head_->Find(77, 0);
    EXPECT_EQ(product.ChoiceCodeForText("PROD3"), '1');
    EXPECT_EQ(first->currentText(), "PROD3");
}

// Row header 3 shows "4", so rows are numbered from one. From row index 4 on, the cells and row
// headers are empty because those rows lie past the used count.
TEST_F(PageArea, GridsShowTheTablesOfThePage) {
    ShowPage("Compartment 3");
    const ui::ArrayTableModel& array = pages_->ArrayModel();
    ASSERT_EQ(array.rowCount(), 12);  // thermal drift
    EXPECT_EQ(array.headerData(0, Qt::Horizontal).toString(), "Temperature (°C)");
    EXPECT_EQ(array.headerData(3, Qt::Vertical).toString(), "4");
    EXPECT_EQ(array.index(0, 0).data().toString().toStdString(),
              head_->ReadingText(id::kThermalDrift, '3', 1, 1));
    EXPECT_EQ(array.index(4, 0).data().toString(), "");
    EXPECT_EQ(array.headerData(4, Qt::Vertical).toString(), "");

    // The second tab switches the same model to the level-to-volume table, which has 200 rows and
    // 23 in use.
    Get<ui::TabControl>("TabControl2")->TabBar()->setCurrentIndex(1);  // level to volume
    ASSERT_EQ(array.rowCount(), 200);
    EXPECT_EQ(array.Count(), 23);  // 20 + the compartment number
    // Index 22 is the 23rd and last used row, so index 23 must already be empty.
    EXPECT_EQ(array.index(22, 1).data().toString().toStdString(),
              head_->ReadingText(id::kLevelTable, '3', 2, 23));
    EXPECT_EQ(array.index(23, 1).data().toString(), "");
    // A count beyond the table's rows leaves the grid as it was.
    StoreUnsigned(*head_->Find(id::kLevelTable, '3'), 201);
    pages_->RefreshGrids(*head_);
    EXPECT_EQ(array.Count(), 23);

    // Product names are shown untrimmed, padding included, as the element gives them.
    const ui::ArrayTableModel& products = pages_->ProductModel();
    ASSERT_EQ(products.rowCount(), 20);
    EXPECT_EQ(products.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(products.headerData(2, Qt::Horizontal).toString(), "Preselection Flag");
    EXPECT_EQ(products.index(2, 0).data().toString(), "PROD3  ");  // as the element shows it
    EXPECT_EQ(products.index(1, 2).data().toString(), "NO");
    EXPECT_EQ(products.index(6, 0).data().toString(), "");
}

TEST_F(PageArea, ChoiceListsOfferWhatTheVersionCarries) {
    // Runs on the first page with no ShowPage, so only RefreshChoices shapes these lists.
    pages_->RefreshChoices(*head_);
    // Family 13 hides millimetres and a ninth compartment.
    EXPECT_EQ(Items(Get<QComboBox>("UnitsCombo")), QStringList({"Litres [L]"}));
    // The version offers 8 compartments while 9 were read, so the list has 8 items and no
    // selection.
    EXPECT_EQ(Get<QComboBox>("CompartmentCombo")->count(), 8);
    // Compartment lists take compartment 1's choices.
    EXPECT_EQ(Items(Get<QComboBox>("ThresholdCombo")), QStringList({"CFD", "FIX"}));
    EXPECT_TRUE(Get("ThresholdCombo")->isEnabled());
    // The count read is "9", which the version does not offer: no selection.
    EXPECT_EQ(Get<QComboBox>("CompartmentCombo")->currentIndex(), -1);
    // A list without an offered choice cannot be opened.
    for (Choice& c : head_->Find(id::kPrinterType, 0)->Choices()->Choices()) c.offered = false;
    pages_->RefreshChoices(*head_);
    EXPECT_FALSE(Get("PrinterTypeCombo")->isEnabled());
}

// Walks the focus chain from CompanyEdit and skips widgets without tab focus, collecting the first
// six tab stops. The grid and the history memo take focus only on a click, so tabbing passes over
// them.
TEST_F(PageArea, TabOrderRunsDownEachColumnOfAGroupThenToTheNextGroup) {
    ShowPage("System Data");
    QWidget* w = Get("CompanyEdit");
    std::vector<QString> order;
    for (int i = 0; i < 6; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        order.push_back(w->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{"CompanyEdit", "VehicleIDEdit", "UnitsCombo",
                                           "CompartmentCombo", "TimeButtonControl", "SetDT"}));
    EXPECT_EQ(Get("Array")->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(Get("HistoryMemo")->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(Get("FidCheckBox")->focusPolicy() & Qt::TabFocus);
}

// LoadOpen reloads the whole fixture for another version, then stores "Y" in lists 88, 89 and 90
// and refreshes the choices. Only the version is then left to decide which groups open.
class GatedPageArea : public PageAreaTest {
  protected:
    // Loads the version with the three lists that close groups showing "YES".
    void LoadOpen(const char* version) {
        Load(version);
        for (std::uint8_t list : {88, 89, 90}) StoreText(*head_->Find(list, 0), "Y");
        pages_->RefreshChoices(*head_);
    }
};

// Per version: 13.03.02 opens only the product list groups, 11.01.05 opens all but those, and
// 15.01.00 opens everything.
TEST_F(GatedPageArea, ProductListGroupsFollowTheSoftware) {
    struct Case {
        const char* version;
        bool wetleg, history, products, sealing;
    };
    for (const Case& c :
         {Case{"13.03.02", false, false, true, false}, Case{"11.01.05", true, true, false, true},
          Case{"15.01.00", true, true, true, true}}) {
        LoadOpen(c.version);
        ShowPage("K.O.R.T.");
        EXPECT_EQ(Get("WetlegStatus")->isEnabled(), c.wetleg) << c.version;
        EXPECT_EQ(Get("HistoryGroupBox")->isEnabled(), c.history) << c.version;
        EXPECT_EQ(Get("TvxArray")->isEnabled(), c.products) << c.version;
        EXPECT_EQ(Get("ProductListGroupBox")->isEnabled(), c.products) << c.version;
        EXPECT_EQ(Get("SealingMarginsGroupBox")->isEnabled(), c.sealing) << c.version;
        // Disabled sealing margins are neither read nor saved.
        EXPECT_EQ(head_->Find(id::kSealingMarginFirst, 0)->Present(), c.sealing) << c.version;
        // An open product grid has a white base, and a closed one does not.
        const QColor grid = Get("TvxArray")->palette().color(QPalette::Base);
        EXPECT_EQ(grid == QColor(Qt::white), c.products) << c.version;
    }
}

// With modeEntered false, 13.03.02's gating is not applied. The history group stays enabled even
// though that version closes it in the case above.
TEST_F(GatedPageArea, WithoutCommunicationModeTheGroupsStayAsTheyWere) {
    LoadOpen("13.03.02");
    ShowPage("K.O.R.T.", false);
    EXPECT_TRUE(Get("HistoryGroupBox")->isEnabled());
}

// The second entry of each of the three lists is picked on System Data. The groups they gate must
// then be closed on K.O.R.T., while the history group, which none of them gates, stays enabled.
TEST_F(GatedPageArea, ListsShowingNoCloseTheirGroups) {
    LoadOpen("13.01.02");
    ShowPage("System Data");
    for (const char* list : {"WetlegSensors", "TempConversion", "SealedParcel"}) {
        Get<QComboBox>(list)->setCurrentIndex(1);
    }
    ShowPage("K.O.R.T.");
    EXPECT_FALSE(Get("WetlegStatus")->isEnabled());
    // The product list's tab control is bound and comes back with its element; its grid and
    // buttons stay closed.
    EXPECT_FALSE(Get("TvxArray")->isEnabled());
    // The product list's apply button closes together with its grid.
    EXPECT_FALSE(Get("PApply")->isEnabled());
    EXPECT_FALSE(Get("ProductListGroupBox")->isEnabled());
    EXPECT_FALSE(Get("SealingMarginsGroupBox")->isEnabled());
    EXPECT_TRUE(Get("HistoryGroupBox")->isEnabled());
}

}  // namespace
}  // namespace tvx::test
