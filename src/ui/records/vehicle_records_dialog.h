#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

#include "records/records_store.h"
#include "ui/records/record_models.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace tvx::ui {

class Dialogs;

// "Vehicle records...": the visits of the vehicle record, filtered by vehicle, technician and
// dates; a visit's events with each value's old and new text; its as-found copy opened on the
// pages; two visits' as-found copies compared; the whole record exported as CSV.
class VehicleRecordsDialog final : public QDialog {
    Q_OBJECT

  public:
    struct Setup {
        records::RecordsStore& store;  // open
        Dialogs& dialogs;
        std::filesystem::path dataFolder;  // where the as-found copies are kept
        // Opens a calibration file on the pages, as "Open calibration file..." does.
        std::function<void(const QString& path)> openFile;
    };

    VehicleRecordsDialog(Setup setup, QWidget* parent);

    // The list again from the record, with the filters as they are.
    void Refresh();
    records::VisitFilter Filter() const;

    void OpenAsFoundClick();
    void CompareVisitsClick();
    void ExportClick();

  private:
    void ShowEvents();
    std::vector<const records::Visit*> SelectedVisits() const;
    // The as-found copy a visit kept, empty (after telling why) when there is none to read.
    std::filesystem::path AsFoundCopyOf(const records::Visit& visit);

    Setup setup_;
    VisitTableModel visits_;
    EventTableModel events_;
    QLineEdit* vehicle_ = nullptr;
    QLineEdit* technician_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableView* visitView_ = nullptr;
    QTableView* eventView_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace tvx::ui
