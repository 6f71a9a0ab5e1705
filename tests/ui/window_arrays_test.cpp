// The array editors against the simulated controller: a compartment table edited, applied,
// sorted and reset, the product list applied and sorted, cell checks, and a write that fails.
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <mutex>

#include "data/block_table.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "edit/table_apply.h"
#include "link/frame.h"
#include "request_log.h"
#include "ui/application_title.h"
#include "ui/arrays/array_table_model.h"
#include "ui/binding/control_binder.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/text.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

class WindowArrays : public WindowTest {
  protected:
    void SetUp() override { log_ = &StartReadWithRequestLog(); }

    sim::SimController& Sim() { return *controllers_.front(); }
    ui::PageArea& Pages() { return form_->Screen().Area(); }

    void ShowLevelTable() {
        Find<ui::TabControl>("TabControl2")->TabBar()->setCurrentIndex(1);
        ASSERT_EQ(Pages().ArrayModel().Table(), id::kLevelTable);
    }

    void Click(const char* button) { Find<QPushButton>(button)->click(); }

    float SimLevel(int column, int row) {
        return Sim().ElementReal(id::kLevelTable, '1', column, row).value_or(-1);
    }

    RequestLog* log_ = nullptr;
};

// Each compartment's table is shown from its first row: left at the last compartment's scroll
// position, a short table looked empty.
TEST_F(WindowArrays, AnotherCompartmentsTableStartsAtTheTop) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    QTableView& grid = Pages().ArrayGrid();
    QCoreApplication::processEvents();
    grid.scrollTo(grid.model()->index(grid.model()->rowCount() - 1, 0));
    QCoreApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    ShowPage("Compartment 2");
    ASSERT_EQ(Pages().ArrayModel().Compartment(), '2');
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
}

TEST_F(WindowArrays, LevelTableEditedAppliedSortedAndReset) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    ui::ArrayTableModel& model = Pages().ArrayModel();
    QTableView& grid = Pages().ArrayGrid();
    const int count = model.Count();
    ASSERT_GE(count, 3);
    EXPECT_EQ(model.rowCount(), 200);

    // Row 1's level set above every other: the sort moves it to the end of the table.
    TypeCell(grid, 1, 1, QStringLiteral("3999"));
    EXPECT_TRUE(model.Changed(1, 1));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid.currentIndex().row(), 1) << "Enter moves one row down";
    EXPECT_FALSE(model.Changed(2, 1));
    const float oldVolume1 = SimLevel(2, 1);

    // Row 1 now stands above row 2: the technician is asked first and says go on.
    dialogs_.AnswerNext(true);
    const std::size_t before = log_->Size();
    Click("ApplyArray");
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    ASSERT_EQ(dialogs_.Questions().size(), 1);
    EXPECT_TRUE(dialogs_.Questions()[0].contains(QStringLiteral("Row 2's level")))
        << dialogs_.Questions()[0].toStdString();
    Settle();
    const auto applied = log_->Since(before);
    EXPECT_TRUE(InOrder(applied, {{frame::kSet, block::kLevelTable},
                                  {frame::kQuery, block::kVolume},
                                  {frame::kSet, block::kSort},
                                  {frame::kQuery, block::kLevelTable}}));
    for (const auto& s : applied) {
        if (s.block == block::kSort) {
            EXPECT_EQ(s.payload, std::vector<std::uint8_t>{'V'});
        }
    }
    // Sorted by level at the controller, read back, and nothing left red.
    EXPECT_FLOAT_EQ(SimLevel(1, count), 3999.0f);
    EXPECT_FLOAT_EQ(SimLevel(2, count), oldVolume1);
    EXPECT_EQ(model.CellText(count, 1), QStringLiteral("3999.0"));
    for (int r = 1; r <= count; ++r) EXPECT_FALSE(model.Changed(r, 1)) << r;

    // Reset empties the table at once: asked first, naming what goes; No sends nothing.
    const std::size_t beforeNo = log_->Size();
    dialogs_.AnswerNext(false);
    Click("Reset");
    ASSERT_EQ(dialogs_.Questions().size(), 2);
    EXPECT_EQ(dialogs_.Questions()[1],
              QStringLiteral("Confirmation: Erase the level-volume table of compartment 1 in the "
                             "controller? %1 rows. The as-found copy holds them.")
                  .arg(count));
    Settle();
    EXPECT_FALSE(InOrder(log_->Since(beforeNo), {{frame::kSet, block::kResetLevelTable}}));
    EXPECT_EQ(Sim().RowsInUse(block::kLevelTable, '1'), count);

    const std::size_t beforeReset = log_->Size();
    dialogs_.AnswerNext(true);
    Click("Reset");
    EXPECT_EQ(dialogs_.Questions().size(), 3);
    Settle();
    EXPECT_TRUE(InOrder(log_->Since(beforeReset), {{frame::kQuery, block::kVolume},
                                                   {frame::kSet, block::kResetLevelTable},
                                                   {frame::kQuery, block::kLevelTable}}));
    EXPECT_EQ(Sim().RowsInUse(block::kLevelTable, '1'), 0);
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.CellText(1, 1), QString());
}

