// The Sondrelix Data menu: the window's save against the command line's file for the same
// controller, and loads that are taken, refused, partly not taken or cut off by a lost link.
#include <QFile>
#include <QProgressBar>

#include "data/element.h"
#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file_bytes.h"
#include "programs.h"
#include "support/calibration_text.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::ReadBytes;
using test::WindowTest;
using test::WriteBytes;

using test::WithLastField;

const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1";

class WindowFileTest : public WindowTest {
  protected:
    // One compartment with short tables keeps a load to a few hundred requests.
    void StartRead() { controller_ = &StartReadOfSmallController(); }
    QString Save(const char* name) {
        const QString path = folder_.filePath(name);
        dialogs_.ChooseFile(path);
        Action("Save")->trigger();
        return path;
    }
    // Loads the bytes as a file and waits for the window to say how it went.
    const test::ScriptedDialogs::Shown& Load(const std::string& bytes) {
        const QString path = folder_.filePath("load.tvx");
        WriteBytes(path, bytes);
        dialogs_.ClearMessages();
        dialogs_.ChooseFile(path);
        dialogs_.AnswerComparison({ui::ComparisonAnswer::Choice::kLoad, false});
        Action("Load")->trigger();
        EXPECT_FALSE(Action("Load")->isEnabled()) << "the menus wait for the load";
        EXPECT_FALSE(Action("Save")->isEnabled());
        EXPECT_FALSE(Action("Connect1")->isEnabled());
        EXPECT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
        static const test::ScriptedDialogs::Shown kNone{};
        return dialogs_.Messages().empty() ? kNone : dialogs_.Messages().back();
    }
    std::string ControllerCompany() const {
        return Trim(controller_->ElementText(id::kCompanyName, 0));
    }
    void ExpectMenusBack() {
        EXPECT_TRUE(Action("Load")->isEnabled());
        EXPECT_TRUE(Action("Save")->isEnabled());
        EXPECT_TRUE(Action("Connect1")->isEnabled());
    }

    sim::SimController* controller_ = nullptr;
};

TEST_F(WindowFileTest, SaveWritesTheSameBytesAsTheCommandLine) {
    AddController(0);  // the simulator's defaults, as tarnovexa-sim starts with them
    StartWindow();
    WaitOnline();
    ReadAll();
    const QString path = Save("window.tvx");
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    ASSERT_EQ(dialogs_.FileDialogs().size(), 1u);
    EXPECT_EQ(dialogs_.FileDialogs().front().defaultSuffix, "tvx");
    EXPECT_EQ(dialogs_.FileDialogs().front().filters, QStringList{"Tarnovexa Data File (*.tvx)"});
    // Named after the vehicle and the day, as the service report is.
    const QString vehicle = QString::fromStdString(
        AsFoundStore::NamePart(Trim(controllers_.front()->ElementText(id::kVehicleId, 0))));
    EXPECT_EQ(dialogs_.FileDialogs().front().suggestedName,
              QStringLiteral("Calibration %1 2027-03-03.tvx").arg(vehicle));

    e2e::TempFolder cliFolder;
    const std::string link = cliFolder.Path() + "/com";
    e2e::SimProcess sim(
        link, {"--version", "13.01.02", "--compartments", "4", "--seed", "1", "--no-pacing"});
    ASSERT_TRUE(sim.Ready());
    const std::string cliFile = cliFolder.Path() + "/cli.tvx";
    const e2e::ProgramResult cli = e2e::RunProgram(
        TARNOVEXA_CLI_PATH, {"read", "--port", link, "-o", cliFile, "--exchange-pause", "0"},
        {"TARNOVEXA_CONFIG_DIR=" + cliFolder.Path()});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::string windowBytes = ReadBytes(path);
    ASSERT_FALSE(windowBytes.empty());
    EXPECT_EQ(windowBytes, ReadBytes(QString::fromStdString(cliFile)));
}

TEST_F(WindowFileTest, SaveKeepsTheOldFileAsBackupAndSaysWhenItCannotWrite) {
    StartRead();
    const QString path = Save("kept.tvx");
    const std::string first = ReadBytes(path);
    ASSERT_FALSE(first.empty());
    Save("kept.tvx");
    EXPECT_EQ(ReadBytes(folder_.filePath("kept.BAK")), first);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();

    // A cancelled dialog saves nothing; a folder that does not exist is reported.
    dialogs_.ChooseFile(QString());
    Action("Save")->trigger();
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    Save("no-such-folder/x.tvx");
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages().front().caption, "Warning");
    EXPECT_TRUE(dialogs_.Messages().front().text.contains("was not saved"));
    ExpectMenusBack();
}

TEST_F(WindowFileTest, ALoadTheControllerTakesIsToldDone) {
    StartRead();
    const std::string saved = ReadBytes(Save("own.tvx"));
    const auto& told = Load(WithLastField(saved, "", "CO. NAME", "LOADED FUELS"));
    EXPECT_EQ(told.caption, "Information") << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("holds every value")) << told.text.toStdString();
    EXPECT_EQ(ControllerCompany(), "LOADED FUELS");
    ExpectMenusBack();
    EXPECT_TRUE(PanelText("ActivityPanel").startsWith(" Company : LOADED FUELS"));
    // The pages came back with their live poll lists queued; nothing of the load is left.
    EXPECT_LE(form_->Connection().Thread()->QueuedTasks(), 2u);
    ASSERT_TRUE(WaitUntil([this] { return form_->Connection().Thread()->QueuedTasks() == 0; }));
    EXPECT_EQ(ControllerCompany(), "LOADED FUELS");
}

