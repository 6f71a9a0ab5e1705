// The about box's version, the version reader's split, and Help > Manual with and without its
// file.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "about/about_box.h"
#include "about/help_viewer.h"
#include "about/version_info.h"
#include "file/version_line.h"
#include "file/version_text.h"
#include "ui/help/help_menu.h"
#include "window_fixture.h"

namespace tvx {
namespace {

TEST(VersionReader, SplitsTheFileVersionAtItsPoints) {
    struct Case {
        const char* fileVersion;
        const char* major;
        const char* minor;
        const char* release;
        const char* build;
        const char* text;
    };
    const Case cases[] = {
        {"3.0.12.7", "3", "0", "12", "7", "3.012"},
        {"2.1.3.45", "2", "1", "3", "45", "2.13"},
        // A step without a point leaves its part empty and the rest as it was.
        {"1.0", "1", "", "", "0", "1."},
        {"7", "", "", "", "7", "."},
        {"", "", "", "", "", "."},
    };
    for (const Case& c : cases) {
        const about::GetApplicationFileVersionInfo info{QString::fromLatin1(c.fileVersion)};
        EXPECT_EQ(info.Major(), QLatin1String(c.major)) << c.fileVersion;
        EXPECT_EQ(info.Minor(), QLatin1String(c.minor)) << c.fileVersion;
        EXPECT_EQ(info.Release(), QLatin1String(c.release)) << c.fileVersion;
        EXPECT_EQ(info.Build(), QLatin1String(c.build)) << c.fileVersion;
        EXPECT_EQ(info.VersionText(), QLatin1String(c.text)) << c.fileVersion;
    }
}

TEST(AboutBox, ShowsThisBuildsVersionAsTheCalibrationFileNamesIt) {
    about::TAboutDlg box;
    const about::GetApplicationFileVersionInfo info;
    EXPECT_EQ(box.VersionText().toStdString(), ProgramVersionText());
    EXPECT_EQ(box.findChild<QLabel*>("Version")->text(),
              " Version: " + box.VersionText() + "   Build: " + info.Build());
    EXPECT_EQ(box.windowTitle(), "About Tarnovexa");
    // --version of every program says what the box says.
    EXPECT_EQ(VersionLine("tarnovexa-cli"), "tarnovexa-cli " + box.VersionText().toStdString() +
                                                " (build " + info.Build().toStdString() + ")");
    // Every caption fits its label whatever the font on this system.
    for (const char* name : {"Label1", "Version", "Label2", "WebLabel"}) {
        const QLabel* label = box.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
}

// Help > Manual, run from a working folder of the test's own.
class ManualTest : public test::WindowTest {
  protected:
    void SetUp() override {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        StartWindow();
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString previous_;
};

TEST_F(ManualTest, ShowsTheManualOfTheWorkingFolder) {
    QFile file(folder_.filePath("tarnovexa_help.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("CONNECTING\r\nPlug the cable in.\r\n");
    file.close();

    Action("Manual")->trigger();

    ASSERT_TRUE(form_->Help().View().isVisible());
    EXPECT_FALSE(form_->Help().View().isModal());
    EXPECT_EQ(form_->Help().View().findChild<QPlainTextEdit*>("HelpFile")->toPlainText(),
              "CONNECTING\nPlug the cable in.\n");
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();

    // Chosen again, the file is read again.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("READING\n");
    file.close();
    Action("Manual")->trigger();
    EXPECT_EQ(form_->Help().View().findChild<QPlainTextEdit*>("HelpFile")->toPlainText(),
              "READING\n");
}

// The manual itself: a contents list whose chapters all exist, and tables whose columns line up
// in the viewer's proportional font without a line of them wrapping at the viewer's size.
TEST(ManualText, ContentsAndColumnsThatLineUp) {
    about::THelpView view;
    QString error;
    ASSERT_TRUE(view.LoadFile(QStringLiteral(TARNOVEXA_MANUAL_PATH), &error))
        << error.toStdString();
    const auto* memo = view.findChild<QPlainTextEdit*>(QStringLiteral("HelpFile"));
    const QString text = memo->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));

    // Each entry of the contents ("   5.  The K.O.R.T. page ...") heads a chapter further on.
    const qsizetype contents = lines.indexOf(QStringLiteral("CONTENTS"));
    ASSERT_GE(contents, 0);
    int chapters = 0;
    const QRegularExpression entry(QStringLiteral("^ +(\\d+)\\. +(\\S.*)$"));
    qsizetype first = contents + 1;
    while (first < lines.size() && lines[first].isEmpty()) ++first;
    for (qsizetype i = first; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QRegularExpressionMatch m = entry.match(lines[i]);
        if (!m.hasMatch()) continue;
        const QString heading = m.captured(1) + QStringLiteral(". ") + m.captured(2).toUpper();
        EXPECT_NE(text.indexOf(QLatin1Char('\n') + heading.left(24)), -1) << heading.toStdString();
        ++chapters;
    }
    EXPECT_GE(chapters, 12);
    for (const char* topic :
         {"Reset Data", "Service report", "VIEW MENU", "Open calibration file", "PASSWORD",
          "SETTING THE CLOCK", "GLOSSARY", "Threshold", "Gain", "Dielectric Constant", "L6 (MIN-)"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;

    view.show();
    const QFontMetricsF metrics(memo->font());
    const qreal stop = memo->tabStopDistance();
    const qreal room = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        const qreal term = metrics.horizontalAdvance(line.left(tab));
        EXPECT_LT(term, stop) << "beyond the column: " << line.toStdString();
        EXPECT_LE(stop + metrics.horizontalAdvance(line.mid(tab + 1)), room)
            << "wraps: " << line.toStdString();
        EXPECT_FALSE(line.mid(tab + 1).contains(QLatin1Char('\t'))) << line.toStdString();
    }
}

TEST_F(ManualTest, SaysWhereItLookedWhenNoManualIsFound) {
    // The test program's folder holds no manual, and neither does the working folder.
    Action("Manual")->trigger();

    EXPECT_FALSE(form_->Help().View().isVisible());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const auto& shown = dialogs_.Messages().front();
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_TRUE(shown.text.contains("tarnovexa_help.txt")) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QDir::toNativeSeparators(folder_.path())))
        << shown.text.toStdString();
}

TEST_F(ManualTest, AManualThatCannotBeReadIsReportedNotShown) {
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("tarnovexa_help.txt"));
    Action("Manual")->trigger();
    EXPECT_FALSE(form_->Help().View().isVisible());
    ASSERT_EQ(dialogs_.Messages().size(), 1u) << ShownMessages();
    EXPECT_TRUE(dialogs_.Messages().front().text.contains("could not be read")) << ShownMessages();
}

}  // namespace
}  // namespace tvx
