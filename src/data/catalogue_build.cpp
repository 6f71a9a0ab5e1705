/*
 * Builds the element catalogue in a fixed order: system elements, then the same set for each
 * compartment character '1' to '9', then the wetleg, product list, compartment product and history
 * tables. Builder::Add copies a Row plus optional choices, rule, mask, buffer partner, column and
 * row into an ElementDefinition for the head. The file also derives dependency links and packs the
 * writable elements of one record into a write buffer. Offsets and lengths here therefore line up
 * with the block table's payload lengths.
 */
#include "data/catalogue_build.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "data/element_ids.h"

namespace tvx {
namespace {

// Allowed-character sets for text rules: names also take &, -, @ and /, while vehicle IDs take
// only space, letters and digits.
const char kNameCharacters[] = " 0&-@/ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char kVehicleCharacters[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char kDigits[] = "0123456789";
// Character rules carry a default text that nothing reads.
const char kDefaultText[] = "NO NAME";

using ChoiceInit = std::initializer_list<std::pair<const char*, std::uint8_t>>;

std::unique_ptr<TFlagStringList> Choices(ChoiceInit init) {
    auto list = std::make_unique<TFlagStringList>();
    bool first = true;
    for (const auto& [text, code] : init) {
        // The first pair is appended with 1 as its last argument and every later pair with 0; an
        // empty list yields an empty choice list.
        list->Append(text, code, first ? 1 : 0);
        first = false;
    }
    return list;
}

const ChoiceInit kYesNo = {{"YES", 'Y'}, {"NO", 'N'}};
const ChoiceInit kWetleg = {{"Leg: DRY", 'D'}, {"Leg: WET", 'w'}, {"No Data", '?'}};

std::unique_ptr<TBoundaryControl> Chars(const char* allowed) {
    return TBoundaryControl::Characters(kDefaultText, allowed);
}

std::unique_ptr<TBoundaryControl> Range(double upper, double lower, double extra = 0,
                                        double offset = 0) {
    return TBoundaryControl::Range(upper, lower, extra, offset);
}

// One catalogue row: the plain construction values; choices, rule, mask and partner are added by
// the caller where a row has them.
struct Row {
    std::uint8_t id;
    std::uint8_t block;
    std::int32_t offset;
    std::int32_t length;
    std::uint8_t type;
    std::uint8_t cls;
    std::int32_t order;
    std::uint8_t readOnly;
    // label and fileKey are only pointers, so the text behind them must outlive the Add call. The
    // loops below keep their local strings alive across each Add.
    const char* label;
    const char* fileKey;
};

class Builder {
  public:
    explicit Builder(ElementHead& head) : head_(head) {}

    // Compartment 0 is used for system elements, and mask 255 covers a whole byte. The added
    // element is returned so that it can later be named as another element's buffer partner.
    Element* Add(const Row& r, std::uint8_t compartment = 0,
                 std::unique_ptr<TFlagStringList> choices = nullptr,
                 std::unique_ptr<TBoundaryControl> rule = nullptr, std::uint8_t mask = 255,
                 Element* partner = nullptr, std::int32_t column = 0, std::int32_t row = 0) {
        ElementDefinition s;
        s.identifier = r.id;
        s.block = r.block;
        s.compartment = compartment;
        s.offset = r.offset;
        s.length = r.length;
        s.column = column;
        s.row = row;
        s.cls = r.cls;
        s.label = r.label;
        s.fileKey = r.fileKey;
        s.valueType = r.type;
        s.orderNumber = r.order;
        s.choices = std::move(choices);
        s.readOnly = r.readOnly;
        s.rule = std::move(rule);
        s.bufferPartner = partner;
        s.mask = mask;
        return head_.Add(std::move(s));
    }