TEST_F(WindowArrays, ATableOutOfOrderIsWrittenOnlyWhenTheTechnicianSaysSo) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    ui::ArrayTableModel& model = Pages().ArrayModel();
    ASSERT_GE(model.Count(), 3);
    const float level2 = SimLevel(1, 2);
    // Row 2's level below row 1's: asked, answered No, and nothing goes to the controller.
    TypeCell(Pages().ArrayGrid(), 2, 1, QStringLiteral("0"));
    dialogs_.AnswerNext(false);
    const std::size_t before = log_->Size();
    Click("ApplyArray");
    Settle();
    ASSERT_EQ(dialogs_.Questions().size(), 1);
    EXPECT_TRUE(dialogs_.Questions()[0].contains(QStringLiteral("Row 2's level")))
        << dialogs_.Questions()[0].toStdString();
    for (const auto& s : log_->Since(before)) EXPECT_NE(s.command, frame::kSet);
    EXPECT_FLOAT_EQ(SimLevel(1, 2), level2);
    EXPECT_TRUE(model.Changed(2, 1)) << "the typed cell stays marked for a later apply";
}

TEST_F(WindowArrays, ApplyOfATableWithAGapWritesNothingAndSaysWhichRow) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    ui::ArrayTableModel& model = Pages().ArrayModel();
    const int count = model.Count();
    // A volume two rows below the table, without a level: it would be silently dropped.
    TypeCell(Pages().ArrayGrid(), count + 2, 2, QStringLiteral("100"));
    const std::size_t before = log_->Size();
    Click("ApplyArray");
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].caption, "Warning");
    EXPECT_EQ(dialogs_.Messages()[0].text, ui::FromWire(IncompleteRowMessage(count + 1)));
    Settle();
    for (const auto& s : log_->Since(before)) EXPECT_NE(s.command, frame::kSet);
    EXPECT_EQ(model.CellText(count + 2, 2), QStringLiteral("100")) << "the typed text stays";
}

TEST_F(WindowArrays, CellChecksPutBackRefusedTextsWithTheirMessage) {
    ShowPage("K.O.R.T.");
    ui::ArrayTableModel& products = Pages().ProductModel();
    QTableView& grid = Pages().ProductGrid();
    struct Case {
        int column;
        QString typed;
        ui::Dialogs::Icon icon;
        bool putBack;
    };
    const Case cases[] = {
        {1, QStringLiteral("prod"), ui::Dialogs::Icon::kWarning, true},    // lower case not allowed
        {2, QStringLiteral("5"), ui::Dialogs::Icon::kWarning, true},       // density out of range
        {2, QStringLiteral("heavy"), ui::Dialogs::Icon::kError, false},    // not a number
        {2, QStringLiteral("0.680"), ui::Dialogs::Icon::kWarning, false},  // accepted: no message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs_.ClearMessages();
        const QString was = products.CellText(1, c.column);
        TypeCell(grid, 1, c.column, c.typed, Qt::Key_Tab);
        const bool accepted = c.typed == QStringLiteral("0.680");
        if (accepted) {
            EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
            EXPECT_EQ(products.CellText(1, c.column), c.typed);
            continue;
        }
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(dialogs_.Messages()[0].icon, c.icon);
        EXPECT_EQ(dialogs_.Messages()[0].caption,
                  c.icon == ui::Dialogs::Icon::kError ? ui::kApplicationTitle : "Warning");
        EXPECT_EQ(products.CellText(1, c.column), c.putBack ? was : c.typed);
    }
}

