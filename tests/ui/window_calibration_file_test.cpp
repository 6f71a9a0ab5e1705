// A calibration file opened in the window on its own: edited with the pages' checks, applied into
// the file, saved and opened again; each family's catalogue; the controller's values kept and the
// line left quiet while a file is open; and the question before unsaved changes are left.
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <functional>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_document.h"
#include "file/calibration_writer.h"
#include "file_bytes.h"
#include "link/frame.h"
#include "request_log.h"
#include "sim/line_faults.h"
#include "test_catalogue.h"
#include "ui/arrays/array_table_model.h"
#include "ui/binding/control_binder.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "window_fixture.h"

namespace tvx::test {
namespace {

using Reply = ui::Dialogs::Reply;

// A nine-compartment file as a read of a controller with this software gives it.
std::string FileFor(const std::string& version) {
    auto head = ActivatedCatalogue(version);
    FillAsRead(*head);
    return BuildCalibrationText(*head, "1.00");
}

// The display text of a value of the file as it is on the disk now.
std::string OnDisk(const QString& path, std::uint8_t identifier, std::uint8_t compartment,
                   int column = 0, int row = 0) {
    OpenedDocument opened = OpenCalibrationDocument(path.toStdString());
    if (!opened.document) return "(not opened: " + opened.error + ")";
    const Element* e = opened.document->Head().Find(identifier, compartment, column, row);
    return e == nullptr ? "(none)" : Trim(DisplayText(*e));
}

class WindowCalibrationFile : public WindowTest {
  protected:
    QString Write(const char* name, const std::string& bytes) {
        const QString path = folder_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // Opens the file through the menu; true when the pages show it.
    bool Open(const QString& path) {
        dialogs_.ChooseFile(path);
        Action("OpenFile")->trigger();
        return form_->OpenedFile().File() != nullptr &&
               form_->OpenedFile().File()->Path() == path &&
               form_->Screen().Area().TabControl1()->isVisible();
    }
    // The window runs without any controller on the cable.
    void StartAlone() {
        StartWindow();
        ASSERT_TRUE(WaitUntil([this] { return !form_->Connection().Detecting(); }));
    }
    // Processes the refresh the window queues after an apply into the file.
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    QTabBar* Tabs() const { return form_->Screen().Area().TabControl1()->TabBar(); }
    QStringList TabCaptions() const {
        QStringList captions;
        for (int i = 0; i < Tabs()->count(); ++i) captions << Tabs()->tabText(i);
        return captions;
    }
    void SelectPage(const QString& caption) {
        Tabs()->setCurrentIndex(static_cast<int>(TabCaptions().indexOf(caption)));
        ASSERT_EQ(Tabs()->tabText(Tabs()->currentIndex()), caption);
    }
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Find<QLineEdit>(field);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    // A value of the file as the window holds it now.
    std::string InFile(std::uint8_t identifier, std::uint8_t compartment, int column = 0,
                       int row = 0) const {
        const Element* e = form_->OpenedFile().File()->Document().Head().Find(
            identifier, compartment, column, row);
        return e == nullptr ? "(none)" : Trim(DisplayText(*e));
    }
};

// Each case edits one value of a fresh copy of the file the way a technician does, applies it,
// saves the file and reads what the disk then holds.
struct EditCase {
    const char* name;
    const char* page;
    std::function<void()> edit;
    std::uint8_t identifier, compartment;
    int column, row;
    const char* saved;    // the value on the disk afterwards; null: unchanged
    const char* warning;  // the start of the warning shown, or null
};

TEST_F(WindowCalibrationFile, EditsAreAppliedIntoTheFileSavedAndOpenedAgain) {
    StartAlone();
    const std::string original = FileFor("13.01.02");
    const EditCase cases[] = {
        {"system value", "System Data", [this] { Type("CompanyEdit", "FLEETCO"); },
         id::kCompanyName, 0, 0, 0, "FLEETCO", nullptr},
        // L6 lowered: the levels keep their order, so nothing is asked first.
        {"warning level", "Compartment 2", [this] { Type("L6Edit", "1"); }, 43, '2', 0, 0, "1",
         nullptr},
        {"sealing margin", "K.O.R.T.", [this] { Type("SealingMargin1", "7"); }, 66, 0, 0, 0, "007",
         nullptr},
        {"refused value", "K.O.R.T.", [this] { Type("SealingMargin1", "4"); }, 66, 0, 0, 0, nullptr,
         "'4' is out of range."},
        {"level-volume row", "Compartment 3",
         [this] {
             Find<ui::TabControl>("TabControl2")->TabBar()->setCurrentIndex(1);
             TypeCell(form_->Screen().Area().ArrayGrid(), 2, 2, QStringLiteral("4321"));
             // Above row 3's volume: the curve check asks first, as on a controller.
             dialogs_.AnswerNext(true);
             Click("ApplyArray");
         },
         id::kLevelTable, '3', 2, 2, "4321.0", nullptr},
        {"product", "K.O.R.T.",
         [this] {
             TypeCell(form_->Screen().Area().ProductGrid(), 2, 1, QStringLiteral("DIESEL"));
             Click("PApply");
         },
         id::kProductList, 0, 1, 2, "DIESEL", nullptr},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("edited.tvx", original);
        ASSERT_TRUE(Open(path)) << ShownMessages();
        const std::string before = InFile(c.identifier, c.compartment, c.column, c.row);
        dialogs_.ClearMessages();
        SelectPage(QString::fromLatin1(c.page));
        c.edit();
        Click("PageApply");
        Settle();
        if (c.warning != nullptr) {
            ASSERT_EQ(dialogs_.Messages().size(), 1u) << ShownMessages();
            EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(QString::fromLatin1(c.warning)))
                << ShownMessages();
            EXPECT_FALSE(form_->OpenedFile().File()->Modified());
        } else {
            EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
            EXPECT_TRUE(form_->OpenedFile().File()->Modified());
            EXPECT_TRUE(form_->windowTitle().contains(QStringLiteral("edited.tvx")));
            EXPECT_TRUE(form_->isWindowModified());
        }
        Action("Save")->trigger();
        EXPECT_FALSE(form_->OpenedFile().File()->Modified());
        EXPECT_FALSE(form_->isWindowModified());
        EXPECT_EQ(OnDisk(path, c.identifier, c.compartment, c.column, c.row),
                  c.saved != nullptr ? std::string(c.saved) : before);
        // The file as it was is kept beside it; nothing else of the file changed.
        EXPECT_EQ(ReadBytes(folder_.filePath("edited.BAK")), original);
        OpenedDocument reopened = OpenCalibrationDocument(path.toStdString());
        ASSERT_TRUE(reopened.document);
        EXPECT_EQ(CompareFiles(original, reopened.document->Text()).size(),
                  c.saved != nullptr ? 1u : 0u);
        EXPECT_TRUE(dialogs_.Unexpected().empty())
            << dialogs_.Unexpected().join(", ").toStdString();
    }
}

TEST_F(WindowCalibrationFile, EachFamilysFileShowsWhatItsControllersHold) {
    StartAlone();
    struct Case {
        const char* version;
        bool productPage;   // the "K.O.R.T." tab
        bool wetlegStatus;  // identifier 46 present
        bool millimetres;   // "Millimetres [mm]" offered in the units list
        bool litres;
    };
    const Case cases[] = {
        {"01.00.12", false, false, false, true},
        {"02.00.00", false, false, true, false},
        {"11.02.05", true, true, false, true},
        {"13.01.02", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(Open(Write("family.tvx", FileFor(c.version)))) << ShownMessages();
        EXPECT_EQ(form_->OpenedFile().File()->Document().SoftwareVersion(), c.version);
        EXPECT_EQ(TabCaptions().contains(QStringLiteral("K.O.R.T.")), c.productPage);
        EXPECT_TRUE(TabCaptions().contains(QStringLiteral("Compartment 9")));
        const Element* wetleg = form_->OpenedFile().File()->Document().Head().Find(46, 0);
        EXPECT_EQ(wetleg != nullptr && wetleg->Present(), c.wetlegStatus);
        const auto* units = Find<QComboBox>("UnitsCombo");
        EXPECT_EQ(units->findText(QStringLiteral("Millimetres [mm]")) >= 0, c.millimetres);
        EXPECT_EQ(units->findText(QStringLiteral("Litres [L]")) >= 0, c.litres);
    }

    // A file that does not say which software it is for asks for the family.
    std::string unnamed = FileFor("13.01.02");
    const std::size_t software = unnamed.find("SOFTWARE");
    ASSERT_NE(software, std::string::npos);
    unnamed.erase(software, unnamed.find("\r\n", software) + 2 - software);
    const QString path = Write("unnamed.tvx", unnamed);
    dialogs_.ChooseRow(-1);
    EXPECT_FALSE(Open(path));
    EXPECT_EQ(form_->OpenedFile().File()->Path(), folder_.filePath("family.tvx"))
        << "the open file stays";
    dialogs_.ChooseRow(3);
    ASSERT_TRUE(Open(path));
    ASSERT_EQ(dialogs_.Lists().size(), 2u);
    EXPECT_EQ(dialogs_.Lists()[0].size(), 4);
    EXPECT_EQ(form_->OpenedFile().File()->Document().SoftwareVersion(),
              KnownSoftwareFamilies()[3].versionText);
    EXPECT_TRUE(TabCaptions().contains(QStringLiteral("K.O.R.T.")));
}

TEST_F(WindowCalibrationFile, RefusedFilesAndValuesAreToldWithTheirLines) {
    StartAlone();
    // A table row whose number is no number refuses the file, as a load would.
    std::string broken = FileFor("13.01.02");
    const std::size_t head = broken.find("LEVEL. DATA -->");
    const std::size_t row = broken.find("\r\n", head) + 2;
    broken.replace(row, 1, "X");
    ASSERT_FALSE(Open(Write("broken.tvx", broken)));
    EXPECT_EQ(form_->OpenedFile().File(), nullptr);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].caption, "Warning");
    EXPECT_TRUE(dialogs_.Messages()[0].text.contains(QStringLiteral("was not opened")));
    EXPECT_TRUE(dialogs_.Messages()[0].text.contains(QStringLiteral("line"))) << ShownMessages();