TEST_F(WindowFileTest, ValuesTheControllerKeepsAreListed) {
    StartRead();
    const std::string saved = ReadBytes(Save("own.tvx"));
    const auto& told = Load(WithLastField(saved, kCompartment1, "C/HEIGHT", "400"));
    EXPECT_EQ(told.caption, "Warning");
    EXPECT_TRUE(told.text.contains("otherwise")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("compartment 1, C/HEIGHT")) << told.text.toStdString();
    ExpectMenusBack();
}

TEST_F(WindowFileTest, ARefusedFileWritesNothingAndTheControllerIsReadAgain) {
    // Without the comparison first, which would refuse the file before the load.
    settings_->SetCompareBeforeLoad(false);
    StartRead();
    const std::string saved = ReadBytes(Save("own.tvx"));
    const std::string before = ControllerCompany();
    // The company is set from the file before the reader finds the file cut short.
    const std::string changed = WithLastField(saved, "", "CO. NAME", "HALF A FILE");
    const auto& told = Load(changed.substr(0, changed.size() / 2));
    EXPECT_EQ(told.caption, "Warning");
    EXPECT_TRUE(told.text.startsWith("The file was not loaded: ")) << told.text.toStdString();
    EXPECT_EQ(ControllerCompany(), before);

    // The pages come back with what the controller holds, not the file's first half.
    ASSERT_TRUE(WaitUntil([this] {
        return PanelText("ActivityPanel").startsWith(" Company : ") && Action("Save")->isEnabled();
    }));
    EXPECT_EQ(PanelText("ActivityPanel").section("  ", 0, 0),
              " Company : " + QString::fromStdString(before));
    ExpectMenusBack();
}

TEST_F(WindowFileTest, AFileThatCannotBeReadChangesNothing) {
    StartRead();
    // The page's poll lists may still wait for the thread: count what is queued from here.
    const std::uint64_t queued = form_->Connection().Thread()->TasksQueuedSoFar();
    dialogs_.ChooseFile(folder_.filePath("missing.tvx"));
    Action("Load")->trigger();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages().front().text.contains("missing.tvx"));
    ExpectMenusBack();
    EXPECT_EQ(form_->Connection().Thread()->TasksQueuedSoFar(), queued);
}

// Every setting and table cell the controller holds, as text; not its clock and readings, which
// move while the window polls them.
std::vector<std::string> Snapshot(const sim::SimController& controller) {
    std::vector<std::string> values;
    for (const Element* e : controller.Catalogue().Elements()) {
        const std::uint8_t c = e->Class();
        if (c == cls::kClock || c == cls::kSystemStatus || c == cls::kCompartmentReading ||
            c == cls::kVolumeReading)
            continue;
        values.push_back(
            controller.ElementText(e->Identifier(), e->Compartment(), e->Column(), e->Row()));
    }
    return values;
}

TEST_F(WindowFileTest, ALoadCutOffByALostLinkDoesNotResumeWhenTheLinkReturns) {
    StartRead();
    const std::string saved = ReadBytes(Save("own.tvx"));
    std::string changed = WithLastField(saved, "", "CO. NAME", "NEVER ALL WRITTEN");
    changed = WithLastField(changed, kCompartment1, "L3 [L]", "4321");
    const QString path = folder_.filePath("load.tvx");
    WriteBytes(path, changed);
    dialogs_.ChooseFile(path);
    dialogs_.AnswerComparison({ui::ComparisonAnswer::Choice::kLoad, false});
    // L3 4321 stands above this controller's small table: loaded all the same.
    dialogs_.AnswerNext(true);
    Action("Load")->trigger();
    // The cable is pulled while the file's values are being written.
    ASSERT_TRUE(WaitUntil([this] {
        auto* gauge = form_->findChild<QProgressBar*>(QStringLiteral("Gauge"));
        return gauge != nullptr && gauge->format().startsWith("Writing values");
    }));
    simPorts_.SetPlugged(Device(0), false);
    ASSERT_TRUE(WaitUntil([this] { return Action("Load")->isEnabled(); })) << ShownMessages();
    ASSERT_FALSE(dialogs_.Messages().empty());
    EXPECT_TRUE(dialogs_.Messages().back().text.startsWith("The load did not complete"))
        << ShownMessages();
    EXPECT_EQ(form_->Connection().Thread()->QueuedTasks(), 0u);
    const std::vector<std::string> atTheCut = Snapshot(*controller_);

    simPorts_.SetPlugged(Device(0), true);
    WaitOnline();
    // A while online: nothing of the load runs by itself.
    const std::int64_t until = clock_.NowMs() + 5000;
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > until; }));
    EXPECT_EQ(Snapshot(*controller_), atTheCut);
    EXPECT_TRUE(form_->Connection().Thread()->AllTasksEnded());
}

}  // namespace
}  // namespace tvx
