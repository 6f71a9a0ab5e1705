/*
 * Fills a fresh controller memory with plausible tanker contents for one software version and
 * compartment count, drawing every value from r. FillContents writes the global settings first,
 * then all nine compartments through FillCompartment, then the products, the product code of each
 * compartment and the history log. Only the first `compartments` compartments get sensors, tables
 * and a live reading. BlankAbsent runs last and overwrites what the family does not carry. Writer
 * is the only path into memory: it looks each element up in the catalogue, fits the bytes to the
 * element's length and hands them to SetElementBytes, with numbers stored big-endian.
 */
#include "sim/contents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/activation.h"
#include "data/element_ids.h"

namespace tvx::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The PC adds this to every compartment height it receives (the height's receive offset).
constexpr double kHeightReceiveOffsetMm = 15.0;

// Writes values through the catalogue's elements, so every byte lands where the PC reads it.
class Writer {
  public:
    explicit Writer(SimMemory& memory) : memory_(memory) {}

    // When the catalogue has no element for this id, compartment, column and row, the value is
    // skipped silently. Shorter values are padded with spaces and longer ones cut to the element's
    // length.
    void Bytes(std::uint8_t id, std::uint8_t comp, std::vector<std::uint8_t> bytes, int column = 0,
               int row = 0) {
        const Element* e = memory_.Catalogue().Find(id, comp, column, row);
        if (e == nullptr) return;
        bytes.resize(static_cast<std::size_t>(e->Length()), ' ');
        memory_.SetElementBytes(*e, bytes);
    }
    void Text(std::uint8_t id, std::uint8_t comp, const std::string& text, int column = 0,
              int row = 0) {
        Bytes(id, comp, std::vector<std::uint8_t>(text.begin(), text.end()), column, row);
    }
    void Byte(std::uint8_t id, std::uint8_t comp, int value, int column = 0, int row = 0) {
        Bytes(id, comp, {static_cast<std::uint8_t>(value)}, column, row);
    }
    // Writes high byte first and only at column 0, row 0. A negative value must already be masked
    // to 16 bits, as element 99's draw is.
    void U16(std::uint8_t id, std::uint8_t comp, int value) {
        Bytes(id, comp,
              {static_cast<std::uint8_t>((value >> 8) & 0xFF),
               static_cast<std::uint8_t>(value & 0xFF)});
    }
    // Stores the IEEE single-precision bits of value with the most significant byte first, so 1.0
    // becomes 3F 80 00 00.
    void Real(std::uint8_t id, std::uint8_t comp, double value, int column = 0, int row = 0) {
        const float f = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof f);
        Bytes(id, comp,
              {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
               static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)},
              column, row);
    }

  private:
    SimMemory& memory_;
};

