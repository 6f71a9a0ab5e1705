// "Service report...": the technician's name asked once, a name offered for the file, and the
// report of what changed since the vehicle's as-found copy.
#include <QDate>
#include <QFile>
#include <filesystem>

#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file/version_text.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::WindowTest;

// Reads the whole file into a string; a file that cannot be opened gives an empty string, so a
// later find fails the check instead of throwing.
std::string ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

class WindowReportTest : public WindowTest {
  protected:
    // Points the data folder at the test's temporary folder, where the as-found copy below is
    // written and where the report looks for it; the destructor clears the variable so later tests
    // start without it.
    WindowReportTest() { qputenv(Settings::kDataDirVariable, folder_.path().toLocal8Bit()); }
    ~WindowReportTest() override { qunsetenv(Settings::kDataDirVariable); }

    // The file dialog's answer is queued before the action fires, since the report asks for its
    // path when triggered.
    QString Report(const char* name) {
        const QString path = folder_.filePath(QString::fromLatin1(name));
        dialogs_.ChooseFile(path);
        Action("ServiceReport")->trigger();
        return path;
    }
};

TEST_F(WindowReportTest, ReportsTheChangeSinceTheAsFoundCopyAndRemembersTheTechnician) {
    sim::SimConfig config;
    config.compartments = 1;
    sim::SimController& controller = AddController(0, config);
    StartWindow();
    WaitOnline();
    EXPECT_FALSE(Action("ServiceReport")->isEnabled()) << "nothing read yet";
    ReadAll();
    ASSERT_TRUE(Action("ServiceReport")->isEnabled());

    // The values as found, kept before the visit changed the company's name.
    const std::string before = Trim(controller.ElementText(id::kCompanyName, 0));
    // The copy is taken on the connection's thread before the company changes, so the report has a
    // baseline that differs from the next read in exactly one value.
    const AsFoundCopy copy = form_->Connection().Thread()->WithCatalogue(
        [](ElementHead& h) { return TakeAsFoundCopy(h, ProgramVersionText()); });
    ASSERT_TRUE(AsFoundStore(std::filesystem::path(folder_.path().toStdString()))
                    .Write(copy, {2026, 12, 16, 9, 5, 0})
                    .ok);
    const std::string company = "NEW COMPANY    ";  // the field's 15 characters
    // The new name is written straight into the simulated controller, unseen by the window until
    // the second ReadAll brings it into the catalogue.
    ASSERT_TRUE(controller.SetElementBytes(
        id::kCompanyName, 0, 0, 0, std::vector<std::uint8_t>(company.begin(), company.end())));
    ReadAll();

    // The answer carries spaces around the name; the report line and the stored setting both
    // expect it trimmed.
    dialogs_.AnswerText(QStringLiteral("  Jo Smith "));
    const QString first = Report("first.txt");
    ASSERT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join(u'\n').toStdString();
    const std::string vehicle =
        AsFoundStore::NamePart(Trim(controller.ElementText(id::kVehicleId, 0)));
    EXPECT_EQ(dialogs_.FileDialogs().back().suggestedName.toStdString(),
              "Service report " + vehicle + " " +
                  QDate::currentDate().toString(Qt::ISODate).toStdString() + ".pdf");
    const std::string text = ReadText(first);
    EXPECT_NE(text.find("Technician:\tJo Smith\r\n"), std::string::npos) << text;
    // Exactly one changed value is expected: the company, the copy's text before and the trimmed
    // new name after.
    EXPECT_NE(text.find("Values changed: 1\r\nPage\tField\tBefore\tAfter\r\nSystem Data\tCompany "
                        "Name\t" +
                        before + "\tNEW COMPANY\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Settings(SettingsFile()).Technician(), QStringLiteral("Jo Smith"));

    // The name is asked once: the next report goes straight to the file dialog, here as a PDF.
    const QString second = Report("second.pdf");
    EXPECT_TRUE(dialogs_.Unexpected().isEmpty()) << dialogs_.Unexpected().join(u'\n').toStdString();
    // The chosen name ends in .pdf, and a PDF file begins with the bytes %PDF.
    EXPECT_EQ(ReadText(second).substr(0, 4), "%PDF");
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
}

}  // namespace
}  // namespace tvx
