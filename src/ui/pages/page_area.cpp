/*
 * Builds the page area from the layout tables and keeps its controls in step with the catalogue.
 * The constructor makes TabControl1 with only the System Data tab and builds every group and the
 * shared buttons inside it. It then looks up the second tab control and both grids by object name
 * and gives each grid its model. BuildBindings must run before TabChange, RefreshPage or
 * RefreshChoices, since they go through the binder it makes. TabChange maps the selected tab to a
 * page and compartment and may gate the product list groups; RefreshPage ends in RefreshGrids,
 * which fits columns and calls the registered callbacks.
 */
#include "ui/pages/page_area.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/text_encoding.h"
#include "ui/arrays/array_table_model.h"
#include "ui/pages/group_builder.h"
#include "ui/pages/page_font.h"
#include "ui/pages/page_images.h"
#include "ui/pages/tab_control.h"
#include "ui/pages/tab_order.h"

namespace tvx::ui {
namespace {

constexpr int kArrayNumberWidth = 22;
constexpr int kProductColumns = 3;
constexpr int kLeastNameWidth = 40;
constexpr int kArrayColumns = 2;
constexpr int kScrollBarRoom = 18;
constexpr int kGridLineWidth = 1;

// Fixing the row-number header's width lets the column fitting subtract kArrayNumberWidth as a
// known amount.
void SetUpGrid(QTableView& grid, ArrayTableModel& model) {
    grid.setModel(&model);
    grid.verticalHeader()->setFixedWidth(kArrayNumberWidth);
}

// Whether the grid's rows overflow the room below its column titles: the vertical scroll bar
// then takes its width from the columns.
bool RowsOverflow(const QTableView& grid, int rows) {
    // The rows get the inner height less the column titles: height 200, frame 1 and a 20-pixel
    // header leave 178, so ten 18-pixel rows (180) overflow and nine (162) do not.
    const int room =
        grid.height() - 2 * grid.frameWidth() - grid.horizontalHeader()->sizeHint().height();
    return rows * kGridRowHeight > room;
}

}  // namespace

PageArea::PageArea(QWidget& client, CatalogueAccess catalogue)
    : client_(client), catalogue_(std::move(catalogue)) {
    tabControl1_ = new TabControl(&client);
    tabControl1_->setObjectName(QStringLiteral("TabControl1"));
    tabControl1_->setFont(PageFont());
    // RebuildTabs keeps this first tab and adds the other pages' tabs after it.
    tabControl1_->TabBar()->addTab(QString::fromLatin1(kSystemDataTab));
    // The designed width runs past the client area's right border; the part beyond is never
    // seen, so the tab set ends at the border.
    tabControl1_->setGeometry(kPageAreaLeft, kPageAreaTop,
                              std::min(kPageAreaWidth, client.width() - kPageAreaLeft),
                              kPageAreaHeight);
    // Everything built here descends from tabControl1_, where Named searches; the pictures and
    // RichEdit1 below sit on the client and are reached only through their members.
    for (const GroupLayout& group : PageGroups()) BuildGroup(*tabControl1_, group);
    for (const ControlLayout& control : CommonControls()) BuildControl(*tabControl1_, control);

    littleLogo_ = MakeLittleLogo(client);
    dataImg_ = MakeDataImg(client);
    sideImg_ = MakeSideImg(client);
    richEdit1_ = new QTextEdit(&client);
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit1_->setReadOnly(true);
    richEdit1_->hide();

    // These lookups find controls the group build just made, so they must come after it.
    tabControl2_ = &static_cast<TabControl&>(Named("TabControl2"));
    array_ = &static_cast<QTableView&>(Named("Array"));
    tvxArray_ = &static_cast<QTableView&>(Named("TvxArray"));
    // Two columns for the compartment tables; three for the product list (name, density,
    // preselection flag), as FitProductColumns sizes them.
    arrayModel_ = new ArrayTableModel(kArrayColumns, array_);
    productModel_ = new ArrayTableModel(kProductColumns, tvxArray_);
    SetUpGrid(*array_, *arrayModel_);
    SetUpGrid(*tvxArray_, *productModel_);
    tvxArray_->setAccessibleName(QStringLiteral("Product List"));
    array_->setAccessibleName(tabControl2_->TabBar()->tabText(0));

    // `TabControl2Change`: the other table of the compartment; edits in the grid are dropped.
    QObject::connect(tabControl2_->TabBar(), &QTabBar::currentChanged, tabControl2_,
                     [this] { catalogue_([this](ElementHead& head) { RefreshGrids(head); }); });
    // ShowGroupsOf touches only the tables' groups, so the common buttons are left as built.
    ShowGroupsOf(PageKind::SystemData);
}

PageArea::~PageArea() = default;

// findChild searches all descendants, so a control nested in a group or tab page is found by its
// name alone.
QWidget& PageArea::Named(const char* name) const {
    auto* w = tabControl1_->findChild<QWidget*>(QString::fromLatin1(name));
    Q_ASSERT(w != nullptr);  // the layout tables name it
    return *w;
}

// The binder is made over tabControl1_'s built controls; L4 and L5 are disabled after it exists.
void PageArea::BuildBindings() {
    binder_ = std::make_unique<ControlBinder>(*tabControl1_);
    Named("L4Edit").setEnabled(false);
    Named("L5Edit").setEnabled(false);
    richEdit1_->hide();
    ArrangeTabOrder(*tabControl1_);
    currentCompartment_ = 0;
}

void PageArea::RebuildTabs(const ElementHead& head) {
    QTabBar* bar = tabControl1_->TabBar();
    // Keeps currentChanged from firing while tabs go and come. Removing from the end never touches
    // index 0, System Data, which is why captions[0] is skipped below.
    const QSignalBlocker block(bar);
    while (bar->count() > 1) bar->removeTab(bar->count() - 1);
    const std::vector<std::string> captions = PageTabCaptions(head);
    for (std::size_t i = 1; i < captions.size(); ++i) {
        bar->addTab(QString::fromStdString(captions[i]));
    }
}

std::optional<PageChoice> PageArea::TabChange(ElementHead& head, bool modeEntered) {
    const auto page = PageOfTab(tabControl1_->Captions(), tabControl1_->TabBar()->currentIndex());
    if (!page) return std::nullopt;
    // Stored before RefreshPage, which fills controls for currentCompartment_. Gating below needs
    // the product list page, the mode entered, and a version whose trimmed text is not empty.
    currentCompartment_ = page->compartment;
    shownPage_ = *page;
    if (page->kind == PageKind::ProductList && modeEntered) {
        const Element* version = head.Find(id::kSoftwareVersion, 0);
        if (version != nullptr && !Trim(version->RawText()).empty()) {
            GateGroupsByVersion(head, version->RawText());
        }
    }
    RefreshPage(head);
    ShowGroupsOf(page->kind);
    return page;
}

int PageArea::ShownTabIndex() const {
    const std::vector<std::string> captions = tabControl1_->Captions();
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
        const auto page = PageOfTab(captions, i);
        // Matched by kind and compartment, since a rebuild can move a page to another index; no
        // match gives 0, the System Data tab.
        if (page && page->kind == shownPage_.kind && page->compartment == shownPage_.compartment)
            return i;
    }
    return 0;
}