    // A value its rule refuses opens the file, and is named with its line.
    dialogs_.ClearMessages();
    std::string refused = FileFor("13.01.02");
    const std::size_t margin = refused.find("SEALING MARGIN 1");
    const std::size_t end = refused.find("\r\n", margin);
    const std::size_t tab = refused.rfind('\t', end);
    refused.replace(tab + 1, end - tab - 1, "AB1");
    ASSERT_TRUE(Open(Write("refused.tvx", refused)));
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const QString told = dialogs_.Messages()[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("SEALING MARGIN 1 'AB1'"))) << told.toStdString();
    const int line =
        static_cast<int>(std::count(refused.begin(), refused.begin() + margin, '\n')) + 1;
    EXPECT_TRUE(told.contains(QStringLiteral("line %1,").arg(line))) << told.toStdString();
}

TEST_F(WindowCalibrationFile, TheControllerIsKeptAsItWasAndHearsNothingWhileAFileIsOpen) {
    auto log = std::make_unique<RequestLog>();
    RequestLog& requests = *log;
    sim::SimController& controller = AddController(0);
    controller.AddFaultMode(std::move(log));
    StartWindow();
    WaitOnline();
    ReadAll();
    const QString company = Find<QLineEdit>("CompanyEdit")->text();
    const std::string atController = Trim(controller.ElementText(id::kCompanyName, 0));
    ASSERT_FALSE(company.isEmpty());

    const QString path = Write("office.tvx", FileFor("13.01.02"));
    ASSERT_TRUE(Open(path)) << ShownMessages();
    EXPECT_TRUE(form_->windowTitle().contains(QStringLiteral("Calibration file office.tvx")));
    EXPECT_EQ(PanelText("ConnectionPanel"), "File : office.tvx");
    EXPECT_EQ(Find<QLabel>("DataImg")->accessibleName(), "Calibration file office.tvx");
    EXPECT_FALSE(Action("Compare")->isEnabled());
    EXPECT_TRUE(Action("CloseFile")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("TimeDateGroup")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("DynamicData")->isEnabled());
    // An exchange under way when the file was opened may still end; after that, silence.
    const std::int64_t opened = clock_.NowMs();
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > opened + 2000; }));
    const std::size_t quiet = requests.Size();

    Type("CompanyEdit", "OFFICE");
    Click("PageApply");
    Settle();
    SelectPage(QStringLiteral("Compartment 1"));
    // A file has no live readings: none of its own, and none left over from the controller.
    for (const char* reading :
         {"LevelResult", "WaitFlagResult", "CompensatedLevel", "FidResult", "TicksResult",
          "RawResult", "SensorTempResult", "ProdTempActual", "ProdTemp0", "ProdTemp546"})
        EXPECT_EQ(Find<QLabel>(reading)->text(), QString()) << reading;
    const std::int64_t edited = clock_.NowMs();
    ASSERT_TRUE(WaitUntil([&] { return clock_.NowMs() > edited + 10000; }));
    EXPECT_EQ(requests.Size(), quiet) << "nothing is sent while a file is open";
    EXPECT_EQ(InFile(id::kCompanyName, 0), "OFFICE");
    EXPECT_EQ(form_->Connection().Thread()->WithCatalogue(
                  [](ElementHead& h) { return Trim(DisplayText(*h.Find(id::kCompanyName, 0))); }),
              atController);

    dialogs_.ReplyNext(Reply::kNo);
    Action("CloseFile")->trigger();
    EXPECT_EQ(form_->OpenedFile().File(), nullptr);
    EXPECT_EQ(ReadBytes(path), FileFor("13.01.02")) << "No leaves the file as it was";
    SelectPage(QStringLiteral("System Data"));
    EXPECT_EQ(Find<QLineEdit>("CompanyEdit")->text(), company);
    EXPECT_FALSE(form_->windowTitle().contains(QStringLiteral("office.tvx")));
    EXPECT_EQ(Find<QLabel>("DataImg")->accessibleName(), "Sondrelix controller data");
    EXPECT_TRUE(Find<QWidget>("TimeDateGroup")->isEnabled());
    EXPECT_TRUE(Action("Compare")->isEnabled());
    EXPECT_EQ(Trim(controller.ElementText(id::kCompanyName, 0)), atController);
    // The link is taken up again.
    EXPECT_TRUE(WaitUntil([&] { return requests.Size() > quiet; }));
    EXPECT_TRUE(
        WaitUntil([&] { return PanelText("ConnectionPanel").startsWith("Connection : "); }));
}