// Takes at most three ints, and snprintf cuts the result at 63 characters.
std::string Printf(const char* format, int a, int b = 0, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Rounds to one decimal, so 12.36 becomes 12.4.
double Round1(double v) { return std::round(v * 10.0) / 10.0; }

// Compartment n is addressed by its ASCII digit, so 1 gives '1'; values of n above 9 give
// characters past '9'.
std::uint8_t CompartmentCode(int n) { return static_cast<std::uint8_t>('0' + n); }

// "B1907-214": first character below "D" for the first sensor generation, above it for the
// second.
std::string SerialNumber(bool oldGeneration, SimRandom& r) {
    static const char kOld[] = "ABC";
    static const char kNew[] = "EFGH";
    const char first = oldGeneration ? kOld[r.Between(0, 2)] : kNew[r.Between(0, 3)];
    // The result is a letter, two two-digit draws, a dash and a three-digit draw, such as
    // "E2311-045".
    return std::string(1, first) +
           Printf("%02d%02d-%03d", r.Between(12, 25), r.Between(1, 52), r.Between(1, 999));
}

struct CompartmentPlan {
    double heightMm;  // as the PC shows and writes it
    double capacityLitres;
};

void FillCompartment(Writer& w, std::uint8_t c, bool fitted, bool oldGeneration, SimRandom& r,
                     CompartmentPlan& plan) {
    // The height is 1200 mm plus a multiple of 50 mm, and the capacity is a multiple of 100
    // litres.
    plan.heightMm = 1200.0 + 50.0 * r.Between(0, 28);
    plan.capacityLitres = 100.0 * r.Between(20, 90);
    // The height is stored 15 mm short, so the PC shows plan.heightMm once it adds its receive
    // offset; a plan of 2000 mm is stored as 1985.
    w.Real(id::kCompartmentHeight, c, plan.heightMm - kHeightReceiveOffsetMm);
    w.Real(19, c, plan.heightMm + 150.0);
    w.Real(20, c, 10.0 * r.Between(0, 15));
    w.Byte(id::kDielectricConstant, c, r.Between(0, 3));
    w.Text(0, c, "    0");
    w.Byte(id::kWaitFlag, c, 0);

    w.U16(24, c, r.Between(300, 600));
    w.U16(25, c, r.Between(2000, 4000));
    w.U16(id::kConversionFactor, c, r.Between(2000, 3000));
    w.Byte(27, c, r.Between(10, 40));
    w.Byte(28, c, r.Between(0, 1));
    w.Byte(29, c, r.Between(0, 50));
    w.Byte(30, c, r.Between(1, 8));
    w.Byte(31, c, r.Between(10, 99));
    w.U16(96, c, r.Between(2000, 3000));
    w.Byte(97, c, r.Between(10, 40));
    w.Byte(98, c, r.Between(0, 1));
    w.U16(99, c, r.Between(-200, 200) & 0xFFFF);
    w.Byte(100, c, r.Between(10, 99));
    w.Byte(101, c, r.Between(1, 9));

    w.Real(36, c, r.Between(0, 40));
    w.Real(37, c, r.Between(0, 25));
    // Warning levels from the top down: L2 (MAX+), L3, SFL, L4, L5, L6 (MIN-).
    static const double kShares[] = {0.98, 0.95, 0.92, 0.5, 0.2, 0.03};
    // With 5000 litres, the six levels are 4900, 4750, 4600, 2500, 1000 and 150 litres, each
    // rounded to whole litres.
    for (int i = 0; i < 6; ++i) {
        w.Real(static_cast<std::uint8_t>(id::kWarningLevelFirst + i), c,
               std::round(plan.capacityLitres * kShares[i]));
    }
    w.Text(44, c, r.Between(0, 1) ? "Y" : "N");
    w.Real(45, c, r.Between(-50, 50) / 100.0);
    // A compartment without a sensor gets an empty serial number, which Writer pads to spaces, and
    // zero recoveries.
    w.Text(id::kSerialNumber, c, fitted ? SerialNumber(oldGeneration, r) : std::string());
    w.Byte(id::kRecoveries, c, fitted ? r.Between(0, 6) : 0);
    w.Text(61, c, "  0.0");
    w.Text(62, c, "  0.0");
    w.Text(63, c, "  0.0");
    w.Text(75, c, "    0");
    w.Text(74, c, "    0");
    w.Byte(76, c, 0);
    // Compartments beyond the number in use stop here, so they get no drift rows and no level
    // table rows.
    if (!fitted) return;

    // Thermal drift: the level error grows with the distance from the 15 degree reference.
    const int drifts = r.Between(3, 8);
    // Row i holds its own index in column 0, the temperature in column 1 and the error in column
    // 2. Temperatures start at -20 and rise by 10, so eight rows reach 50. At -20 the error is
    // -1.4 plus a draw of tenths from -0.3 to 0.3.
    for (int i = 1; i <= drifts; ++i) {
        const double t = -20.0 + 10.0 * (i - 1);
        const double error = Round1(0.04 * (t - 15.0) + r.Between(-3, 3) / 10.0);
        w.Byte(id::kThermalDrift, c, i, 0, i);
        w.Real(id::kThermalDrift, c, t, 1, i);
        w.Real(id::kThermalDrift, c, error, 2, i);
    }
    // Level to volume along a rounded cross-section: the volume grows slowly near the bottom and
    // the top and fastest in the middle, and never falls.
    const int levels = r.Between(20, 60);
    // x runs up to exactly 1, where the sine term vanishes, so the last row is the full height and
    // the capacity plus levels × 0.1 litres. The i × 0.1 term makes successive raw volumes differ
    // by more than 0.1, so they keep rising after rounding even where the curve is flat. With 5000
    // litres, 20 levels and i = 1, x is 0.05, the curve gives about 4.10, and the row stores 4.2.
    for (int i = 1; i <= levels; ++i) {
        const double x = static_cast<double>(i) / levels;
        const double level = Round1(plan.heightMm * x);
        const double volume =
            Round1(plan.capacityLitres * (x - std::sin(2.0 * kPi * x) / (2.0 * kPi)) + i * 0.1);
        w.Byte(id::kLevelTable, c, i, 0, i);
        w.Real(id::kLevelTable, c, level, 1, i);
        w.Real(id::kLevelTable, c, volume, 2, i);
    }
}

struct Product {
    const char* name;
    double density;
};

// Takes the first `count` products of the table in order. Each gets its density nudged by up to
// 0.005 and written as text with three decimals. Rows 1 and 2 are always preselected, and later
// rows only on a draw of 0 from Between(0, 2). The returned count is therefore at least 2, and
// FillContents needs at least 1 when it picks product codes.
int FillProducts(Writer& w, SimRandom& r) {
    static const Product kProducts[] = {
        {"DIESEL", 0.835}, {"PETROL", 0.745},  {"KEROSEN", 0.800}, {"GASOIL", 0.845},
        {"UNLEAD", 0.740}, {"SUPER98", 0.750}, {"HEATOIL", 0.860}, {"BIODIES", 0.880},
        {"JET A1", 0.804}, {"LUBE 40", 0.890},
    };
    const int count = r.Between(4, 10);
    int preselected = 0;
    for (int i = 1; i <= count; ++i) {
        const Product& p = kProducts[i - 1];
        const double density = p.density + r.Between(-5, 5) / 1000.0;
        const bool chosen = i <= 2 || r.Between(0, 2) == 0;
        preselected += chosen ? 1 : 0;
        char dens[16];
        std::snprintf(dens, sizeof dens, "%.3f", density);
        w.Byte(id::kProductList, 0, i, 0, i);
        w.Text(id::kProductList, 0, p.name, 1, i);
        w.Text(id::kProductList, 0, dens, 2, i);
        w.Text(id::kProductList, 0, chosen ? "Y" : "N", 3, i);
    }
    return preselected;
}

void FillHistory(Writer& w, std::int64_t nowSeconds, int compartments, SimRandom& r) {
    static const char* const kEvents[] = {
        "POWER ON",    "POWER OFF",           "LOADED",        "DELIVERED",      "SENSOR RECOVERY",
        "SEAL BROKEN", "CALIBRATION CHANGED", "PRINTER ERROR", "OVERFILL ALARM", "WETLEG WET",
    };
    const int count = r.Between(15, 60);
    // Starts 30 days back and moves each entry on by at least 600 s and at most 30 days divided by
    // count. Entries therefore stay in time order, and the last is never later than nowSeconds;
    // with 30 entries, each step is at most one day.
    std::int64_t t = nowSeconds - 30LL * 86400;
    for (int i = 1; i <= count; ++i) {
        t += r.Between(600, 86400 * 30 / count);
        const std::int64_t days = t / 86400;
        const int secs = static_cast<int>(t % 86400);
        int y = 0, m = 0, d = 0;
        CivilFromDays(days, y, m, d);
        // The date and time prefix "dd/mm/yy hhmm " is 14 characters, and the event follows it.
        std::string text = Printf("%02d/%02d/%02d ", d, m, y % 100) +
                           Printf("%02d%02d ", secs / 3600, secs / 60 % 60) +
                           kEvents[r.Between(0, 9)];
        // Only events of up to seven characters keep the text under 22, so in this list only
        // LOADED can get a " Cn" compartment suffix.
        const bool perCompartment = text.size() < 22 && r.Between(0, 1);
        if (perCompartment) text += Printf(" C%d", r.Between(1, compartments));
        // The text is padded with spaces or cut to the history's fixed length; only column 1 of
        // each row is written.
        text.resize(SimMemory::kHistoryTextLength, ' ');
        w.Text(id::kHistory, 0, text, 1, i);
    }
}

// What the family does not carry reads as blank: spaces in plain blocks, no rows in arrays.
void BlankAbsent(SimMemory& memory) {
    // This runs last in FillContents, so anything written earlier into an absent element is
    // replaced.
    const ElementHead& cat = memory.Catalogue();
    for (const Element* e : cat.Elements()) {
        if (e->Present() || e->BufferPartner() != nullptr || e->Length() == 0) continue;
        const int b = e->Block();
        // In array and history blocks only the row-0 element is zeroed; other rows are left as
        // they are.
        if (IsArrayBlock(b) || b == block::kHistory) {
            if (e->Row() == 0) {
                memory.SetElementBytes(
                    *e, std::vector<std::uint8_t>(static_cast<std::size_t>(e->Length()), 0));
            }
            continue;
        }
        memory.SetElementBytes(
            *e, std::vector<std::uint8_t>(static_cast<std::size_t>(e->Length()), ' '));
    }
}

}  // namespace

