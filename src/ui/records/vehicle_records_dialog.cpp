/*
 * A dialog that lists the stored visits of the vehicle record, filtered by vehicle, technician and
 * a date range, with the selected visit's events below. Any filter edit calls Refresh, which
 * reloads the visit model from setup_.store and selects the first row when there is one; that
 * selection change then calls ShowEvents to load the visit's events. The buttons act on the
 * selection: opening one visit's as-found copy, comparing the copies of two visits, and exporting
 * the record to CSV. AsFoundCopyOf is the shared step that finds a visit's copy, checks it against
 * the hash the record kept, and warns before returning an empty path.
 */
#include "ui/records/vehicle_records_dialog.h"

#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "file/as_found_store.h"
#include "file/calibration_diff.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "records/chain_hash.h"
#include "records/records_csv.h"
#include "ui/comparison_rows.h"
#include "ui/dialogs.h"

namespace tvx::ui {

namespace {

// The earliest date the filters offer: shown as "any", it filters nothing.
const QDate kAnyDate(2000, 1, 1);

// The rows a column is fitted to: those shown and a few screens more, not every row of a long
// record (measuring ten thousand visits' texts cost the listing more than reading them).
constexpr int kRowsFitted = 100;

// A QDateEdit shows its special value text while its date equals the minimum, so kAnyDate appears
// as "any" and no earlier date can be chosen.
QDateEdit* DateFilter(const char* name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setMinimumDate(kAnyDate);
    edit->setSpecialValueText(QStringLiteral("any"));
    edit->setDate(kAnyDate);
    return edit;
}

QTableView* Table(const char* name, QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // Rows of one height: a long record scrolls without measuring every row.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setResizeContentsPrecision(kRowsFitted);
    return view;
}

// Midnight of the day in the computer's time, as the record's UTC text.
std::string UtcOf(const QDate& day) {
    // For example, a From date D becomes midnight at the start of D in local time, converted to
    // UTC and written in ISO form with milliseconds, the form LocalTimeText reads back.
    return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QString Native(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(Utf8FromPath(path)));
}

}  // namespace

// The two models are members constructed with the dialog as parent, and they must exist before the
// views below are given them.
VehicleRecordsDialog::VehicleRecordsDialog(Setup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), visits_(this), events_(this) {
    setObjectName(QStringLiteral("VehicleRecords"));
    setWindowTitle(QStringLiteral("Vehicle records"));
    resize(900, 620);

    vehicle_ = new QLineEdit(this);
    vehicle_->setObjectName(QStringLiteral("VehicleFilter"));
    vehicle_->setPlaceholderText(QStringLiteral("any"));
    technician_ = new QLineEdit(this);
    technician_->setObjectName(QStringLiteral("TechnicianFilter"));
    technician_->setPlaceholderText(QStringLiteral("any"));
    from_ = DateFilter("FromDate", this);
    to_ = DateFilter("ToDate", this);
    auto* filters = new QHBoxLayout;
    auto field = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        filters->addWidget(label);
        filters->addWidget(control, 1);
    };
    field(QStringLiteral("&Vehicle:"), vehicle_);
    field(QStringLiteral("&Technician:"), technician_);
    field(QStringLiteral("&From:"), from_);
    field(QStringLiteral("T&o:"), to_);
    // Text filters refresh when editing finishes, not on every key; the date filters refresh on
    // each date change, including each step of the spin arrows.
    connect(vehicle_, &QLineEdit::editingFinished, this, &VehicleRecordsDialog::Refresh);
    connect(technician_, &QLineEdit::editingFinished, this, &VehicleRecordsDialog::Refresh);
    connect(from_, &QDateEdit::dateChanged, this, &VehicleRecordsDialog::Refresh);
    connect(to_, &QDateEdit::dateChanged, this, &VehicleRecordsDialog::Refresh);

