/*
 * Builds catalogues for file tests. ActivatedCatalogue returns the full catalogue activated for a
 * software version. FillAsRead stores a value of each element's type in every top-level element
 * and table cell, as if the controller had been read. CalibrationFile wraps lines between two
 * "1.00" header lines, and Refs reduces a list to comparable tuples.
 */
#include "test_catalogue.h"

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_writer.h"

namespace tvx::test {

std::unique_ptr<ElementHead> ActivatedCatalogue(const std::string& version) {
    auto head = BuildCatalogue();
    // The version is stored before activation, so activation works from it.
    StoreText(*head->Find(id::kSoftwareVersion, 0), version);
    ActivateCatalogue(*head);
    return head;
}

namespace {

// Derives one value from seed by value type. Real seed 2 gives 1015. Signed gives -seed. Hex
// stores seed in the first byte. Choices take code number seed mod count. Other text repeats one
// digit, so seed 12 fills with '2'.
void FillValue(Element& e, int seed) {
    switch (e.ValueType()) {
        case vtype::kReal0:
        case vtype::kReal1:
        case vtype::kReal6:
            StoreReal(e, 1000 + seed * 7.5);
            break;
        case vtype::kUnsigned:
            // A one-byte unsigned keeps seed mod 16. Under mask 240 it is multiplied by 16 to sit
            // in the masked bits: seed 19 gives 3, or 48 under the mask.
            StoreUnsigned(e, e.Length() == 1 ? (seed % 16) * (e.Mask() == 240 ? 16 : 1) : seed);
            break;
        case vtype::kSigned16:
            StoreSigned16(e, -seed);
            break;
        case vtype::kHex:
            e.Data()[0] = static_cast<std::uint8_t>(seed);
            e.SetReceived(true);
            break;
        case vtype::kDecimalText:
            StoreText(e, FormatFixed(0.75, 3));  // as the controller sends it
            break;
        default:
            if (e.Choices() != nullptr && !e.Choices()->Empty() && e.Length() == 1) {
                const auto& choices = e.Choices()->Choices();
                StoreText(e,
                          std::string(1, static_cast<char>(choices[seed % choices.size()].code)));
            } else {
                // Digits pass every character rule; the whole length, as the controller fills it.
                StoreText(e, std::string(static_cast<std::size_t>(e.Length()),
                                         static_cast<char>('0' + seed % 10)));
            }
    }
}

// The table's own element gets the row count. Rows 1 to rows, in columns 0 to 3, are filled where
// a cell exists. Thermal drift row 4 gets 0 in column 1 and 2 elsewhere; other tables use seed
// r*10+column, so row 2 column 3 gets seed 23.
void FillTable(ElementHead& head, std::uint8_t table, std::uint8_t compartment, int rows) {
    StoreUnsigned(*head.Find(table, compartment), rows);
    for (int r = 1; r <= rows; ++r) {
        for (int column = 0; column <= 3; ++column) {
            Element* cell = head.Find(table, compartment, column, r);
            if (cell == nullptr) continue;
            if (column == 0) {
                StoreUnsigned(*cell, r);
            } else if (table == id::kProductList && column == 1) {
                StoreText(*cell, "PROD" + std::to_string(r));
            } else if (table == id::kProductList && column == 3) {
                StoreText(*cell, r % 2 == 0 ? "N" : "Y");
            } else if (table == id::kThermalDrift) {
                StoreReal(*cell, column == 1 ? -20 + r * 5 : r * 0.5);
            } else {
                FillValue(*cell, r * 10 + column);
            }
        }
    }
}

}  // namespace

void FillAsRead(ElementHead& head) {
    int seed = 1;
    for (Element* e : head.Elements()) {
        // Only present top-level elements with a nonzero order number are filled; each gets the
        // next seed, so neighbouring values differ.
        if (!e->Present() || e->Column() != 0 || e->Row() != 0 || e->OrderNumber() == 0) continue;
        if (e->Identifier() == id::kSoftwareVersion) continue;
        FillValue(*e, seed++);
    }
    StoreText(*head.Find(id::kNumberOfCompartments, 0), "9");
    StoreText(*head.Find(id::kUnits, 0), "L");
    // c runs over the digit characters, and parity is that of the character code: '2' gives "D2",
    // '1' gives "A1". Level tables get 21 rows in compartment 1, up to 29 in compartment 9.
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        StoreText(*head.Find(id::kSerialNumber, c), (c % 2 == 0 ? "D" : "A") + std::string(1, c));
        FillTable(head, id::kThermalDrift, c, 4);
        FillTable(head, id::kLevelTable, c, 20 + c - '0');
    }
    FillTable(head, id::kProductList, 0, 6);
}

std::string HeaderLine() { return CalibrationHeaderLine("1.00"); }

// The closing header has no CR LF after it. Lines {"X"} give header, CR LF, CR LF, X, CR LF, CR
// LF, header.
std::string CalibrationFile(const std::vector<std::string>& lines) {
    std::string out = HeaderLine() + "\r\n\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    return out + "\r\n" + HeaderLine();
}

std::vector<Ref> Refs(const ElementList& list) {
    std::vector<Ref> refs;
    for (const Element* e : list.Items()) {
        // The column is left out, so cells of one row in different columns compare equal. The
        // compartment is cast to char so it reads as its digit.
        refs.emplace_back(e->Identifier(), static_cast<char>(e->Compartment()), e->Row());
    }
    return refs;
}

}  // namespace tvx::test