void FillContents(SimMemory& memory, const std::string& versionText, int compartments,
                  std::int64_t clockEpochSeconds, SimRandom& r, LiveReadings& live) {
    Writer w(memory);
    const SoftwareVersion v = ParseSoftwareVersion(versionText);
    // Family 13 and family -1, as ParseSoftwareVersion reports them, draw a printer type of '1'
    // plus up to 3; the other families draw up to 1.
    const bool richPrinters = v.family == 13 || v.family == -1;

    std::string version = versionText;
    // Pads the version text with spaces or cuts it to eight characters.
    version.resize(8, ' ');
    w.Text(id::kSoftwareVersion, 0, version);
    w.Text(3, 0, Printf("%03d", r.Between(0, 120)));
    w.Byte(4, 0, r.Between(0, 0x3F));
    w.Text(id::kDateFormat, 0, "0");

    static const char* const kCompanies[] = {"KESTREL HAULAGE", "BRAMBLE & SONS",
                                             "HOLM TRANSPORT",  "ORCHARD OIL",
                                             "LINDEN FUELS",    "NORTHMOOR TANKS"};
    w.Text(id::kCompanyName, 0, kCompanies[r.Between(0, 5)]);
    w.Text(id::kVehicleId, 0, "TK" + Printf("%04d", r.Between(1, 9999)));
    // Release 0 of family 2 knows millimetres only; everything else reports litres.
    w.Text(id::kUnits, 0, v.family == 2 && v.release == 0 ? "M" : "L");
    w.Byte(id::kNumberOfCompartments, 0, CompartmentCode(compartments));

    w.Byte(id::kPrinterType, 0, '1' + r.Between(0, richPrinters ? 3 : 1));
    // One byte: the baud rate in the high nibble (0, 9600 baud), the copies less one in the low
    // nibble where the software has a number of copies.
    const Element* copies = memory.Catalogue().Find(id::kNumberOfCopies, 0);
    // Without a present copies element the byte is 0; otherwise a draw of 2 means three copies at
    // 9600 baud.
    w.Byte(id::kPrinterBaud, 0, copies != nullptr && copies->Present() ? r.Between(0, 2) : 0);
    w.Text(15, 0, r.Between(0, 1) ? "Y" : "N");
    w.Text(88, 0, r.Between(0, 1) ? "Y" : "N");
    w.Text(91, 0, r.Between(0, 1) ? "Y" : "N");
    w.Text(90, 0, std::string(1, "YNP"[r.Between(0, 2)]));
    w.Text(89, 0, r.Between(0, 1) ? "Y" : "N");
    w.Text(95, 0, r.Between(0, 1) ? "1" : "0");
    w.Text(92, 0, Printf("%04d", r.Between(10, 200)));
    w.Text(id::kSamples, 0, std::string(1, static_cast<char>('0' + r.Between(1, 9))));
    w.Text(id::kSamplingPeriod, 0, std::string(1, static_cast<char>('0' + r.Between(1, 9))));
    // Each sealing margin is a multiple of 5 written as three digits, such as "045".
    for (int i = id::kSealingMarginFirst; i <= id::kSealingMarginLast; ++i) {
        w.Text(static_cast<std::uint8_t>(i), 0, Printf("%03d", 5 * r.Between(4, 30)));
    }

    for (int n = 1; n <= 9; ++n) {
        const std::uint8_t c = CompartmentCode(n);
        // Both sensor generations on one vehicle: the first compartment has the old one, the
        // second the new one, the rest either.
        const bool oldGeneration = n == 1 || (n != 2 && r.Between(0, 1) == 0);
        CompartmentPlan plan{};
        const bool fitted = n <= compartments;
        // All nine compartments get settings. Only those up to `compartments` are fitted and
        // handed to live, with their height, their capacity, a phase of r.Unit() times 2π and one
        // more draw.
        FillCompartment(w, c, fitted, oldGeneration, r, plan);
        if (fitted) {
            live.AddCompartment(c, plan.heightMm, plan.capacityLitres, r.Unit() * 2.0 * kPi,
                                r.Between(5, 25));
        }
    }

    const int preselected = FillProducts(w, r);
    for (int n = 1; n <= 9; ++n) {
        // Each compartment's product is an ASCII digit that indexes the preselected products, so
        // this draw needs preselected to be at least 1.
        w.Byte(static_cast<std::uint8_t>(id::kProductOfCompartment1 + n - 1), 0,
               '0' + r.Between(0, preselected - 1));
    }
    FillHistory(w, clockEpochSeconds, compartments, r);
    BlankAbsent(memory);
}

}  // namespace tvx::sim
