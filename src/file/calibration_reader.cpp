#include "file/calibration_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <vector>

#include "data/element_ids.h"
#include "data/sensor_generation.h"
#include "data/value_codec.h"
#include "file/calibration_lines.h"
#include "file/calibration_tables.h"
#include "file/disk_read.h"
#include "file/file_name.h"

namespace tvx {
namespace {

constexpr std::string_view kHeaderPrefix = "--------";

bool IsWarningLevel(const Element& e) {
    return e.Identifier() >= id::kWarningLevelFirst && e.Identifier() <= id::kWarningLevelLast;
}

class Reader {
  public:
    explicit Reader(ElementHead& head) : head_(head) {
        // Most lines are values and rows; knowing the few head keys spares each of them a
        // lookup by the whole line.
        for (int identifier = 0; identifier < 256; ++identifier) {
            const auto& elements = head.WithIdentifier(static_cast<std::uint8_t>(identifier));
            const bool hasCells =
                std::any_of(elements.begin(), elements.end(),
                            [](const Element* e) { return e->Column() == 1 && e->Row() == 1; });
            if (!hasCells) continue;
            for (const Element* e : elements) {
                if (e->Column() == 0 && e->Row() == 0) headKeys_.insert(e->FileKey());
            }
        }
    }

    // False when the line makes the file unusable; Error() then says why.
    bool HandleLine(std::string_view line, int lineNumber) {
        lineNumber_ = lineNumber;
        Element* headElement =
            headKeys_.count(line) != 0 ? head_.FindByFileKey(line, compartment_) : nullptr;
        const bool isHead = headElement != nullptr && IsTable(head_, *headElement);
        if (isHead) {
            if (!EndTable()) return false;
            table_ = headElement;
            // The rows the controller holds, when its table has been read; a catalogue that was
            // never read (a file checked before connecting) knows none.
            heldRows_ = headElement->Received()
                            ? head_.RowCount(headElement->Identifier(), compartment_)
                            : kRowsUnknown;
        }

        const LineFields f = SplitFields(line);
        if (IsCompartmentLine(line)) {
            if (!EndTable()) return false;
            const std::optional<std::uint8_t> next = SectionCompartment(line, compartment_);
            if (!next) {
                return Fail("this compartment's section comes after the section of compartment " +
                            std::string(1, static_cast<char>(compartment_)) +
                            " (a section given twice or out of order)");
            }
            NextCompartment(*next);
            return true;
        }
        if (!f.first.empty() && !f.second.empty() && !f.third.empty() && !isHead) {
            return table_ == nullptr || RowLine(f);
        }
        if (!f.first.empty() && !f.second.empty() && f.third.empty()) return ValueLine(f);
        return true;
    }

    // Settles what waits for the end of the file; false when the last table has a gap.
    bool Finish() {
        SettleDielectric();
        return EndTable();
    }

    const std::string& Error() const { return error_; }
    // Whether any line named a setting or a table row.
    bool GaveSettings() const { return gaveSettings_; }

    LoadPlan TakePlan() {
        plan_.ok = true;
        return std::move(plan_);
    }

  private:
    void NextCompartment(std::uint8_t next) {
        SettleDielectric();
        table_ = nullptr;                  // a table belongs to the section that named it
        if (next == compartment_) return;  // sections beyond the ninth all load into the ninth
        compartment_ = next;
        // The dielectric constant is named by the code list of the sensor that will receive it:
        // the controller's own when it reports one, otherwise the sensor the file names (the
        // serial number line comes later in the section).
        receivingOldSensor_.reset();
        if (ReportsSensor(head_, compartment_)) {
            receivingOldSensor_ = IsOldSensorGeneration(head_, compartment_);
        }
        if (Element* volume = head_.Find(id::kVolume, compartment_);
            volume != nullptr && volume->Present()) {
            plan_.mainWrite.Add(volume);
            plan_.warningLevels.Add(volume);
        }
    }

    // A table's rows must run from 1 without a gap: the controller would take the rows in
    // between, which the file does not give, as part of the table (a level table with a gap
    // gives wrong volumes).
    bool EndTable() {
        EmptyProductsBeyondTheFile();
        int expected = 1;
        for (int row : tableRows_) {
            if (row != expected) break;
            ++expected;
        }
        const int last = tableRows_.empty() ? 0 : *tableRows_.rbegin();
        tableRows_.clear();
        if (expected > last) return true;
        return Fail("the table above has no row " + std::to_string(expected) +
                    " although it goes up to row " + std::to_string(last));
    }

