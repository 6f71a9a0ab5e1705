// The grids' ranges as text: copy and paste of tab-separated cells, and a table to and from a CSV
// file, against the simulated controller.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "ui/arrays/array_table_model.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

class WindowGridText : public WindowTest {
  protected:
    // The second tab of TabControl2 must show the level table, since every case's row and column
    // numbers assume it.
    void SetUp() override {
        StartReadWithRequestLog();
        ShowPage("Compartment 1");
        Find<ui::TabControl>("TabControl2")->TabBar()->setCurrentIndex(1);
        ASSERT_EQ(Model().Table(), id::kLevelTable);
    }
    // Restores the '.' separator after a case that set ',', so it does not carry into the next
    // test.
    void TearDown() override { SetDecimalSeparator('.'); }

    ui::ArrayTableModel& Model() { return form_->Screen().Area().ArrayModel(); }
    QTableView& Grid() { return form_->Screen().Area().ArrayGrid(); }
    // Every cell, row by row and from 1, as text. Comparing it before and after a refused paste or
    // import shows that no cell moved.
    QStringList Cells() {
        QStringList all;
        for (int r = 1; r <= Model().rowCount(); ++r)
            for (int c = 1; c <= Model().columnCount(); ++c) all << Model().CellText(r, c);
        return all;
    }
    // Row and column from 1, so Select(2, 1) makes index(1, 0) current.
    void Select(int row, int column) { Grid().setCurrentIndex(Model().index(row - 1, column - 1)); }
    // Finds the item among the grid's own actions by its text. A missing item fails the test and
    // returns nullptr.
    QAction* MenuAction(const QString& text) {
        for (QAction* a : Grid().actions())
            if (a->text() == text) return a;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
};

TEST_F(WindowGridText, CopyGivesTheRangeAsTabSeparatedText) {
    // Selects the 2×2 block at the top left. Each copied row is expected to end in "\r\n", with
    // its cells separated by tabs.
    Grid().selectionModel()->select(QItemSelection(Model().index(0, 0), Model().index(1, 1)),
                                    QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("%1\t%2\r\n%3\t%4\r\n")
                  .arg(Model().CellText(1, 1), Model().CellText(1, 2), Model().CellText(2, 1),
                       Model().CellText(2, 2)));
}

// A paste is taken whole or not at all: one bad cell, or a range that runs off the table, is
// named and leaves every cell as it was.
TEST_F(WindowGridText, PasteIsCheckedAsTypedCellsAndTakenWholeOrNotAtAll) {
    const struct {
        const char* name;
        char decimal;
        int row, column;
        const char* text;
        // The message of a refused case must contain this text, along with "Nothing was pasted".
        const char* refusal;  // nullptr: taken
    } cases[] = {
        {"bad cell", '.', 2, 1, "100\t2000\r\n150\tx\r\n", "row 3, column 2"},
        {"too many rows", '.', 199, 1, "1\t1\n2\t2\n3\t3\n", "3 rows do not fit"},
        {"past the last column", '.', 2, 2, "1\t1\n", "row 2, column 3"},
        {"decimal point where a comma is written", ',', 2, 1, "100.5\t2000\n", "row 2, column 1"},
        {"good range", '.', 2, 1, "100.5\t2000\r\n150\t3000\r\n\r\n", nullptr},
        {"decimal comma", ',', 4, 2, "2500,5\n", nullptr},
    };
    // The position named in a refusal is where the cell lands. In "bad cell", the paste starts at
    // row 2, column 1, so the second line's "x" is at row 3, column 2. In "past the last column",
    // two fields starting at column 2 reach column 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDecimalSeparator(c.decimal);
        // Cleared for each case, so only that case's message is counted.
        dialogs_.ClearMessages();
        const QStringList before = Cells();
        Select(c.row, c.column);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.text));
        QTest::keyClick(&Grid(), Qt::Key_V, Qt::ControlModifier);
        if (c.refusal != nullptr) {
            EXPECT_EQ(Cells(), before);
            ASSERT_EQ(dialogs_.Messages().size(), 1u);
            EXPECT_TRUE(dialogs_.Messages()[0].text.contains(QString::fromLatin1(c.refusal)))
                << dialogs_.Messages()[0].text.toStdString();
            EXPECT_TRUE(dialogs_.Messages()[0].text.contains(QStringLiteral("Nothing was pasted")));
            continue;
        }
        EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
        // Splitting on '\n' leaves the '\r' on each line, and trimmed() removes it. Blank lines,
        // such as the end of "\r\n\r\n", are skipped.
        const QStringList lines = QString::fromLatin1(c.text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines[i].trimmed().split(QLatin1Char('\t'));
            if (lines[i].trimmed().isEmpty()) continue;
            for (int j = 0; j < fields.size(); ++j) {
                EXPECT_EQ(Model().CellText(c.row + i, c.column + j), fields[j]);
                // A pasted cell stays marked as changed until it is applied to the controller.
                EXPECT_TRUE(Model().Changed(c.row + i, c.column + j)) << "red until applied";
            }
        }
    }
}

TEST_F(WindowGridText, ACsvFileBecomesTheWholeTableAsPendingChanges) {
    const int count = Model().Count();
    ASSERT_GT(count, 2);
    const QString exported = folder_.filePath(QStringLiteral("table.csv"));
    dialogs_.ChooseFile(exported);
    MenuAction(QStringLiteral("Export to CSV file..."))->trigger();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on "\r\n" gives an empty last element after the final line ending, so a table of 5
    // rows gives 7 parts.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), count + 2);  // the titles, the rows and the end of the last line
    EXPECT_EQ(lines[0], QStringLiteral("Level (mm),Volume (L)"));
    EXPECT_EQ(lines[1], Model().CellText(1, 1).trimmed() + QLatin1Char(',') +
                            Model().CellText(1, 2).trimmed());

    const QString mine = folder_.filePath(QStringLiteral("mine.csv"));
    QFile out(mine);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file begins with a UTF-8 byte order mark and uses ';' between fields. The import must
    // take both, as shown by the titles not appearing as a data row.
    out.write("\xEF\xBB\xBFLevel (mm);Volume (L)\r\n10;5\r\n20;50\r\n");
    out.close();
    dialogs_.ChooseFile(mine);
    MenuAction(QStringLiteral("Import from CSV file..."))->trigger();
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_EQ(Model().CellText(1, 1), QStringLiteral("10"));
    EXPECT_EQ(Model().CellText(2, 2), QStringLiteral("50"));
    EXPECT_TRUE(Model().Changed(1, 1));
    // The file's two rows become the whole table, so every row after them is left empty.
    for (int r = 3; r <= count; ++r) EXPECT_TRUE(Model().CellText(r, 1).isEmpty()) << r;

    // A bad cell names itself and the grid stays as it is.
    const QStringList before = Cells();
    // Opening WriteOnly again truncates the file. Now ',' separates the fields, and "x" sits at
    // row 2, column 2.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("10,5\r\n20,x\r\n");
    out.close();
    dialogs_.ChooseFile(mine);
    MenuAction(QStringLiteral("Import from CSV file..."))->trigger();
    EXPECT_EQ(Cells(), before);
    ASSERT_FALSE(dialogs_.Messages().empty());
    EXPECT_TRUE(dialogs_.Messages().back().text.contains(QStringLiteral("row 2, column 2")))
        << ShownMessages();
}

}  // namespace
}  // namespace tvx::test
