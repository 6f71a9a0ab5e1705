#pragma once

#include <filesystem>

#include "file/file_save.h"
#include "file/service_report.h"

namespace tvx::report {

// Draws the report onto A4 pages with Qt's own PDF writer: the identification, the values
// changed, each changed table before and after beside its curve, the warning levels and the
// customer's signature. Needs a QGuiApplication (the offscreen platform will do). The file is
// written completely or not at all.
SaveOutcome SaveServiceReportPdf(const ServiceReport& report, const std::filesystem::path& path);

// The form the name asks for: a PDF for ".pdf" (in any case), the text form otherwise.
SaveOutcome SaveServiceReport(const ServiceReport& report, const std::filesystem::path& path);

}  // namespace tvx::report
