#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "records/record_types.h"

namespace tvx::ui {

// A record time (UTC, as events hold it) in the computer's local time, "yyyy-MM-dd HH:mm:ss".
QString LocalTimeText(const std::string& utc);

// The visits of the vehicle record as the list shows them, newest first: one row a visit, the
// texts made as a row is painted, so that a long record lists at once.
class VisitTableModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kVisit, kVehicle, kSerial, kDate, kTechnician, kChanged, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    void SetVisits(std::vector<records::Visit> visits);
    const records::Visit* VisitAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "3 values: page, load", "nothing written".
    static QString ChangedText(const records::Visit& visit);

  private:
    std::vector<records::Visit> visits_;
};

// A visit's events as the list below the visits shows them: one row a value changed (an event
// that changed none has one row of its own), with its old and new text and what became of it.
class EventTableModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kTime, kEvent, kSubject, kElement, kBefore, kAfter, kOutcome, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    void SetEvents(std::vector<records::StoredEvent> events);
    const std::vector<records::StoredEvent>& Events() const { return events_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    struct Row {
        std::size_t event = 0;
        int change = -1;  // none for an event without changes
    };
    std::vector<records::StoredEvent> events_;
    std::vector<Row> rows_;
};

}  // namespace tvx::ui
