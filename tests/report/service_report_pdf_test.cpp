// The service report's PDF, read back as text: what a customer gets to see for each kind of visit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_writer.h"
#include "file/service_report.h"
#include "report/service_report_output.h"
#include "test_catalogue.h"

namespace tvx {
namespace {

namespace fs = std::filesystem;

// pdftotext's layout output with each run of blanks made one and empty lines left out, so that a
// table row reads as its cells in order, one row a line.
std::string PdfText(const fs::path& pdf) {
    // The path is single-quoted for the shell, and the trailing "-" makes pdftotext write to
    // standard output.
    const std::string command =
        std::string(TARNOVEXA_PDFTOTEXT) + " -layout '" + pdf.string() + "' -";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    // If the pipe cannot be opened, the text is empty, so every expected line fails its check and
    // prints the empty text.
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    // "  Row   Before  \n\n2" becomes "Row Before\n2": blanks are dropped at line starts and after
    // a blank, trailing blanks are trimmed, and repeated newlines are dropped.
    std::string squeezed;
    for (const char c : text) {
        if (c == '\n') {
            while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
            // A newline is kept only when it ends a non-empty line, which leaves out empty lines,
            // including leading ones.
            if (squeezed.empty() || squeezed.back() == '\n') continue;
        } else if (c == ' ' &&
                   (squeezed.empty() || squeezed.back() == ' ' || squeezed.back() == '\n')) {
            continue;
        }
        squeezed += c;
    }
    return squeezed;
}

// One kind of visit: `found` sets the values the as-found copy is built from, and `visit` then
// changes them into the values after.
struct PdfCase {
    const char* name;
    bool asFoundCopy;
    std::function<void(ElementHead&)> found;
    std::function<void(ElementHead&)> visit;
    std::vector<std::string> shown;   // lines (or parts of one) the PDF holds
    std::vector<std::string> absent;  // texts it must not hold
};

class ServiceReportPdfTest : public testing::TestWithParam<PdfCase> {
  protected:
    ServiceReportPdfTest() {
        // The random seed and the case name in the folder keep cases and repeated runs from
        // sharing a folder.
        folder = fs::temp_directory_path() /
                 ("tvx-report-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + std::string(GetParam().name));
        fs::create_directories(folder);
    }
    // Runs even after a failed ASSERT, so the PDF never outlives its case.
    ~ServiceReportPdfTest() override { fs::remove_all(folder); }
    fs::path folder;
};

void Nothing(ElementHead&) {}

TEST_P(ServiceReportPdfTest, ShowsTheVisitAsTheCustomerReadsIt) {
    const PdfCase& c = GetParam();
    auto head = test::ActivatedCatalogue();
    test::FillAsRead(*head);
    // The controller's date "161226" and time "212958" appear in the report as 2026-12-16
    // 21:29:58.
    StoreText(*head->Find(id::kVehicleId, 0), "TK7");
    StoreText(*head->Find(id::kDate, 0), "161226");
    StoreText(*head->Find(id::kTime, 0), "212958");
    c.found(*head);
    // Built after `found` and before `visit`, so this text holds the before values.
    const std::string asFound = BuildCalibrationText(*head, "1.00");
    c.visit(*head);
    ServiceReportInput input{
        {}, "TK7_A1_20261216-090500.tvx", "Jo Smith", {2026, 12, 16, 21, 30, 5}, "1.00"};
    // Without this, asFoundBytes stays empty, which gives the "no as-found copy" wording that
    // NoAsFoundCopy expects.
    if (c.asFoundCopy) input.asFoundBytes = asFound;
    const ServiceReportOutcome outcome = BuildServiceReport(*head, input);
    ASSERT_TRUE(outcome.ok) << outcome.error;

    const fs::path pdf = folder / "Report.PDF";  // the extension in any case asks for a PDF
    const SaveOutcome saved = report::SaveServiceReport(outcome.report, pdf);
    ASSERT_TRUE(saved.ok) << saved.error;
    std::ifstream in(pdf, std::ios::binary);
    // Checks the file's first four bytes for the PDF signature before converting it, so a text
    // file saved under this name fails here.
    std::string start(4, '\0');
    in.read(start.data(), 4);
    ASSERT_EQ(start, "%PDF");

    const std::string text = PdfText(pdf);
    std::vector<std::string> shown = {"Service report",
                                      "Vehicle identification TK7",
                                      "Date and time of this computer 2026-12-16 21:30:05",
                                      "Date and time of the controller 2026-12-16 21:29:58",
                                      "Technician Jo Smith",
                                      "Sensor serial number, compartment 9 A9",
                                      "Warning levels",
                                      "Customer's signature"};
    shown.insert(shown.end(), c.shown.begin(), c.shown.end());
    // The check is a substring search, so an expected entry may span lines with "\n", as the table
    // rows do; a failure prints the whole text.
    for (const std::string& s : shown)
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Visits, ServiceReportPdfTest,
    testing::Values(
        PdfCase{"NoChange",
                true,
                Nothing,
                Nothing,
                {"As found taken 2026-12-16 09:05:00 (copy TK7_A1_20261216-090500.tvx)",
                 "None: the controller holds the values it was found with.",
                 "The values after (Now) are the controller's own answers"},
                {"Page Field Before After", "before and after"}},
        PdfCase{"OneValueChanged",
                true,
                [](ElementHead& h) { StoreReal(*h.Find(id::kWarningLevelFirst, '2'), 1234); },
                [](ElementHead& h) { StoreReal(*h.Find(id::kWarningLevelFirst, '2'), 4321); },
                {"Page Field Before After\nCompartment 2 L2 (MAX+) (L) 1234 4321\n",
                 // the warning levels, as found and now
                 "Compartment 2 L2 (MAX+) (L) 1234 4321\nCompartment 2 L3 (L)"},
                {"None:", "before and after"}},
        PdfCase{"TableRowChanged",
                true,
                [](ElementHead& h) {
                    // Row 2 starts with level 100 and volume 200; the visit changes only the
                    // volume to 999.5, so the level shows 100.0 before and after.
                    StoreReal(*h.Find(id::kLevelTable, '3', 1, 2), 100);
                    StoreReal(*h.Find(id::kLevelTable, '3', 2, 2), 200);
                },
                [](ElementHead& h) { StoreReal(*h.Find(id::kLevelTable, '3', 2, 2), 999.5); },
                {"Compartment 3 Level Data row 2 100.0 | 200.0 100.0 | 999.5",
                 "Compartment 3, Level Volume Array: before and after", "as found", "as left",
                 "Row Before LEVEL[mm] Before VOLUME[L] After LEVEL[mm] After VOLUME[L]",
                 "\n2 100.0 200.0 100.0 999.5\n"},
                {"Thermal Drift Array"}},
        PdfCase{"NoAsFoundCopy",
                false,
                Nothing,
                [](ElementHead& h) { StoreText(*h.Find(id::kCompanyName, 0), "OTHER"); },
                {"As found no as-found copy of this vehicle\n",
                 "Not known: there is no as-found copy of this vehicle; the values shown are those "
                 "found now.",
                 "Compartment Level Now"},
                {"Page Field Before After", "As found Now"}}),
    [](const testing::TestParamInfo<PdfCase>& info) { return std::string(info.param.name); });

// Any name other than a PDF one gets exactly ServiceReportText's output, byte for byte.
TEST(ServiceReportOutputTest, AnyOtherNameGetsTheTextForm) {
    ServiceReport r;
    r.vehicleId = "TK7";
    const fs::path path = fs::temp_directory_path() / "tvx-report-text-form.txt";
    ASSERT_TRUE(report::SaveServiceReport(r, path).ok);
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into one string and compared exactly.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), ServiceReportText(r));
    fs::remove(path);
}

}  // namespace
}  // namespace tvx
