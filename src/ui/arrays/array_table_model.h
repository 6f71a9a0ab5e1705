#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

// The cells of one of the controller's tables as a grid: cell (r, c) shows the element of row
// r + 1 and column c + 1; the row numbers (column 0) are the vertical header and the column
// titles (row 0) the horizontal header, so both stay in place while the rows scroll. The cell
// texts are the grid's own, as a string grid's are: a fill replaces them from the catalogue and
// editing (the array editors) works on them until the next fill. A cell whose text differs from
// its element's display text is a change not yet written, and is painted red.
class ArrayTableModel : public QAbstractTableModel {
  public:
    // `columns`: the table's columns after the row number.
    ArrayTableModel(int columns, QObject* parent = nullptr);

    // Fills thermal drift (23, 12 rows) or level to volume (35, 200 rows) of a compartment.
    // Returns false and leaves the grid untouched when the controller reports more rows than the
    // table holds.
    bool FillCompartmentTable(const ElementHead& head, std::uint8_t table,
                              std::uint8_t compartment);
    // Fills the product list (55, system, 20 rows), the same way.
    bool FillProductList(const ElementHead& head);
    // Takes the elements' display texts again (after an apply has set them) without touching
    // the cells, so the red marks follow what the elements now hold.
    void TakeElementTexts(const ElementHead& head);

    // What the grid shows now: the table's identifier, its compartment and its rows in use.
    std::uint8_t Table() const { return table_; }
    std::uint8_t Compartment() const { return compartment_; }
    int Count() const { return count_; }

    // The text of cell (row, column) in the table's numbering: rows from 1, columns from 1.
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // Red: the text is not empty and differs from its element's display text (not trimmed), or
    // it is a change whose write the controller did not confirm.
    bool Changed(int row, int column) const;
    // Cells (row, column) whose writing failed: they stay red until the next fill of the table.
    void MarkUnconfirmed(const std::set<std::pair<int, int>>& cells);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void Fill(std::vector<QString> titles, std::vector<QString> rowNumbers,
              std::vector<std::vector<QString>> cells);
    bool InTable(int row, int column) const;

    int columns_;
    std::uint8_t table_ = 0;
    std::uint8_t compartment_ = 0;
    int count_ = 0;
    std::vector<QString> titles_;
    std::vector<QString> rowNumbers_;
    std::vector<std::vector<QString>> cells_;
    // Each cell's element's display text; none where the catalogue has no element.
    std::vector<std::vector<std::optional<QString>>> elementTexts_;
    std::set<std::pair<int, int>> unconfirmed_;
};

}  // namespace tvx::ui
