// What a screen reader finds on the pages, walked through the accessibility tree as a reader walks
// it: a field is named by its caption, a label by what it shows (a value, never its caption), a
// button by its caption of the moment; after a read, after the live readings moved, and with the
// Dynamic Data group expanded; for controllers of every family in both units.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <set>

#include "data/element_ids.h"
#include "support/small_controller.h"
#include "ui/pages/group_builder.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

struct Controller {
    const char* version;
    char units;  // 'L' litres, 'M' millimetres
};

void PrintTo(const Controller& c, std::ostream* os) { *os << c.version << ' ' << c.units; }

// A button draws "&x" as an underlined x.
QString WithoutMnemonic(QString text) {
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The caption label whose buddy `w` is, among its siblings.
QLabel* CaptionOf(const QWidget& w) {
    for (QLabel* label : w.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == &w) return label;
    }
    return nullptr;
}

bool LabelledBy(QAccessibleInterface& field, const QLabel& caption) {
    for (const auto& [other, relation] : field.relations(QAccessible::Label)) {
        if (other->object() == &caption) return true;
    }
    return false;
}

class WindowAccessibility : public WindowTest, public ::testing::WithParamInterface<Controller> {
  protected:
    void SetUp() override {
        sim::SimConfig config = SmallControllerConfig();
        config.version = GetParam().version;
        sim::SimController& controller = AddController(0, config);
        ShortenTables(controller);
        controller.SetElementBytes(id::kUnits, 0, 0, 0,
                                   {static_cast<std::uint8_t>(GetParam().units)});
        StartWindow();
        WaitOnline();
        ReadAll();
    }

    // Walks the page area as a screen reader does, through what it shows, and checks what each
    // control is called. Returns the names of the controls met.
    std::set<QString> ExpectReadable(const std::string& moment) {
        std::set<QString> met;
        QAccessibleInterface* pages =
            QAccessible::queryAccessibleInterface(form_->Screen().Area().TabControl1());
        EXPECT_NE(pages, nullptr);
        if (pages != nullptr) Walk(*pages, moment, met);
        return met;
    }

    void Walk(QAccessibleInterface& node, const std::string& moment, std::set<QString>& met) {
        for (int i = 0; i < node.childCount(); ++i) {
            QAccessibleInterface* child = node.child(i);
            if (child == nullptr || child->state().invisible) continue;
            if (auto* w = qobject_cast<QWidget*>(child->object())) {
                met.insert(w->objectName());
                ExpectNamed(*child, *w, moment);
            }
            Walk(*child, moment, met);
        }
    }

    static void ExpectNamed(QAccessibleInterface& a, const QWidget& w, const std::string& moment) {
        const QString name = a.text(QAccessible::Name);
        const std::string where = w.objectName().toStdString() + " " + moment;
        QLabel* caption = CaptionOf(w);
        if (auto* label = qobject_cast<const QLabel*>(&w)) {
            // A label reads as what it shows; its caption comes as "labelled by".
            EXPECT_EQ(name, label->text()) << where;
            if (caption != nullptr) {
                EXPECT_TRUE(LabelledBy(a, *caption)) << where;
            }
        } else if (qobject_cast<const QPushButton*>(&w) != nullptr) {
            EXPECT_EQ(name, WithoutMnemonic(static_cast<const QPushButton&>(w).text())) << where;
        } else if (qobject_cast<const QLineEdit*>(&w) != nullptr ||
                   qobject_cast<const QComboBox*>(&w) != nullptr ||
                   qobject_cast<const QCheckBox*>(&w) != nullptr) {
            if (caption != nullptr) {
                // Qt names a drop-down list by its selection on Unix desktops, where readers take
                // the caption from the relation; elsewhere by its caption.
                auto* list = qobject_cast<const QComboBox*>(&w);
                if (list == nullptr || name != list->currentText()) {
                    EXPECT_EQ(name, ui::AccessibleNameOf(caption->text())) << where;
                }
                EXPECT_TRUE(LabelledBy(a, *caption)) << where;
            } else {
                EXPECT_FALSE(name.trimmed().isEmpty()) << where;
            }
        }
    }

    QStringList PageCaptions() const {
        QStringList captions;
        QTabBar* bar = form_->Screen().Area().TabControl1()->TabBar();
        for (int i = 0; i < bar->count(); ++i) captions << bar->tabText(i);
        return captions;
    }

    void ExpectMet(const std::set<QString>& met, std::initializer_list<const char*> names,
                   const QString& page) {
        for (const char* name : names)
            EXPECT_TRUE(met.count(QString::fromLatin1(name)))
                << name << " not read on " << page.toStdString();
    }
};

TEST_P(WindowAccessibility, EveryPageReadsAsItShows) {
    for (const QString& page : PageCaptions()) {
        ShowPage(page);
        const std::set<QString> met = ExpectReadable("after the read, on " + page.toStdString());
        // The walk reached the page's values, not only its frame.
        if (page == QStringLiteral("System Data")) {
            ExpectMet(met, {"FirmwareResult", "PowerIntResult", "CompanyEdit", "SondrelixTime"},
                      page);
        } else if (page == QStringLiteral("K.O.R.T.")) {
            ExpectMet(met, {"WetRes1", "GantryResult", "HistoryRefresh"}, page);
        } else {
            ExpectMet(met, {"SerialNumber", "RawResult", "L2Edit", "Expand"}, page);
        }
    }

    // The live readings and the controller's clock move; the names move with them.
    ShowPage(QStringLiteral("System Data"));
    auto* time = Find<QLabel>("SondrelixTime");
    ASSERT_TRUE(WaitUntil([&] { return time->text().contains(QLatin1Char(':')); }));
    ExpectReadable("after the clock moved");

    ShowPage(QStringLiteral("Compartment 1"));
    Find<QCheckBox>("RawCheckBox")->click();
    auto* raw = Find<QLabel>("RawResult");
    ASSERT_TRUE(
        WaitUntil([&] { return !raw->text().isEmpty() && raw->text() != QStringLiteral("/"); }));
    const QString first = raw->text();
    ASSERT_TRUE(WaitUntil([&] { return raw->text() != first; }));
    ExpectReadable("after a live update");

    auto* expand = Find<QPushButton>("Expand");
    expand->click();
    ASSERT_EQ(expand->text(), QStringLiteral("Contract <<"));
    ExpectReadable("expanded");
    expand->click();
    ExpectReadable("contracted");
}

INSTANTIATE_TEST_SUITE_P(Families, WindowAccessibility,
                         ::testing::Values(Controller{"01.00.12", 'L'}, Controller{"02.05.00", 'M'},
                                           Controller{"11.02.05", 'L'}, Controller{"13.01.02", 'M'},
                                           Controller{"13.01.02", 'L'}, Controller{"13.03.02", 'M'},
                                           Controller{"15.01.00", 'L'}),
                         [](const auto& info) {
                             std::string name =
                                 std::string("V") + info.param.version + "_" + info.param.units;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace tvx::test