    // The controller keeps its product list in place and counts the products it holds itself:
    // the rows it has beyond the file's are written empty (no name, not preselected), or a
    // restore would leave a product added since on the truck. Their density stays, so a file
    // saved from the controller later still reads.
    void EmptyProductsBeyondTheFile() {
        if (table_ == nullptr || table_->Identifier() != id::kProductList || tableRows_.empty() ||
            heldRows_ == kRowsUnknown)
            return;
        const int last = *tableRows_.rbegin();
        for (int row = last + 1; row <= heldRows_; ++row) {
            Element* number = head_.Find(id::kProductList, compartment_, 0, row);
            Element* name = head_.Find(id::kProductList, compartment_, 1, row);
            Element* chosen = head_.Find(id::kProductList, compartment_, 3, row);
            if (number == nullptr || name == nullptr) continue;
            const std::vector<std::uint8_t> blanks(static_cast<std::size_t>(name->Length()), ' ');
            name->CopyRawBytes(blanks.data(), name->Length());
            if (chosen != nullptr) SetFromText(*chosen, "NO");
            Queue(*number);
        }
        // The controller goes on counting the emptied rows.
        if (heldRows_ > last) StoreUnsigned(*table_, heldRows_);
    }

    bool RowLine(const LineFields& f) {
        const std::optional<std::int32_t> row = ParseWhole(f.first);
        if (!row) return Fail("row number '" + f.first + "' is not a whole number");
        if (head_.Find(table_->Identifier(), compartment_, 0, *row) == nullptr) {
            return Fail("row " + std::to_string(*row) + " does not exist in this table");
        }
        tableRows_.insert(*row);
        gaveSettings_ = true;
        const std::string_view texts[] = {f.first, f.second, f.third, f.fourth};
        // The cells of a row form one block record: one lookup finds them all.
        std::array<Element*, 4> cells{};
        for (Element* e : head_.InRecord(table_->Block(), compartment_, *row)) {
            const std::int32_t column = e->Column();
            if (e->Identifier() == table_->Identifier() && column >= 0 && column < 4 &&
                cells[static_cast<std::size_t>(column)] == nullptr) {
                cells[static_cast<std::size_t>(column)] = e;
            }
        }
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (cells[column] == nullptr) continue;
            const std::string text = Trim(texts[column]);
            if (!Set(*cells[column], text)) return false;
            // A refused cell keeps its value; in a row beyond the controller's table there is
            // none to keep, and writing the row would put blank bytes into the table.
            if (refused_ && heldRows_ != kRowsUnknown && *row > heldRows_) {
                return Fail("'" + text + "' cannot be taken (row " + std::to_string(*row) +
                            ") and the controller holds no value in that row to keep");
            }
            if (column == 0) Queue(*cells[column]);
        }
        // The header (the head element itself) holds the number of rows the file gives: its
        // highest row, also when a row is given again later.
        StoreUnsigned(*table_, *tableRows_.rbegin());
        if (*row == 1) QueueResetAndSort(table_->Identifier());
        return true;
    }

    void QueueResetAndSort(std::uint8_t table) {
        std::uint8_t reset = 0, sort = 0;
        if (table == id::kLevelTable) {
            reset = id::kResetLevelTable;
            sort = id::kSortLevelTable;
        } else if (table == id::kThermalDrift) {
            reset = id::kResetThermalDrift;
            sort = id::kSortThermalDrift;
        } else {
            return;
        }
        if (Element* e = head_.Find(reset, compartment_)) plan_.resets.Add(e);
        if (Element* e = head_.Find(sort, compartment_)) plan_.sorts.Add(e);
    }

    bool ValueLine(const LineFields& f) {
        Element* e = head_.FindByFileKey(f.first, compartment_);
        // Table cells are keyed by their row number; a two-field line is never one of them.
        if (e == nullptr || e->Row() != 0) return true;
        gaveSettings_ = true;
        if (e->Identifier() == id::kDielectricConstant && compartment_ != 0) {
            dielectric_ = e;
            dielectricText_ = Trim(f.second);
            dielectricLine_ = lineNumber_;
        } else if (!Set(*e, f.second)) {
            return false;
        }
        Queue(*e);
        return true;
    }

    // A refused value leaves the element as it was, and it is still written; a text that is no
    // number where the element needs one makes the file unusable.
    bool Set(Element& e, std::string_view text) {
        // The controller's own counters, shown as two hex digits, have no text to set them
        // from; the file's value is kept, so that a file opened without a controller holds it.
        if (e.ValueType() == vtype::kHex) {
            const std::string digits = Trim(text);
            unsigned value = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
            refused_ = digits.empty() || ec != std::errc() ||
                       end != digits.data() + digits.size() || value > 255;
            if (refused_) {
                Refuse(e, text, "'" + digits + "' is not two hex digits");
            } else {
                StoreUnsigned(e, value);
            }
            return true;
        }
        try {
            // A stored value comes back as its display text; a refusal as a message or the text.
            const std::string shown = SetFromText(e, InRegionalNumberFormat(e, text));
            refused_ = shown != DisplayText(e);
            if (refused_)
                Refuse(e, text, shown == text ? "'" + shown + "' is not a number" : shown);
            return true;
        } catch (const NumberConversionError&) {
            const std::string where =
                e.Row() != 0 ? " (row " + std::to_string(e.Row()) + ")" : " (" + e.FileKey() + ")";
            return Fail("'" + std::string(text) + "' is not a number" + where);
        }
    }