TEST_F(WindowCalibrationFile, AnOpenFileIsLoadedIntoTheControllerThroughTheUsualLoad) {
    sim::SimController& controller = StartReadOfSmallController();
    const QString path = folder_.filePath("truck.tvx");
    dialogs_.ChooseFile(path);
    Action("Save")->trigger();

    ASSERT_TRUE(Open(path)) << ShownMessages();
    Type("CompanyEdit", "LOADED");
    Click("PageApply");
    Settle();
    // Unsaved: the question comes first, and the file goes as it is then saved.
    dialogs_.ReplyNext(Reply::kYes);
    dialogs_.AnswerComparison({ui::ComparisonAnswer::Choice::kLoad, false});
    Action("Load")->trigger();
    EXPECT_EQ(form_->OpenedFile().File(), nullptr);
    ASSERT_EQ(dialogs_.Comparisons().size(), 1u);
    ASSERT_EQ(dialogs_.Comparisons()[0].rows.size(), 1u);
    EXPECT_EQ(dialogs_.Comparisons()[0].rows[0].file, "LOADED");
    ASSERT_TRUE(WaitUntil([this] { return !dialogs_.Messages().empty(); }));
    EXPECT_EQ(dialogs_.Messages().back().caption, "Information") << ShownMessages();
    EXPECT_EQ(Trim(controller.ElementText(id::kCompanyName, 0)), "LOADED");
    EXPECT_EQ(Find<QLineEdit>("CompanyEdit")->text(), "LOADED");
    EXPECT_TRUE(dialogs_.Unexpected().empty()) << dialogs_.Unexpected().join(", ").toStdString();
}