void PageArea::RefreshPage(ElementHead& head) {
    const std::uint8_t c = currentCompartment_;
    binder_->FillEditControls(head, c);
    binder_->FillLiveControls(head, c);
    RefreshGrids(head);

    // The sensor's generation shows in its serial number; only the old one counts recoveries.
    auto& recoveries = Named("Recoveries");
    auto& recoveriesLabel = Named("RecoveriesLabel");
    // Without a serial number the visibility is left as the last refresh set it.
    if (head.Find(id::kSerialNumber, c) != nullptr) {
        const bool old = IsOldSensorGeneration(head, c);
        recoveries.setVisible(old);
        recoveriesLabel.setVisible(old);
    }
    // isHidden reports the explicit hide or show above even while the page itself is off screen,
    // where isVisible would be false.
    const bool oldGeneration = !recoveriesLabel.isHidden();

    if (const Element* dielectric = head.Find(id::kDielectricConstant, c)) {
        // The raw value is used directly as an index among the offered entries; outside them the
        // list gets no selection (-1). Signals are blocked so the refill does not look like a
        // user's pick.
        const int raw = SetDielectricChoices(head, oldGeneration, c);
        auto& combo = static_cast<QComboBox&>(Named("DielectricConstantCombo"));
        const QSignalBlocker block(&combo);
        combo.clear();
        for (const Choice& choice : dielectric->Choices()->Choices()) {
            if (choice.offered)
                combo.addItem(QString::fromStdString(Windows1252ToUtf8(choice.text)));
        }
        combo.setCurrentIndex(raw >= 0 && raw < combo.count() ? raw : -1);
    }

    // With the live data collapsed the two digital data groups share a place: the sensor's own
    // goes in front.
    if (static_cast<QPushButton&>(Named("Expand")).text().contains(QStringLiteral("Expand"))) {
        Named(oldGeneration ? "DigitalData" : "DigitalData_e").raise();
    }
}

void PageArea::RefreshGrids(const ElementHead& head) {
    const int tab = tabControl2_->TabBar()->currentIndex();
    // Tab 0 of TabControl2 is the thermal drift table, any other the level table.
    const std::uint8_t table = tab == 0 ? id::kThermalDrift : id::kLevelTable;
    // Scrolling, fitting and the callback run only when the fill returns true.
    if (arrayModel_->FillCompartmentTable(head, table, currentCompartment_)) {
        // Another compartment's or another table's rows start at the top: a short table left at
        // the last one's scroll position would look empty.
        if (std::make_pair(table, currentCompartment_) != arrayShown_) array_->scrollToTop();
        arrayShown_ = {table, currentCompartment_};
        FitArrayColumns();
        if (gridFilled_) gridFilled_(*arrayModel_);
    }
    array_->setAccessibleName(tabControl2_->TabBar()->tabText(tab));
    if (productModel_->FillProductList(head)) {
        FitProductColumns();
        if (gridFilled_) gridFilled_(*productModel_);
    }
    // Runs on every refill, even when neither fill returned true.
    if (gridsRefilled_) gridsRefilled_(head);
}