    void Queue(Element& e) {
        if (!records_.AddKey(e.Block(), e.Compartment(), e.Row())) return;
        plan_.mainWrite.Add(&e);
        if (IsWarningLevel(e)) plan_.warningLevels.Add(&e);
    }

    // The writer names the dielectric constant by the choices of the compartment's sensor
    // generation; the catalogue's own list spells and numbers them otherwise. A text that
    // neither generation's list nor the undefined-code form gives back leaves the value alone
    // rather than storing its first character.
    void SettleDielectric() {
        if (dielectric_ == nullptr) return;
        Element& e = *dielectric_;
        dielectric_ = nullptr;
        const bool oldSensor =
            receivingOldSensor_.value_or(IsOldSensorGeneration(head_, e.Compartment()));
        SetDielectricChoices(head_, oldSensor, e.Compartment());
        const std::uint8_t before = e.Data()[0];
        const bool receivedBefore = e.Received();
        SetFromText(e, dielectricText_);
        if (DisplayText(e) != dielectricText_) {
            e.Data()[0] = before;
            e.SetReceived(receivedBefore);
            Refuse(e, dielectricText_,
                   "'" + dielectricText_ + "' is not a dielectric constant of " +
                       (oldSensor ? "first" : "second") + "-generation sensors",
                   dielectricLine_);
        }
    }

    // Kept for the user: a value the file gives is never dropped without a word.
    void Refuse(const Element& e, std::string_view text, std::string reason, int line = 0) {
        const std::string key = e.Row() != 0 && table_ != nullptr
                                    ? HeadKeyName(table_->FileKey()) + " " + std::to_string(e.Row())
                                    : e.FileKey();
        plan_.refused.push_back({line != 0 ? line : lineNumber_, e.Compartment(), key,
                                 std::string(text), std::move(reason)});
    }

    bool Fail(const std::string& reason) {
        error_ = "line " + std::to_string(lineNumber_) + ": " + reason;
        return false;
    }

    static constexpr int kRowsUnknown = -1;

    ElementHead& head_;
    std::uint8_t compartment_ = 0;
    Element* table_ = nullptr;
    int heldRows_ = kRowsUnknown;  // the rows of the current table the controller holds
    bool refused_ = false;         // the last value set was refused and the element kept
    std::set<int> tableRows_;      // the rows the current table has given so far
    std::set<std::string, std::less<>> headKeys_;
    TTransmitList records_;
    LoadPlan plan_;
    std::string error_;
    int lineNumber_ = 0;
    bool gaveSettings_ = false;

    Element* dielectric_ = nullptr;
    std::string dielectricText_;
    int dielectricLine_ = 0;
    std::optional<bool> receivingOldSensor_;
};

LoadPlan Failed(std::string error) {
    LoadPlan plan;
    plan.error = std::move(error);
    return plan;
}

std::string_view FirstLine(std::string_view bytes) {
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// The last line that holds more than blanks.
std::string_view LastLine(std::string_view bytes) {
    const std::size_t end = bytes.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos) return {};
    const std::size_t lineEnd = bytes.find_last_of("\r\n", end);
    const std::size_t begin = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    return bytes.substr(begin, end + 1 - begin);
}

}  // namespace

LoadPlan ReadCalibrationBytes(std::string_view bytes, ElementHead& head,
                              const std::atomic<bool>& terminate) {
    // Checked before anything is set. A file cut short would reset the controller's tables and
    // write only part of them back, so only a file that still ends with its closing line (its
    // header again) is loaded.
    const std::string firstLine = Trim(FirstLine(bytes));
    if (firstLine.rfind(kHeaderPrefix, 0) != 0) {
        return Failed("not a calibration file (it does not begin with its header line)");
    }
    if (Trim(LastLine(bytes)) != firstLine || bytes.find_first_of("\r\n") == bytes.npos) {
        return Failed("the file is incomplete (it does not end with its closing line)");
    }
    // Text never holds a zero byte; one would end up inside a name on the controller.
    if (bytes.find('\0') != std::string_view::npos) {
        return Failed("not a calibration file (it holds binary data)");
    }

    Reader reader(head);
    LineCursor cursor(bytes);
    while (true) {
        if (terminate.load(std::memory_order_relaxed)) return Failed("the load was stopped");
        const std::optional<std::string_view> line = cursor.Next();
        if (!line) break;
        if (!reader.HandleLine(*line, cursor.LineNumber())) return Failed(reader.Error());
    }
    if (!reader.Finish()) return Failed(reader.Error());
    // Loaded, such a file would be reported done with nothing changed.
    if (!reader.GaveSettings()) return Failed("the file gives no settings");
    return reader.TakePlan();
}

LoadPlan ReadCalibrationFile(const std::string& name, ElementHead& head,
                             const std::atomic<bool>& terminate) {
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(PathFromUtf8(name), bytes, error)) return Failed(error);
    LoadPlan plan = ReadCalibrationBytes(bytes, head, terminate);
    if (!plan.ok) plan.error = name + ": " + plan.error;
    return plan;
}

}  // namespace tvx