    visitView_ = Table("Visits", &visits_, this);
    visitView_->setAccessibleName(QStringLiteral("Visits"));
    // Several visits can be selected so that Compare can take two; the events list holds one row
    // at a time.
    visitView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    eventView_ = Table("VisitEvents", &events_, this);
    eventView_->setAccessibleName(QStringLiteral("Events of the visit"));
    eventView_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(visitView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VehicleRecordsDialog::ShowEvents);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(visitView_);
    split->addWidget(eventView_);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("RecordsSummary"));

    auto* buttons = new QDialogButtonBox(this);
    auto button = [&](const char* name, const QString& text,
                      void (VehicleRecordsDialog::*click)()) {
        QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        b->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so none of the action buttons becomes the dialog's default and Return
        // in a filter field does not press one.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, click);
    };
    button("OpenAsFound", QStringLiteral("Open &as-found copy"),
           &VehicleRecordsDialog::OpenAsFoundClick);
    button("CompareVisits", QStringLiteral("&Compare two visits"),
           &VehicleRecordsDialog::CompareVisitsClick);
    button("ExportCsv", QStringLiteral("&Export CSV..."), &VehicleRecordsDialog::ExportClick);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseRecords"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);

    // Fills the list and, through the first row's selection, the events before the dialog is
    // shown.
    Refresh();
}

records::VisitFilter VehicleRecordsDialog::Filter() const {
    records::VisitFilter filter;
    // Blank or whitespace-only fields leave their part of the filter unset.
    if (const QString v = vehicle_->text().trimmed(); !v.isEmpty())
        filter.vehicleId = v.toStdString();
    if (const QString t = technician_->text().trimmed(); !t.isEmpty())
        filter.technician = t.toStdString();
    if (from_->date() > kAnyDate) filter.since = UtcOf(from_->date());
    // The last day chosen is a whole day.
    if (to_->date() > kAnyDate) filter.until = UtcOf(to_->date().addDays(1));
    return filter;
}

void VehicleRecordsDialog::Refresh() {
    std::vector<records::Visit> visits = setup_.store.Visits(Filter());
    const std::size_t n = visits.size();
    visits_.SetVisits(std::move(visits));
    // The old events may belong to a visit no longer listed, so they are cleared before any new
    // selection.
    events_.SetEvents({});
    summary_->setText(n == 1 ? QStringLiteral("1 visit") : QStringLiteral("%1 visits").arg(n));
    visitView_->resizeColumnsToContents();
    // The newest visit comes first, its events shown at once: it is what the record is most
    // often opened for, straight after the work.
    if (n > 0) visitView_->selectRow(0);
}

std::vector<const records::Visit*> VehicleRecordsDialog::SelectedVisits() const {
    std::vector<const records::Visit*> chosen;
    // Only rows selected across every column count, and a row the model does not hold is skipped.
    for (const QModelIndex& row : visitView_->selectionModel()->selectedRows())
        if (const records::Visit* v = visits_.VisitAt(row.row())) chosen.push_back(v);
    // Oldest first, whichever was clicked first.
    std::sort(chosen.begin(), chosen.end(),
              [](const records::Visit* a, const records::Visit* b) { return a->id < b->id; });
    return chosen;
}

void VehicleRecordsDialog::ShowEvents() {
    const std::vector<const records::Visit*> chosen = SelectedVisits();
    // Events show only for exactly one selected visit; none or several clear the list.
    events_.SetEvents(chosen.size() == 1 ? setup_.store.Events(chosen.front()->id)
                                         : std::vector<records::StoredEvent>{});
    eventView_->resizeColumnsToContents();
}

std::filesystem::path VehicleRecordsDialog::AsFoundCopyOf(const records::Visit& visit) {
    // The first as-found event with a usable name decides: a read failure or a hash mismatch warns
    // and ends the search with an empty path, and no usable event at all gives the information
    // message below.
    for (const records::StoredEvent& e : setup_.store.Events(visit.id)) {
        if (e.kind != records::kind::kAsFoundCopy) continue;
        // Only a name inside the copies' folder is followed: the record is data, not a path.
        const std::filesystem::path name = PathFromUtf8(e.subject);
        // For example, a subject with a folder part, such as "../copy", or an empty one is
        // skipped.
        if (name.has_parent_path() || name.empty()) continue;
        const std::filesystem::path path = AsFoundStore(setup_.dataFolder).Folder() / name;
        std::string bytes;
        std::string error;
        if (!ReadFileBytes(path, bytes, error)) {
            setup_.dialogs.Warning(this, QStringLiteral("The as-found copy of visit %1 cannot be "
                                                        "read: %2")
                                             .arg(visit.id)
                                             .arg(QString::fromStdString(error)));
            return {};
        }
        // The hash of the bytes read now must equal the one stored with the event; any difference
        // means the file is not the copy the visit kept.
        if (records::Sha256Hex(bytes) != e.fileHash) {
            setup_.dialogs.Warning(this, QStringLiteral("The as-found copy %1 of visit %2 is not "
                                                        "the one the record kept: it was "
                                                        "changed since.")
                                             .arg(Native(path))
                                             .arg(visit.id));
            return {};
        }
        return path;
    }
    setup_.dialogs.Message(this, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                           QStringLiteral("Visit %1 kept no as-found copy: nothing was written "
                                          "to the controller in it.")
                               .arg(visit.id));
    return {};
}

