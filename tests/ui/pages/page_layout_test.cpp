/*
 * Checks the geometry of the built pages on the fixture's 811×546 offscreen client area. Captions
 * must fit their labels and groups and stop short of their fields. Titles and buttons must fit
 * their frames, and every operable control needs an accessible name. Combo rows and grid titles
 * are also checked, and Apply and Cancel keep fixed places. Widths are measured with QFontMetrics
 * in each widget's own font, so the checks use the fonts the platform actually provides.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "page_fixture.h"
#include "ui/pages/group_builder.h"
#include "ui/pages/layout_table.h"

namespace tvx::test {
namespace {

// Width of the text in the widget's own font, as horizontalAdvance measures it.
int TextWidth(const QWidget* w, const QString& text) {
    return QFontMetrics(w->font()).horizontalAdvance(text);
}

// Where a right-aligned label's text starts.
int ResultTextLeft(const QLabel* result) {
    // The label's right edge minus its margin minus the text width gives where the text starts.
    // For example, right 200, margin 2 and text width 50 give 148.
    return result->geometry().right() - result->margin() - TextWidth(result, result->text());
}

class PageLayout : public PageAreaTest {
  protected:
    // Every caption of the pages whole inside its group and clear of what it captions.
    void ExpectCaptionsWhole(const std::string& when) {
        // Only labels with a buddy count as captions. Labels that just show values are skipped
        // here.
        for (QLabel* caption : client_->findChildren<QLabel*>()) {
            QWidget* field = caption->buddy();
            if (field == nullptr) continue;
            const QWidget* group = caption->parentWidget();
            // The caption text is taken to start at the label's left edge, in its parent's
            // coordinates.
            const int end = caption->x() + TextWidth(caption, caption->text());
            const std::string where = caption->objectName().toStdString() + " \"" +
                                      caption->text().toStdString() + "\" " + when;
            // geometry().right() is x + width − 1, hence the +1 when checking that the text fits
            // inside the label.
            EXPECT_LE(end, caption->geometry().right() + 1) << "cut: " << where;
            // The text must end at least 4 pixels inside its group's right edge.
            EXPECT_LE(end, group->width() - 4) << "past its group: " << where;
            auto* result = qobject_cast<QLabel*>(field);
            // For a right-aligned value label, the caption is compared with where the value's text
            // starts. The label's own box may reach left under the caption.
            const int fieldLeft = result != nullptr && result->alignment() & Qt::AlignRight
                                      ? ResultTextLeft(result)
                                      : field->x();
            // The gap is checked only when the caption and field overlap vertically. There it must
            // be at least three pixels, since end + 2 must stay below the field's left.
            if (field->y() < caption->y() + caption->height() &&
                caption->y() < field->y() + field->height()) {
                EXPECT_LT(end + 2, fieldLeft)
                    << "runs into " << field->objectName().toStdString() << ": " << where;
            }
            // A field is named by its caption; a label that shows a value keeps the value's name.
            if (result == nullptr) {
                // The field's accessible name must be what AccessibleNameOf makes of the caption
                // text.
                EXPECT_EQ(field->accessibleName(), ui::AccessibleNameOf(caption->text())) << where;
            }
        }
        // Every right-aligned label must show its value whole, with the text starting at or right
        // of its box.
        for (QLabel* result : client_->findChildren<QLabel*>()) {
            if (!(result->alignment() & Qt::AlignRight)) continue;
            EXPECT_GE(ResultTextLeft(result), result->x())
                << "value cut: " << result->objectName().toStdString() << " " << when;
        }
    }
};

// The checks run once on the layout as built, then again for both units after relabelling. Each
// run covers four pages, with element 45 of every compartment set to -2.5.
TEST_F(PageLayout, EveryCaptionStaysWholeAndClearOfItsField) {
    ExpectCaptionsWhole("as designed");
    // Values as wide as the controller's real ones.
    for (std::uint8_t c = '1'; c <= '9'; ++c) StoreReal(*head_->Find(45, c), -2.5);
    for (const char* units : {"L", "M"}) {
        StoreText(*head_->Find(id::kUnits, 0), units);
        RelabelByUnits(*head_);
        for (const char* page : {"System Data", "K.O.R.T.", "Compartment 1", "Compartment 2"}) {
            ShowPage(page);
            ExpectCaptionsWhole(std::string(page) + " in " + units);
        }
    }
}

TEST_F(PageLayout, TitlesAndButtonsFitTheirFrames) {
    for (QGroupBox* group : client_->findChildren<QGroupBox*>()) {
        // A group title needs 16 pixels of frame besides its text, and a button label needs 8.
        EXPECT_LE(TextWidth(group, group->title()) + 16, group->width())
            << group->objectName().toStdString();
    }
    for (QPushButton* button : client_->findChildren<QPushButton*>()) {
        EXPECT_LE(TextWidth(button, button->text()) + 8, button->width())
            << button->objectName().toStdString();
    }
    // Nine compartments: every tab shows without scrolling.
    QTabBar* tabs = pages_->TabControl1()->TabBar();
    ASSERT_EQ(tabs->count(), 11);
    // The right edge of the last of the eleven tabs must lie within the bar's width.
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width());
}

TEST_F(PageLayout, EveryControlHasANameForAssistiveTools) {
    for (const char* page : {"System Data", "K.O.R.T.", "Compartment 1"}) {
        ShowPage(page);
        for (QWidget* w : client_->findChildren<QWidget*>()) {
            // Only these editable, clickable or list classes count as controls that need a name.
            const bool operable =
                qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QDateTimeEdit*>(w);
            // Inner parts of composite controls are named by the control itself.
            if (!operable || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) {
                continue;
            }
            // Each named control must have an accessibility interface and a non-empty Name text.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << w->objectName().toStdString() << " on " << page;
        }
    }
}

TEST_F(PageLayout, DropDownItemsAreThirteenPixelsHigh) {
    int filled = 0;
    for (QComboBox* combo : client_->findChildren<QComboBox*>()) {
        if (combo->count() == 0) continue;
        ++filled;
        // The first row of every non-empty combo's popup list must be kComboItemHeight high.
        EXPECT_EQ(combo->view()->sizeHintForRow(0), ui::kComboItemHeight)
            << combo->objectName().toStdString();
    }
    // Requiring more than ten filled lists keeps the check from passing with nothing measured.
    EXPECT_GT(filled, 10) << "lists with items to measure";
}

TEST_F(PageLayout, GridTitlesFitTheirColumns) {
    for (const char* page : {"K.O.R.T.", "Compartment 3"}) {
        ShowPage(page);
        for (const char* name : {"TvxArray", "Array"}) {
            const QHeaderView* header = Get<QTableView>(name)->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
                // A section at least as wide as its size hint shows its title uncut.
                EXPECT_LE(header->sectionSizeHint(c), header->sectionSize(c))
                    << name << " \"" << title.toStdString() << "\"";
            }
        }
    }
}

TEST_F(PageLayout, CommonButtonsStayInTheLowerRightCorner) {
    for (const char* page : {"System Data", "K.O.R.T.", "Compartment 9"}) {
        ShowPage(page);
        const QRect apply = Get("PageApply")->geometry();
        // Apply spans x 726 to 800, and Cancel spans 646 to 720, leaving a five-pixel gap. Both
        // buttons end at y 496, inside the 546-pixel client height.
        EXPECT_EQ(apply, QRect(726, 472, 75, 25)) << page;
        EXPECT_EQ(Get("PageCancel")->geometry(), QRect(646, 472, 75, 25)) << page;
        // The button's bottom-right corner, mapped into client coordinates, must lie within the
        // client's width.
        EXPECT_LE(pages_->TabControl1()->mapTo(client_.get(), apply.bottomRight()).x(),
                  client_->width());
    }
}

}  // namespace
}  // namespace tvx::test
