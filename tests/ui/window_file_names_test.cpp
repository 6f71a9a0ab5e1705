// Every file the window names to the system, in a folder named outside ASCII as on a
// technician's laptop (C:\Users\Müller\Prüfung): the files chosen in the dialogs, the link
// trace, and the data location that holds the as-found copies.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file/file_name.h"
#include "file_bytes.h"
#include "support/calibration_text.h"
#include "ui/views/link_monitor_window.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::ReadBytes;
using Choice = ui::ComparisonAnswer::Choice;

// A folder name with letters outside ASCII; every path the tests hand to the window lies under it,
// so each one must survive every conversion between QString, UTF-8 and the system path without
// losing those letters.
const QString kFolder = QStringLiteral("Prüfung ÅÄÖ");

class WindowFileNamesTest : public test::WindowTest {
  protected:
    // The folder and the data location are set up before any window starts, so the as-found copies
    // made during a load also land under the non-ASCII path.
    WindowFileNamesTest() {
        QDir(folder_.path()).mkpath(kFolder);
        dataFolder_ = In("data");
        qputenv(Settings::kDataDirVariable, dataFolder_.toUtf8());
    }
    // Unset so that a later test does not inherit this test's data location.
    ~WindowFileNamesTest() override { qunsetenv(Settings::kDataDirVariable); }

    // The names passed in are ASCII literals, which Latin-1 reads unchanged; the non-ASCII part of
    // each path comes only from kFolder.
    QString In(const char* name) const {
        return QDir(folder_.filePath(kFolder)).filePath(QString::fromLatin1(name));
    }
    // The answer is queued before the action runs, because the action opens its file dialog at
    // once and takes the next queued file.
    void Choose(const char* action, const char* file) {
        dialogs_.ChooseFile(In(file));
        Action(action)->trigger();
    }
    // Runs the action and waits for the load it starts to say how it went.
    void LoadThrough(const char* action) {
        // Cleared first so that the wait sees only the message this load produces; Load becoming
        // enabled again marks the end of the load.
        dialogs_.ClearMessages();
        Action(action)->trigger();
        ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
        ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); }));
        EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();
    }
    std::string Company(const sim::SimController& c) const {
        return Trim(c.ElementText(id::kCompanyName, 0));
    }
    void ExpectNothingUnexpected() {
        for (const auto& shown : dialogs_.Messages())
            EXPECT_NE(shown.caption, "Warning") << ShownMessages();
        EXPECT_TRUE(dialogs_.Unexpected().isEmpty())
            << dialogs_.Unexpected().join('\n').toStdString();
    }
};

TEST_F(WindowFileNamesTest, SaveCompareLoadAndRestore) {
    const sim::SimController& controller = StartReadOfSmallController();
    const std::string company = Company(controller);
    Choose("Save", "own.tvx");
    const std::string own = ReadBytes(In("own.tvx"));
    ASSERT_FALSE(own.empty()) << ShownMessages();
    // Saving over an existing file keeps the previous file as own.BAK, byte for byte.
    Choose("Save", "own.tvx");
    EXPECT_EQ(ReadBytes(In("own.BAK")), own);

    {
        QFile changed(In("changed.tvx"));
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
        // A copy of the saved file with only the company field changed, so the comparison has one
        // known difference to find in its report.
        changed.write(
            QByteArray::fromStdString(test::WithLastField(own, "", "CO. NAME", "CHANGED FUELS")));
    }
    dialogs_.ChooseFile(In("changed.tvx"));
    // Queued in the order Compare asks for them: the file to compare, the choice of what to do,
    // and then the name of the report.
    dialogs_.AnswerComparison({Choice::kSaveReport, false});
    dialogs_.ChooseFile(In("compare.txt"));
    Action("Compare")->trigger();
    EXPECT_NE(ReadBytes(In("compare.txt")).find("CHANGED FUELS"), std::string::npos);

    dialogs_.ChooseFile(In("changed.tvx"));
    dialogs_.AnswerComparison({Choice::kLoad, false});
    LoadThrough("Load");
    EXPECT_EQ(Company(controller), "CHANGED FUELS");
    // The as-found copy went to the data location before the load wrote anything.
    const std::vector<AsFoundBackup> copies =
        AsFoundStore(PathFromUtf8(DataFolder().toStdString())).List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(QString::fromStdString(Utf8FromPath(copies[0].path))), own);

    // Restore offers the as-found copies as rows; row 0 is the copy made by the load above.
    dialogs_.ChooseRow(0);
    dialogs_.AnswerComparison({Choice::kLoad, false});
    LoadThrough("Restore");
    EXPECT_EQ(Company(controller), company);
    ExpectNothingUnexpected();
}

TEST_F(WindowFileNamesTest, HistoryReportAndAnOpenedFile) {
    StartReadOfSmallController();
    Choose("Save", "own.tvx");
    const std::string own = ReadBytes(In("own.tvx"));
    ASSERT_FALSE(own.empty()) << ShownMessages();

    dialogs_.ChooseFile(In("log.his"));
    Find<QAbstractButton>("HistorySave")->click();
    EXPECT_TRUE(QFile::exists(In("log.his")));

    Action("LinkMonitor")->trigger();
    ASSERT_NE(form_->Views().LinkMonitor(), nullptr);
    dialogs_.ChooseFile(In("trace.txt"));
    form_->Views().LinkMonitor()->findChild<QPushButton*>(QStringLiteral("MonitorSave"))->click();
    EXPECT_TRUE(QFile::exists(In("trace.txt")));

    // The report's text prompt is answered with a name outside ASCII, which must reach the PDF
    // without an error.
    dialogs_.AnswerText(QStringLiteral("Jo Müller"));
    Choose("ServiceReport", "report.pdf");
    EXPECT_EQ(ReadBytes(In("report.pdf")).substr(0, 4), "%PDF");

    // Saving an opened file backs it up to own.BAK just as a save from the controller does.
    Choose("OpenFile", "own.tvx");
    ASSERT_NE(form_->OpenedFile().File(), nullptr) << ShownMessages();
    Action("Save")->trigger();
    EXPECT_EQ(ReadBytes(In("own.BAK")), own);
    ExpectNothingUnexpected();
}

// A file that cannot be read is named as it is, in the window's words and in the system's.
TEST_F(WindowFileNamesTest, AFileThatCannotBeReadIsNamedAsItIs) {
    StartReadOfSmallController();
    for (const char* action : {"Load", "Compare", "OpenFile"}) {
        dialogs_.ClearMessages();
        Choose(action, "missing.tvx");
        ASSERT_EQ(dialogs_.Messages().size(), 1u) << action;
        // The path must appear twice, once in each wording of the message, and it matches only if
        // both copies keep the folder's letters intact.
        EXPECT_EQ(dialogs_.Messages()[0].text.count(In("missing.tvx")), 2) << ShownMessages();
    }
}

}  // namespace
}  // namespace tvx