// Save as writes the open file under the name chosen and goes on with that file; the file it was
// opened from stays as it was. A name that cannot be written leaves the open file as it was.
TEST_F(WindowCalibrationFile, SaveAsGoesOnWithTheNewFileAndLeavesTheOldOne) {
    StartAlone();
    const std::string original = FileFor("13.01.02");
    const QString path = Write("depot.tvx", original);
    ASSERT_TRUE(Open(path)) << ShownMessages();
    EXPECT_TRUE(Action("SaveFileAs")->isEnabled());
    Type("CompanyEdit", "COPIED");
    Click("PageApply");
    Settle();

    dialogs_.ChooseFile(folder_.filePath("missing/copy.tvx"));
    Action("SaveFileAs")->trigger();
    EXPECT_EQ(dialogs_.FileDialogs().back().suggestedName, path);
    ASSERT_EQ(dialogs_.Messages().size(), 1u) << ShownMessages();
    EXPECT_TRUE(dialogs_.Messages()[0].text.contains(QStringLiteral("was not saved")));
    EXPECT_EQ(form_->OpenedFile().File()->Path(), path);
    EXPECT_TRUE(form_->OpenedFile().File()->Modified());

    const QString copy = folder_.filePath("copy.tvx");
    dialogs_.ChooseFile(copy);
    Action("SaveFileAs")->trigger();
    EXPECT_EQ(OnDisk(copy, id::kCompanyName, 0), "COPIED");
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(form_->OpenedFile().File()->Path(), copy);
    EXPECT_FALSE(form_->OpenedFile().File()->Modified());
    EXPECT_TRUE(form_->windowTitle().contains(QStringLiteral("copy.tvx")));
    EXPECT_EQ(Find<QLabel>("DataImg")->accessibleName(), "Calibration file copy.tvx");

    // Later changes and saves go to the new file.
    Type("CompanyEdit", "AGAIN");
    Click("PageApply");
    Settle();
    Action("Save")->trigger();
    EXPECT_EQ(OnDisk(copy, id::kCompanyName, 0), "AGAIN");
    EXPECT_EQ(ReadBytes(path), original);

    // A file of the earlier program is offered under today's extension: it is saved in today's
    // format. Cancelled, nothing changes.
    ASSERT_TRUE(Open(Write("older.imp", original)));
    dialogs_.ChooseFile(QString());
    Action("SaveFileAs")->trigger();
    EXPECT_EQ(dialogs_.FileDialogs().back().suggestedName, folder_.filePath("older.tvx"));
    EXPECT_EQ(form_->OpenedFile().File()->Path(), folder_.filePath("older.imp"));
    EXPECT_TRUE(dialogs_.Unexpected().empty()) << dialogs_.Unexpected().join(", ").toStdString();

    Action("CloseFile")->trigger();
    EXPECT_FALSE(Action("SaveFileAs")->isEnabled());
}

