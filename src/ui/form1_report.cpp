// "Service report..." wired to its part.
#include "settings/settings.h"
#include "ui/form1.h"
#include "ui/records/visit_recorder.h"
#include "ui/service_report/service_report_maker.h"
#include "ui/status/status_panels.h"

namespace tvx::ui {

void TForm1::ConnectServiceReport() {
    // The report part can refresh the pages, write to the activity panel, take the visit's name
    // from the recorder, and tell the recorder where the report was written.
    report_ = std::make_unique<ServiceReportMaker>(ServiceReportMaker::Setup{
        *this, dialogs_, settings_, values_, [this] { RefreshPages(); },
        [this](const QString& text) { status_->SetActivity(text); },
        [this] { return recorder_->VisitName(); },
        [this](const std::filesystem::path& report) { recorder_->ReportWritten(report); }});
}

void TForm1::ServiceReportClick() { report_->Make(); }

// The records view belongs to the recorder, whose item is added in BuildMenu.
void TForm1::VehicleRecordsClick() { recorder_->ShowRecords(); }

}  // namespace tvx::ui