TEST_F(WindowArrays, ProductListApplyAddsAProductAndSortOrdersByName) {
    ShowPage("K.O.R.T.");
    ui::ArrayTableModel& products = Pages().ProductModel();
    QTableView& grid = Pages().ProductGrid();
    const int count = products.Count();
    ASSERT_LT(count, 20);
    TypeCell(grid, 2, 1, QStringLiteral("ZZZ"), Qt::Key_Tab);
    // A new product below the list, filled in whole.
    TypeCell(grid, count + 1, 1, QStringLiteral("AAA"), Qt::Key_Tab);
    TypeCell(grid, count + 1, 2, QStringLiteral("0.800"), Qt::Key_Tab);
    TypeCell(grid, count + 1, 3, QStringLiteral("YES"), Qt::Key_Tab);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();

    Click("PApply");
    Settle();
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_EQ(Trim(Sim().ElementText(id::kProductList, 0, 1, 2)), "ZZZ");
    EXPECT_EQ(Trim(Sim().ElementText(id::kProductList, 0, 1, count + 1)), "AAA");
    EXPECT_EQ(products.Count(), count + 1);
    EXPECT_FALSE(products.Changed(count + 1, 2));

    const std::size_t before = log_->Size();
    Click("PSort");
    Settle();
    EXPECT_TRUE(InOrder(log_->Since(before),
                        {{frame::kSet, block::kSort}, {frame::kQuery, block::kProductList}}));
    EXPECT_EQ(Trim(Sim().ElementText(id::kProductList, 0, 1, 1)), "AAA");
    EXPECT_EQ(products.CellText(1, 1).trimmed(), QStringLiteral("AAA"));
    EXPECT_EQ(products.CellText(count + 1, 1).trimmed(), QStringLiteral("ZZZ"));
}

TEST_F(WindowArrays, SortWithAProductTypedButNotAppliedAsksFirst) {
    ShowPage("K.O.R.T.");
    ui::ArrayTableModel& products = Pages().ProductModel();
    QTableView& grid = Pages().ProductGrid();
    const int count = products.Count();
    ASSERT_LT(count, 19);
    auto typeProduct = [&](int row, const QString& name) {
        TypeCell(grid, row, 1, name, Qt::Key_Tab);
        TypeCell(grid, row, 2, QStringLiteral("0.800"), Qt::Key_Tab);
        TypeCell(grid, row, 3, QStringLiteral("YES"), Qt::Key_Tab);
    };
    using Reply = ui::Dialogs::Reply;

    // Cancel: nothing sent, the typed row still there.
    typeProduct(count + 1, QStringLiteral("AAA"));
    dialogs_.ReplyNext(Reply::kCancel);
    std::size_t before = log_->Size();
    Click("PSort");
    Settle();
    ASSERT_EQ(dialogs_.Questions().size(), 1);
    EXPECT_TRUE(dialogs_.Questions()[0].contains(QStringLiteral("not applied yet")))
        << dialogs_.Questions()[0].toStdString();
    EXPECT_FALSE(InOrder(log_->Since(before), {{frame::kSet, block::kSort}}));
    EXPECT_TRUE(products.Changed(count + 1, 1));

    // Yes: the row written first, then the list sorted with it.
    dialogs_.ReplyNext(Reply::kYes);
    before = log_->Size();
    Click("PSort");
    Settle();
    EXPECT_TRUE(InOrder(log_->Since(before), {{frame::kSet, block::kProductList},
                                              {frame::kSet, block::kSort},
                                              {frame::kQuery, block::kProductList}}));
    EXPECT_EQ(Trim(Sim().ElementText(id::kProductList, 0, 1, 1)), "AAA");
    EXPECT_EQ(products.Count(), count + 1);

    // No: the typed row is dropped and the list sorted without it.
    typeProduct(count + 2, QStringLiteral("ZZZ"));
    dialogs_.ReplyNext(Reply::kNo);
    Click("PSort");
    Settle();
    EXPECT_EQ(dialogs_.Questions().size(), 3);
    EXPECT_EQ(products.Count(), count + 1);
    EXPECT_EQ(Trim(Sim().ElementText(id::kProductList, 0, 1, count + 2)), "");
    EXPECT_FALSE(products.Changed(count + 2, 1));
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty());
}

