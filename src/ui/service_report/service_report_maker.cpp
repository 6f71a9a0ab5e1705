// "Service report...": the record of the visit for the customer, from the values read and the
// vehicle's latest as-found copy.
#include "ui/service_report/service_report_maker.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "data/element_ids.h"
#include "file/as_found_store.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "file/service_report.h"
#include "file/version_text.h"
#include "report/service_report_output.h"
#include "settings/backup_time.h"
#include "settings/settings.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/value_source.h"

namespace tvx::ui {

namespace {

// Used as the title of both the name question and the save dialog.
const QString kReportCaption = QStringLiteral("Service report");

}  // namespace

ServiceReportMaker::ServiceReportMaker(Setup setup)
    : window_(setup.window),
      dialogs_(setup.dialogs),
      settings_(setup.settings),
      values_(setup.values),
      refreshPages_(std::move(setup.refreshPages)),
      tell_(std::move(setup.tell)),
      visit_(std::move(setup.visit)),
      written_(std::move(setup.written)) {}

void ServiceReportMaker::BuildMenu(QMenu& data, std::function<void()> click) {
    action_ = AddMenuItem(data, QStringLiteral("ServiceReport"),
                          QStringLiteral("Ser&vice report..."), std::move(click));
    // The item stays unavailable until EnableMenu(true) is called.
    action_->setEnabled(false);
}

void ServiceReportMaker::EnableMenu(bool enabled) { action_->setEnabled(enabled); }

void ServiceReportMaker::Make() {
    // No report is made without values.
    if (!values_.Have()) return;
    // Asked once, then kept in the settings file; asked again only when it was never given.
    QString technician = settings_.Technician();
    if (technician.isEmpty()) {
        technician =
            dialogs_
                .AskText(&window_, kReportCaption,
                         QStringLiteral("Technician's name, as the report shows it:"), QString())
                .trimmed();
        // An empty or whitespace-only answer ends the command without storing a name.
        if (technician.isEmpty()) return;
        settings_.SetTechnician(technician);
        // Written to the settings file at once, so later reports do not ask again.
        settings_.Sync();
    }

    // Trimmed here, and the same text names the file and selects the vehicle's as-found copies.
    const std::string vehicle =
        values_.With([](ElementHead& h) { return Trim(h.RawText(id::kVehicleId, 0)); });
    // One timestamp serves both the suggested file name and the report's host time, so the two
    // agree.
    const BackupTime now = BackupTimeOf(QDateTime::currentDateTime());
    const FileDialogRequest request{
        kReportCaption,
        {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("Text file (*.txt)")},
        QStringLiteral("pdf"),
        QString::fromStdString(ServiceReportFileName(vehicle, now, ".pdf"))};
    const QString path = dialogs_.SaveFileName(&window_, request);
    if (path.isEmpty()) return;

    ServiceReportInput input;
    input.technician = technician.toStdString();
    input.programVersion = ProgramVersionText();
    input.hostTime = now;
    input.visit = visit_();
    const AsFoundStore store(PathFromUtf8(Settings::DataFolder().toStdString()));
    // The first copy List returns is used. With no copies, the report is built without as-found
    // bytes or name.
    if (const std::vector<AsFoundBackup> copies = store.List(vehicle); !copies.empty()) {
        std::string bytes;
        std::string error;
        // An unreadable copy stops the report entirely rather than leaving the comparison out.
        if (!ReadFileBytes(copies.front().path, bytes, error)) {
            dialogs_.Warning(&window_, QStringLiteral("The report was not made: the as-found copy "
                                                      "could not be read: %1")
                                           .arg(QString::fromStdString(error)));
            return;
        }
        input.asFoundBytes = std::move(bytes);
        input.asFoundName = Utf8FromPath(copies.front().path.filename());
    }
    const ServiceReportOutcome outcome =
        values_.With([&input](ElementHead& h) { return BuildServiceReport(h, input); });
    // The comparison switched each compartment's dielectric choices to its sensor, as a save does.
    refreshPages_();
    if (!outcome.ok) {
        dialogs_.Warning(&window_, QStringLiteral("The report was not made: the as-found copy %1 "
                                                  "cannot be compared: %2")
                                       .arg(QString::fromStdString(input.asFoundName),
                                            QString::fromStdString(outcome.error)));
        return;
    }
    const SaveOutcome saved =
        report::SaveServiceReport(outcome.report, PathFromUtf8(path.toStdString()));
    // On a failed save, neither the vehicle record nor the activity panel hears of the report.
    if (!saved.ok) {
        dialogs_.Warning(&window_, QStringLiteral("The report %1 was not saved: %2")
                                       .arg(QDir::toNativeSeparators(path),
                                            QString::fromStdString(saved.error)));
        return;
    }
    // The record is told of the written file before the activity message, and only after a
    // successful save.
    written_(PathFromUtf8(path.toStdString()));
    tell_(QStringLiteral(" Report saved to %1 ").arg(QFileInfo(path).fileName()));
}

}  // namespace tvx::ui