void PageArea::FitArrayColumns() {
    // Example: width 300 leaves 278, or 260 with overflowing rows, so each column gets 260 / 2 - 3
    // = 127.
    int room = array_->width() - kArrayNumberWidth;
    if (RowsOverflow(*array_, arrayModel_->rowCount())) room -= kScrollBarRoom;
    const int width = room / 2 - 3 * kGridLineWidth;
    for (int c = 0; c < kArrayColumns; ++c) array_->setColumnWidth(c, width);
}

namespace {

// The width that shows every text of the grid's column whole: the item's text margins on both
// sides and the grid line.
int ContentWidth(const QTableView& grid, int column) {
    const QFontMetrics metrics(grid.font());
    // With a focus frame margin of 2 this is 2 * 3 + 1 = 7; an empty column yields just the
    // margin.
    const int margin =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    int widest = 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QString text = grid.model()->index(row, column).data().toString();
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest + margin;
}

}  // namespace

void PageArea::FitProductColumns() {
    // The names are what must be read whole; density and preselection flag take the width of
    // their titles where the room allows, and the flag's title is the one cut when it does not.
    QHeaderView& header = *tvxArray_->horizontalHeader();
    int room = tvxArray_->width() - 2 * tvxArray_->frameWidth() - kArrayNumberWidth;
    if (RowsOverflow(*tvxArray_, productModel_->rowCount())) {
        // This grid takes the style's scroll bar extent, where the compartment grid uses the fixed
        // kScrollBarRoom.
        room -= tvxArray_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    const int density = header.sectionSizeHint(1);
    const int flag = header.sectionSizeHint(2);
    // Example: room 400, density 60, flag 70 give the name 270 unless its texts need more; if they
    // need 350, the flag gets max(its text width, -10) and the columns together pass the room.
    const int name =
        std::max({kLeastNameWidth, ContentWidth(*tvxArray_, 0), room - density - flag});
    tvxArray_->setColumnWidth(0, name);
    tvxArray_->setColumnWidth(1, density);
    tvxArray_->setColumnWidth(2, std::max(ContentWidth(*tvxArray_, 2), room - name - density));
}

void PageArea::RefreshChoices(const ElementHead& head) { binder_->RefreshChoiceLists(head); }

void PageArea::GateGroupsByVersion(ElementHead& head, std::string_view versionText) {
    // A list shows No when its second entry is selected.
    auto showsNo = [this](const char* list) {
        return static_cast<QComboBox&>(Named(list)).currentIndex() == 1;
    };
    const GroupGates gates = tvx::GateGroupsByVersion(
        versionText, showsNo("WetlegSensors"), showsNo("TempConversion"), showsNo("SealedParcel"));
    ShowGates(gates);
    // Sealing margins the software does not carry are neither read nor saved.
    for (std::uint8_t i = id::kSealingMarginFirst; i <= id::kSealingMarginLast; ++i)
        head.SetPresent(i, gates.sealingMargins);
}

void PageArea::ShowGates(const GroupGates& gates) {
    // Kept so Gates() can hand these states back for a later ShowGates.
    gates_ = gates;
    SetGroupEnabled(Named("WetlegStatus"), gates.wetlegStatus);
    SetGroupEnabled(Named("HistoryGroupBox"), gates.history);
    SetGroupEnabled(Named("ProductList"), gates.productList);
    SetGroupEnabled(Named("ProductListGroupBox"), gates.productList);
    SetGroupEnabled(Named("SealingMarginsGroupBox"), gates.sealingMargins);
}

void PageArea::SetGroupEnabled(QWidget& group, bool enabled) {
    // Only direct children are set; their descendants follow, since a disabled widget disables
    // everything inside it.
    for (QObject* o : group.children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child == nullptr) continue;
        child->setEnabled(enabled);
        if (auto* grid = qobject_cast<QTableView*>(child)) {
            QPalette palette = grid->palette();
            // A disabled grid's cells take the style's button color instead of white, so the gated
            // grid looks grey.
            palette.setColor(QPalette::Base,
                             enabled ? QColor(Qt::white)
                                     : grid->style()->standardPalette().color(QPalette::Button));
            grid->setPalette(palette);
        }
    }
    group.setEnabled(enabled);
}

void PageArea::ShowGroupsOf(PageKind page) {
    for (const GroupLayout& group : PageGroups()) Named(group.name).setVisible(group.page == page);
}

}  // namespace tvx::ui