TEST_F(WindowArrays, FailedTableWriteKeepsTheTypedCellsRed) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    ui::ArrayTableModel& model = Pages().ArrayModel();
    const float controllerLevel = SimLevel(1, 2);
    TypeCell(Pages().ArrayGrid(), 2, 1, QStringLiteral("1234"));
    log_->LoseSetsTo(block::kLevelTable);

    dialogs_.AnswerNext(true);  // should 1234 stand out of order among its neighbours
    Click("ApplyArray");
    Settle();
    ASSERT_FALSE(dialogs_.Messages().empty());
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(
        QStringLiteral("Writing to the Sondrelix did not complete")))
        << ShownMessages();
    EXPECT_FLOAT_EQ(SimLevel(1, 2), controllerLevel);
    // The page was refilled meanwhile, yet the change is on screen, marked, to apply again.
    EXPECT_EQ(model.CellText(2, 1), QStringLiteral("1234"));
    EXPECT_TRUE(model.Changed(2, 1));
    EXPECT_FALSE(model.Changed(3, 1));

    // Once the line carries the writes again, Apply sends the kept change.
    log_->LoseSetsTo(-1);
    dialogs_.ClearMessages();
    dialogs_.AnswerNext(true);
    Click("ApplyArray");
    Settle();
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    // The apply sorts the table, so 1234 has moved to its place among the levels.
    bool written = false;
    for (int row = 1; row <= Sim().RowsInUse(block::kLevelTable, '1'); ++row)
        written = written || SimLevel(1, row) == 1234.0f;
    EXPECT_TRUE(written);
    for (int row = 1; row <= model.rowCount(); ++row)
        EXPECT_FALSE(model.Changed(row, 1)) << "row " << row;
}

// A table apply that was written, sorted and read back is done with, even when a write queued
// behind it fails: its cells are not put back red at the rows they had before the sort.
TEST_F(WindowArrays, ALaterFailedWriteLeavesATableApplyThatEndedWell) {
    ShowPage("Compartment 1");
    ShowLevelTable();
    ui::ArrayTableModel& model = Pages().ArrayModel();
    const int count = model.Count();
    ASSERT_GE(count, 3);
    // A list of the same page, to change and apply right behind the table.
    QComboBox* list = nullptr;
    int listBlock = -1;
    for (const ui::ObjectRef& ref : Pages().Binder().EditBindings().Items()) {
        auto* combo = qobject_cast<QComboBox*>(ref.control);
        if (combo == nullptr || !combo->isVisible() || !combo->isEnabled() || combo->count() < 2)
            continue;
        const Element* e = form_->Connection().Thread()->WithCatalogue(
            [&](ElementHead& h) { return h.Find(ref.identifier, '1'); });
        if (e == nullptr || !e->Present()) continue;
        list = combo;
        listBlock = e->Block();
        break;
    }
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex((list->currentIndex() + 1) % list->count());
    TypeCell(Pages().ArrayGrid(), 1, 1, QStringLiteral("3999"));
    log_->LoseSetsTo(listBlock);

    dialogs_.AnswerNext(true);  // row 1 now stands above row 2
    Click("ApplyArray");
    Find<QPushButton>("PageApply")->click();
    Settle();
    ASSERT_TRUE(std::any_of(dialogs_.Messages().begin(), dialogs_.Messages().end(), [](auto& m) {
        return m.text.startsWith(QStringLiteral("Writing to the Sondrelix did not complete"));
    })) << ShownMessages();
    EXPECT_FLOAT_EQ(SimLevel(1, count), 3999.0f);
    EXPECT_EQ(model.CellText(count, 1), QStringLiteral("3999.0"));
    EXPECT_NE(model.CellText(1, 1), QStringLiteral("3999"));
    for (int r = 1; r <= count; ++r) EXPECT_FALSE(model.Changed(r, 1)) << r;
    EXPECT_TRUE(ui::HasPendingMark(*list));
}

// The product list's three columns fit its grid beside the vertical scroll bar its 20 rows need
// below the column titles: no column is left to scroll to sideways.
TEST_F(WindowArrays, ProductColumnsFitTheGrid) {
    ShowPage("K.O.R.T.");
    QTableView& grid = Pages().ProductGrid();
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    // Every product's name is shown whole, not cut to "KERO...".
    const QFontMetrics metrics(grid.font());
    int names = 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QString name = grid.model()->index(row, 0).data().toString();
        if (name.isEmpty()) continue;
        ++names;
        EXPECT_GT(grid.columnWidth(0), metrics.horizontalAdvance(name) + 4) << name.toStdString();
    }
    EXPECT_GT(names, 0);
}

}  // namespace
}  // namespace tvx::test