void VehicleRecordsDialog::OpenAsFoundClick() {
    const std::vector<const records::Visit*> chosen = SelectedVisits();
    if (chosen.size() != 1) {
        setup_.dialogs.Message(this, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                               QStringLiteral("Choose one visit."));
        return;
    }
    const std::filesystem::path copy = AsFoundCopyOf(*chosen.front());
    // An empty path means AsFoundCopyOf has already told the user why.
    if (!copy.empty()) setup_.openFile(Native(copy));
}

void VehicleRecordsDialog::CompareVisitsClick() {
    const std::vector<const records::Visit*> chosen = SelectedVisits();
    if (chosen.size() != 2) {
        setup_.dialogs.Message(this, Dialogs::Icon::kInformation, QStringLiteral("Information"),
                               QStringLiteral("Choose two visits to compare (Ctrl and click)."));
        return;
    }
    std::string bytes[2];
    // Each copy goes through AsFoundCopyOf first, so it is checked against its hash before being
    // read for the comparison; any failure stops without a comparison.
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path copy = AsFoundCopyOf(*chosen[static_cast<std::size_t>(i)]);
        std::string error;
        if (copy.empty() || !ReadFileBytes(copy, bytes[i], error)) return;
    }
    // SelectedVisits sorts by id, so bytes[0] holds the older visit's copy and bytes[1] the newer
    // one's.
    const std::vector<CalibrationDifference> differences = CompareFiles(bytes[0], bytes[1]);
    const QString first = QStringLiteral("Visit %1").arg(chosen[0]->id);
    const QString second = QStringLiteral("Visit %1").arg(chosen[1]->id);
    const std::size_t n = differences.size();
    // For example, visits 4 and 9 with three differences read "The controller was found with these
    // 3 values otherwise at Visit 9 than at Visit 4."
    ComparisonRequest request{
        QStringLiteral("Compare two visits"),
        n == 0 ? QStringLiteral("%1 and %2 found the controller with the same values.")
                     .arg(first, second)
               : QStringLiteral("The controller was found with %1 otherwise at %2 than at %3.")
                     .arg(n == 1 ? QStringLiteral("this value")
                                 : QStringLiteral("these %1 values").arg(n),
                          second, first),
        RowsOf(differences), false, std::nullopt};
    // The sides are labelled in the same order as the bytes, the older visit first.
    request.sides =
        std::make_pair(first + QStringLiteral(" found"), second + QStringLiteral(" found"));
    setup_.dialogs.ShowComparison(this, request);
}

void VehicleRecordsDialog::ExportClick() {
    const QString path =
        setup_.dialogs.SaveFileName(this, {QStringLiteral("Export vehicle records"),
                                           {QStringLiteral("CSV file (*.csv)")},
                                           QStringLiteral("csv"),
                                           QStringLiteral("Vehicle records.csv")});
    // An empty name ends here without writing anything or changing the summary.
    if (path.isEmpty()) return;
    std::string error;
    // Only the store and the path are passed, so the export does not follow the dialog's filters.
    if (!records::ExportRecordsCsv(setup_.store, PathFromUtf8(path.toStdString()), error)) {
        setup_.dialogs.Warning(this, QStringLiteral("The vehicle records were not exported: %1")
                                         .arg(QString::fromStdString(error)));
        return;
    }
    // The summary keeps this text until the next Refresh replaces it with the visit count.
    summary_->setText(QStringLiteral("Exported to %1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace tvx::ui