  private:
    ElementHead& head_;
};

void AddSystemFirstStretch(Builder& b) {
    // Row order is identifier, block, offset, length, value type, class, order number, read-only.
    // Block 1 here holds 8 + 3 + 1 = 12 bytes, the length the block table gives it.
    b.Add({2, 1, 0, 8, 5, 0, 5, 1, "CPU Software Version", "SOFTWARE"});
    b.Add({3, 1, 8, 3, 5, 0, 6, 1, "Power Interrupts", "PWR INT"});
    b.Add({4, 1, 11, 1, 6, 0, 0, 1, "Reset Register", "RESET REG"});
    // Date, format and time fill block 2 at offsets 0, 6 and 7: 13 bytes in all.
    b.Add({5, 2, 0, 6, 5, 1, 0, 0, "Sondrelix Date", "DATE"});
    b.Add({6, 2, 6, 1, 5, 1, 0, 0, "Date Format", "DATE FORM"});
    b.Add({7, 2, 7, 6, 5, 1, 0, 0, "Sondrelix Time", "TIME"});
    b.Add({8, 3, 0, 15, 5, 0, 1, 0, "Company Name", "CO. NAME"}, 0, nullptr,
          Chars(kNameCharacters));
    b.Add({9, 3, 15, 6, 5, 0, 2, 0, "Vehicle ID", "TRUCK No."}, 0, nullptr,
          Chars(kVehicleCharacters));
    b.Add({10, 3, 21, 1, 5, 0, 4, 0, "Units", "UNITS"}, 0,
          Choices({{"Litres [L]", 'L'}, {"Millimetres [mm]", 'M'}}));
    // Block 3 ends here at 15 + 6 + 1 + 1 = 23 bytes. The choice codes are the characters '1' to
    // '9'; activation hides "9" for families 11 and 13.
    b.Add({11, 3, 22, 1, 5, 0, 3, 0, "Number of Compartments", "No OF COMP"}, 0,
          Choices({{"1", '1'},
                   {"2", '2'},
                   {"3", '3'},
                   {"4", '4'},
                   {"5", '5'},
                   {"6", '6'},
                   {"7", '7'},
                   {"8", '8'},
                   {"9", '9'}}));
    b.Add({12, 4, 0, 1, 5, 0, 7, 0, "Printer Type", "PRINTER"}, 0,
          Choices({{"NONE", '1'}, {"TM-295", '2'}, {"BLASTER1", '3'}, {"BLASTER2", '4'}}));
    // Baud (high nibble) and number of copies (low nibble) share one byte.
    Element* baud = b.Add({13, 4, 1, 1, 5, 0, 8, 0, "Printer Baud", "PRINT BAUD"}, 0,
                          Choices({{"9600", 0}}), nullptr, 240);
    // Copies takes the low nibble (mask 15) with codes 0 to 2 and names baud as its buffer
    // partner. Block 4 thus spans offsets 0 to 2, its 3 bytes.
    b.Add({14, 4, 1, 1, 5, 0, 9, 0, "Number of Copies", "PRINT COPIES"}, 0,
          Choices({{"1", 0}, {"2", 1}, {"3", 2}}), nullptr, 15, baud);
    b.Add({15, 4, 2, 1, 5, 0, 10, 0, "Printer Acknowledge", "PRINT ACK"}, 0, Choices(kYesNo));
    b.Add({88, 35, 0, 1, 5, 0, 11, 0, "Sealed Parcel", "SEALED PARCEL"}, 0, Choices(kYesNo));
    b.Add({91, 35, 1, 1, 5, 0, 12, 0, "Volume Display", "VOLUME DISPLAY"}, 0, Choices(kYesNo));
    b.Add({90, 35, 2, 1, 5, 0, 13, 0, "Temperature Conversion", "TEMP. CONVERSION"}, 0,
          Choices({{"YES", 'Y'}, {"NO", 'N'}, {"P/LIST ONLY", 'P'}}));
    b.Add({89, 35, 3, 1, 5, 0, 14, 0, "Wetleg Sensors Used", "WETLEG SENSORS"}, 0, Choices(kYesNo));
    b.Add({92, 38, 0, 4, 5, 0, 15, 0, "Minimum Flow Rate", "MIN. FLOW RATE"}, 0, nullptr,
          Chars(kDigits));
    b.Add({93, 38, 4, 1, 5, 0, 16, 0, "No. of samples", "SAMPLE NO"}, 0, nullptr, Chars(kDigits));
    b.Add({94, 38, 5, 1, 5, 0, 17, 0, "Sampling period [sec]", "SAMPLING PERIOD"}, 0, nullptr,
          Chars(kDigits));
    b.Add({95, 37, 0, 1, 5, 0, 18, 0, "T4 Connection", "T4 CONNECT"}, 0,
          Choices({{"NO", '0'}, {"COM2", '1'}}));
}

// The cells of one calibration table of a compartment, row by row, column by column.
void AddTableCells(Builder& b, std::uint8_t c, std::uint8_t id, std::uint8_t block, int rows,
                   const char* labelStem, double upper1, double lower1, double upper2,
                   double lower2) {
    // Each row gets three cells: column 0 at offset 0 (1 byte), and columns 1 and 2 at offsets 2
    // and 6 (4 bytes each, each with its own range). A row therefore ends at byte 10, the payload
    // length of blocks 7 and 11. Byte 1 belongs to no cell, and the file key is the row number.
    for (int r = 1; r <= rows; ++r) {
        const std::string label = labelStem + std::to_string(r);
        const std::string key = std::to_string(r);
        auto cell = [&](std::int32_t offset, std::int32_t length, std::uint8_t type) {
            return Row{id, block, offset, length, type, 4, 0, 0, label.c_str(), key.c_str()};
        };
        b.Add(cell(0, 1, 4), c, nullptr, nullptr, 255, nullptr, 0, r);
        b.Add(cell(2, 4, 1), c, nullptr, Range(upper1, lower1), 255, nullptr, 1, r);
        b.Add(cell(6, 4, 1), c, nullptr, Range(upper2, lower2), 255, nullptr, 2, r);
    }
}

void AddCompartment(Builder& b, std::uint8_t c) {
    // c is the compartment character '1' to '9'. Serial number and recoveries make the 10 bytes of
    // block 28; volume and wait flag make the 6 bytes of block 0.
    b.Add({64, 28, 0, 9, 5, 4, 33, 1, "QRX500-30 Serial Number", "QRX500-30 S/N"}, c);
    b.Add({65, 28, 9, 1, 6, 4, 34, 1, "Recoveries", "RECOVERY"}, c);
    b.Add({0, 0, 0, 5, 5, 6, 0, 1, "Volume (L)", "VOLUME"}, c);
    b.Add({1, 0, 5, 1, 5, 6, 0, 0, "Wait Flag", "WAIT FLAG"}, c,
          Choices({{"Please Wait...", 1}, {"Ready", 0}}));
    b.Add({18, 6, 0, 4, 0, 4, 10, 0, "Compartment Height (mm)", "C/HEIGHT [mm]"}, c, nullptr,
          Range(99999, 500, 1600, 15));
    b.Add({19, 6, 4, 4, 0, 4, 11, 1, "S/L Max (mm)", "S/LENGTH MAX [mm]"}, c);
    b.Add({20, 6, 8, 4, 0, 4, 12, 0, "Datum Offset (mm)", "DATUM MOV.[mm]"}, c, nullptr,
          Range(20000, 0));
    b.Add({21, 6, 12, 1, 5, 4, 13, 0, "Dielectric Constant", "DIELECTRIC"}, c,
          Choices({{"1.7 - 3", 0}, {"3-10", 1}, {"10-100", 2}, {"Varies", 3}, {"1.4-1.7", 4}}));
    b.Add({24, 8, 0, 2, 4, 5, 0, 0, "Fiducial Ticks", "FID. TICKS"}, c);
    b.Add({25, 8, 2, 2, 4, 5, 0, 0, "Number of Ticks", "No. OF TICKS"}, c);
    b.Add({26, 9, 0, 2, 4, 4, 14, 0, "Conversion Factor", "CONV. FACTOR"}, c);
    b.Add({27, 9, 2, 1, 4, 4, 15, 0, "Window", "WINDOW"}, c);
    b.Add({28, 9, 3, 1, 5, 4, 16, 0, "Threshold", "THRESHOLD"}, c,
          Choices({{"CFD", 0}, {"FIX", 1}}));
    b.Add({29, 9, 4, 1, 4, 4, 17, 0, "Scale Offset", "SCALE OFFSET"}, c);
    b.Add({30, 9, 5, 1, 4, 4, 18, 0, "Range", "RANGE"}, c);
    b.Add({31, 9, 6, 1, 4, 4, 19, 0, "Gain", "GAIN"}, c);
    // Block 40 repeats block 9's settings under E- file keys, with 8 bytes against block 9's 7. It
    // has a two-byte scale offset, and its threshold codes are swapped (FIX 0, CFD 1).
    b.Add({96, 40, 0, 2, 4, 4, 14, 0, "Conversion Factor", "E-CONV. FACTOR"}, c);
    b.Add({97, 40, 2, 1, 4, 4, 15, 0, "Window", "E-WINDOW"}, c);
    b.Add({98, 40, 3, 1, 5, 4, 16, 0, "Threshold", "E-THRESHOLD"}, c,
          Choices({{"FIX", 0}, {"CFD", 1}}));
    b.Add({99, 40, 4, 2, 11, 4, 17, 0, "Scale Offset", "E-SCALE OFFSET"}, c);
    b.Add({100, 40, 6, 1, 4, 4, 18, 0, "Fid. Gain", "e.FID. GAIN"}, c);
    b.Add({101, 40, 7, 1, 4, 4, 19, 0, "Sensitivity", "e.SENSITIVITY"}, c);
    b.Add({32, 10, 0, 4, 1, 5, 0, 0, "Raw Level (mm)", "RAW LEVEL"}, c);
    b.Add({33, 10, 4, 4, 1, 5, 0, 0,
           "Sensor Temperature (\xB0"
           "C)",
           "SENS. TEMP."},
          c);
    b.Add({36, 12, 0, 4, 0, 4, 20, 0, "Offset (mm)", "OFFSET [mm]"}, c);
    b.Add({37, 12, 4, 4, 0, 4, 21, 0, "Offset (L)", "OFFSET [L]"}, c);
    b.Add({38, 13, 0, 4, 0, 4, 22, 0, "L2 (MAX+) (L)", "L2(MAX+) [L]"}, c);
    b.Add({39, 13, 4, 4, 0, 4, 23, 0, "L3 (L)", "L3 [L]"}, c);
    b.Add({40, 13, 8, 4, 0, 4, 24, 0, "SFL (L)", "SFL [L]"}, c);
    b.Add({41, 13, 12, 4, 0, 4, 25, 0, "L4", "L4 [L]"}, c);
    b.Add({42, 13, 16, 4, 0, 4, 26, 0, "L5", "L5 [L]"}, c);
    b.Add({43, 13, 20, 4, 0, 4, 27, 0, "L6 (MIN-) (L)", "L6(MIN-) [L]"}, c);
    b.Add({44, 14, 0, 1, 5, 4, 28, 0, "Enable Volume Adjustment", "VOL.ADJ.ENBL?"}, c,
          Choices(kYesNo));
    b.Add({45, 14, 1, 4, 3, 4, 29, 0, "Volume Adjustment Factor (%)", "VOLUME ADJ. [%]"}, c);
    // The table header sits in row 0 at offset 1, and its file key carries the tab-separated
    // column titles. The cells added by AddTableCells share its identifier in rows 1 and up.
    b.Add({23, 7, 1, 1, 4, 4, 30, 1, "Temperature Drift Data",
           "TEMP. DATA -->\tTEMP[\xB0"
           "C]\tERROR[\xB1"
           "mm]"},
          c);
    b.Add({35, 11, 1, 1, 4, 4, 31, 1, "Level Data", "LEVEL. DATA -->\tLEVEL[mm]\tVOLUME[L]"}, c);
    // Adds 12 temperature rows (ranges 70 to -30 and 99.9 to -99.9) and 200 level rows (99999 to 0
    // and 999999 to 0) for each of the nine compartments.
    AddTableCells(b, c, 23, 7, 12, "Temperature Element ", 70, -30, 99.9, -99.9);
    AddTableCells(b, c, 35, 11, 200, "Level Element ", 99999, 0, 999999, 0);
    // Sort and reset entries carry read-only value 2 and no file key. The reset ones have length
    // 0, like the 0-byte payloads of blocks 16 and 17.
    b.Add({56, 18, 0, 1, 5, 7, 0, 2, "Sorting Level Data", ""}, c);
    b.Add({57, 18, 0, 1, 5, 7, 0, 2, "Sorting Temperature Drift Data", ""}, c);
    b.Add({59, 17, 0, 0, 5, 7, 0, 2, "Reseting Level Data", ""}, c);
    b.Add({60, 16, 0, 0, 5, 7, 0, 2, "Reseting Temperature Drift Data", ""}, c);
    b.Add({61, 21, 0, 5, 5, 5, 0, 0, "Product Temp. (Ref1)", ""}, c);
    b.Add({62, 22, 0, 5, 5, 5, 0, 0, "Product Temp. (Ref2)", ""}, c);
    b.Add({63, 23, 0, 5, 5, 5, 0, 0,
           "Product Temp. (\xB0"
           "C)",
           ""},
          c);
    b.Add({75, 24, 0, 5, 5, 6, 0, 1, "Uncorrected Level (L)", "UNCORR. LEVEL"}, c);
    b.Add({74, 24, 5, 5, 5, 6, 0, 1, "Corrected Level (L)", "CORR. LEVEL"}, c);
    b.Add({76, 24, 10, 1, 5, 6, 0, 1, "Corrected Wait Flag", "CORR. WAIT FLAG"}, c);
}

void AddSystemLastStretch(Builder& b) {
    // Eight wetleg bytes at offsets 0 to 7, plus the gantry byte at 8, make block 15's 9 bytes.
    for (int i = 0; i < 8; ++i) {
        const std::string label = "Wetleg Status " + std::to_string(i + 1);
        const std::string key = "WETLEG" + std::to_string(i + 1);
        b.Add({static_cast<std::uint8_t>(46 + i), 15, i, 1, 5, 2, 0, 0, label.c_str(), key.c_str()},
              0, Choices(kWetleg));
    }
    b.Add({54, 15, 8, 1, 5, 2, 0, 0, "Gantry Status", "GANTRY"}, 0,
          Choices({{"Rack: ON", 1}, {"Rack: OFF", 0}, {"No Data", 2}}));
    b.Add(
        {55, 19, 1, 1, 4, 0, 32, 1, "Product List", "PRODUCT LIST -->\tNAME\tDENS.[kg/L]\tP-SEL"});
    // Each product row spans offsets 0 to 14, the 15 bytes block 19 gives. The preselection cell
    // has both YES/NO choices and a rule allowing only the letters of YESNO.
    for (int r = 1; r <= 20; ++r) {
        const std::string key = std::to_string(r);
        const char* k = key.c_str();
        b.Add({55, 19, 0, 1, 4, 0, 0, 0, "Product  ", k}, 0, nullptr, nullptr, 255, nullptr, 0, r);
        b.Add({55, 19, 2, 7, 5, 0, 0, 0, "Name", k}, 0, nullptr, Chars(kNameCharacters), 255,
              nullptr, 1, r);
        b.Add({55, 19, 9, 5, 10, 0, 0, 0, "Density (kg/L)", k}, 0, nullptr, Range(0.9995, 0.6525),
              255, nullptr, 2, r);
        b.Add({55, 19, 14, 1, 5, 0, 0, 0, "Preselection Flag", k}, 0, Choices(kYesNo),
              Chars("YESNO"), 255, nullptr, 3, r);
    }
    b.Add({58, 18, 0, 1, 5, 7, 0, 2, "Sorting Product List Data", ""});
    // Identifiers 77 to 85 are one product byte per compartment, at offsets 0 to 8 of block 29's 9
    // bytes.
    for (int i = 0; i < 9; ++i) {
        const std::string label = "Compartment " + std::to_string(i + 1);
        const std::string key = "PRODUCT" + std::to_string(i + 1);
        b.Add(
            {static_cast<std::uint8_t>(77 + i), 29, i, 1, 5, 0, 0, 0, label.c_str(), key.c_str()});
    }
    b.Add({87, 31, 2, 2, 4, 3, 0, 1, "History", "HISTORY -->\tEVENT"});
    b.Add({86, 30, 0, 0, 5, 7, 0, 2, "Erasing History", ""});
    // Adds 2006 history rows, each 30 bytes at offset 4, after the 2-byte header field at offset
    // 2; together they fit block 31's 34 bytes.
    for (int r = 1; r <= 2006; ++r) {
        const std::string key = std::to_string(r);
        b.Add({87, 31, 4, 30, 5, 3, 0, 0, "Name", key.c_str()}, 0, nullptr, Chars(kNameCharacters),
              255, nullptr, 1, r);
    }
}

}  // namespace

std::unique_ptr<ElementHead> BuildCatalogue() {
    auto head = std::make_unique<ElementHead>();
    Builder b(*head);
    AddSystemFirstStretch(b);
    for (std::uint8_t c = '1'; c <= '9'; ++c) AddCompartment(b, c);
    AddSystemLastStretch(b);
    return head;
}

DependancyList BuildDependencies(const ElementHead& head) {
    DependancyList links;
    // The controller derives the conversion factor from the compartment height.
    for (Element* height : head.WithIdentifier(id::kCompartmentHeight)) {
        Element* factor = head.Find(id::kConversionFactor, height->Compartment());
        links.Append(height,
                     factor != nullptr ? std::vector<Element*>{factor} : std::vector<Element*>{});
    }
    // The products offered to compartment 1 start with the first product row.
    Element* product1 = head.Find(id::kProductOfCompartment1, 0);
    // Columns 0 to 3 of product row 1 are each linked to the compartment 1 product element.
    // Missing cells are skipped, and a missing product gives empty lists.
    for (int column = 0; column <= 3; ++column) {
        if (Element* cell = head.Find(id::kProductList, 0, column, 1)) {
            links.Append(cell, product1 != nullptr ? std::vector<Element*>{product1}
                                                   : std::vector<Element*>{});
        }
    }
    return links;
}

int PackWritePayload(const ElementHead& head, const Element& element, std::uint8_t* buffer,
                     int capacity) {
    // position is where the next element is written, and end is the furthest point written so far.
    // Elements come in InRecord's order for the element's block, compartment and row, and
    // read-only ones are skipped.
    int position = 0;
    int end = 0;
    for (const Element* e : head.InRecord(element.Block(), element.Compartment(), element.Row())) {
        if (e->ReadOnly() == readonly::kReadOnly) continue;
        // Never forward to an offset: a read-only element leaves no gap, shared bytes go once.
        if (e->Offset() < position) position = e->Offset();
        // Returns -1 as soon as one element would pass capacity; what was already copied stays in
        // the buffer.
        if (position + e->Length() > capacity) return -1;
        if (e->Length() > 0) std::memcpy(buffer + position, e->Data(), e->Length());
        position += e->Length();
        end = position;
    }
    return end;
}

const Element* UnknownInRecord(const ElementHead& head, const Element& element) {
    for (const Element* e : head.InRecord(element.Block(), element.Compartment(), element.Row())) {
        // Returns the first writable element with a nonzero length that has not been received;
        // null when every such element has been received.
        if (e->ReadOnly() != readonly::kReadOnly && e->Length() > 0 && !e->Received()) return e;
    }
    return nullptr;
}

}  // namespace tvx