// The product list page's groups follow the software of what is shown. With the controller's
// link down when a file is left, nothing gates the page again until the link is back: the
// controller's page must come back as it was, not as the file had it.
TEST_F(WindowCalibrationFile, TheProductPageIsTheControllersAgainWhenTheFileIsClosedOffline) {
    sim::SimController& controller = StartReadOfSmallController();
    const char* groups[] = {"ProductListGroupBox", "ProductList"};
    SelectPage(QStringLiteral("K.O.R.T."));
    for (const char* group : groups) ASSERT_TRUE(Find<QWidget>(group)->isEnabled()) << group;
    controller.AddFaultMode(std::make_unique<sim::LoseRequests>(1.0));
    ASSERT_TRUE(WaitUntil([this] {
        return !form_->Connection().Online() && !form_->Connection().Thread()->ModeEntered();
    }));

    ASSERT_TRUE(Open(Write("family11.tvx", FileFor("11.02.05")))) << ShownMessages();
    SelectPage(QStringLiteral("K.O.R.T."));
    for (const char* group : groups) ASSERT_FALSE(Find<QWidget>(group)->isEnabled()) << group;

    Action("CloseFile")->trigger();
    ASSERT_EQ(form_->OpenedFile().File(), nullptr);
    ASSERT_TRUE(form_->Screen().Area().TabControl1()->isVisible());
    SelectPage(QStringLiteral("System Data"));
    SelectPage(QStringLiteral("K.O.R.T."));
    for (const char* group : groups) EXPECT_TRUE(Find<QWidget>(group)->isEnabled()) << group;
    EXPECT_TRUE(Find<QTableView>("TvxArray")->isEnabled());
}

TEST_F(WindowCalibrationFile, UnsavedChangesAreAskedAboutBeforeTheFileIsLeft) {
    StartAlone();
    const std::string original = FileFor("13.01.02");
    struct Case {
        const char* name;
        Reply reply;
        bool leaves;
        bool saved;
    };
    const Case cases[] = {
        {"Yes saves", Reply::kYes, true, true},
        {"No discards", Reply::kNo, true, false},
        {"Cancel stays", Reply::kCancel, false, false},
    };
    const std::function<void()> ways[] = {
        [this] { Action("CloseFile")->trigger(); },
        [this] {
            dialogs_.ChooseFile(Write("other.tvx", FileFor("11.02.05")));
            Action("OpenFile")->trigger();
        },
        [this] { CloseWindow(); },
    };
    for (const auto& leave : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!form_->isVisible()) StartAlone();
            const QString path = Write("asked.tvx", original);
            const std::string company = OnDisk(path, id::kCompanyName, 0);
            ASSERT_TRUE(Open(path));
            Type("CompanyEdit", "CHANGED");
            Click("PageApply");
            Settle();
            ASSERT_TRUE(form_->OpenedFile().File()->Modified());
            const auto asked = dialogs_.Questions().size();
            dialogs_.ReplyNext(c.reply);
            leave();
            ASSERT_EQ(dialogs_.Questions().size(), asked + 1);
            EXPECT_TRUE(dialogs_.Questions().back().contains(QStringLiteral("asked.tvx")));
            const bool stillOpen = form_->isVisible() && form_->OpenedFile().File() != nullptr &&
                                   form_->OpenedFile().File()->Path() == path;
            EXPECT_EQ(stillOpen, !c.leaves);
            EXPECT_EQ(OnDisk(path, id::kCompanyName, 0), c.saved ? "CHANGED" : company);
            if (stillOpen) {
                EXPECT_TRUE(form_->OpenedFile().File()->Modified());
                dialogs_.ReplyNext(Reply::kNo);
                Action("CloseFile")->trigger();
            }
        }
    }
}

// The file takes a page's writes at once, and tells their end as a controller's transfer does:
// the pages follow what it kept, also when the file is being left at that moment.
TEST_F(WindowCalibrationFile, WhatTheFileTakesIsShownBeforeTheFileIsLeft) {
    StartAlone();
    const std::string original = FileFor("13.01.02");

    // A new number of compartments: the tabs follow it, as after a controller's read.
    ASSERT_TRUE(Open(Write("fewer.tvx", original)));
    Find<QComboBox>("CompartmentCombo")->setCurrentText("2");
    Click("PageApply");
    Settle();
    EXPECT_TRUE(form_->Screen().Area().TabControl1()->isVisible());
    EXPECT_EQ(TabCaptions().filter(QStringLiteral("Compartment")),
              QStringList({QStringLiteral("Compartment 1"), QStringLiteral("Compartment 2")}));
    EXPECT_EQ(InFile(id::kNumberOfCompartments, 0), "2");

    // Changes typed but not applied are kept when the file is closed, saved, and the window
    // goes back to its start screen, where nothing of a controller is shown.
    const QString path = Write("left.tvx", original);
    dialogs_.ReplyNext(Reply::kNo);  // fewer.tvx is not saved
    ASSERT_TRUE(Open(path));
    Type("CompanyEdit", "KEPT");
    dialogs_.AnswerNext(true);
    dialogs_.ReplyNext(Reply::kYes);
    Action("CloseFile")->trigger();
    Settle();
    EXPECT_EQ(form_->OpenedFile().File(), nullptr);
    EXPECT_EQ(OnDisk(path, id::kCompanyName, 0), "KEPT");
    EXPECT_TRUE(form_->Screen().Area().TabControl1()->isHidden());
    EXPECT_TRUE(dialogs_.Unexpected().empty()) << dialogs_.Unexpected().join(", ").toStdString();
}

}  // namespace
}  // namespace tvx::test
