#include "data/activation.h"

#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

int TwoDigits(std::string_view text, std::size_t position) {
    if (text.size() < position + 2) return -1;
    const auto value = ParseWhole(text.substr(position, 2));
    return value ? *value : -1;
}

void SetPresentRange(ElementHead& head, int first, int last) {
    for (int i = first; i <= last; ++i) head.SetPresent(static_cast<std::uint8_t>(i), true);
}

// Sealing margins exist only on some controllers; they are added, never built.
void AddSealingMargins(ElementHead& head, bool millimetres) {
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        ElementDefinition s;
        s.identifier = static_cast<std::uint8_t>(id::kSealingMarginFirst + i);
        s.block = 26;
        s.offset = 3 * i;
        s.length = 3;
        s.valueType = vtype::kText;
        s.cls = cls::kSystemSetting;
        s.fileKey = "SEALING MARGIN " + n;
        s.label = "Sealing Margin " + n + (millimetres ? " [mm]" : " [L]");
        s.orderNumber = millimetres ? 0 : 35 + i;
        s.rule = TBoundaryControl::Characters("NO NAME", "0123456789");
        head.Add(std::move(s));
    }
}

}  // namespace

SoftwareVersion ParseSoftwareVersion(std::string_view text) {
    SoftwareVersion v;
    v.family = TwoDigits(text, 0);
    v.release = TwoDigits(text, 3);
    v.revision = TwoDigits(text, 6);
    if (v.family != 1 && v.family != 2 && v.family != 11 && v.family != 13) {
        // An unknown family gets everything the newest family carries.
        v.family = -1;
        v.revision = 10;
    }
    return v;
}

ActivationResult ActivateCatalogue(ElementHead& head) {
    ActivationResult result;
    head.SetPresent(id::kSoftwareVersion, true);
    Element* version = head.Find(id::kSoftwareVersion, 0);
    if (version == nullptr) return result;

    result.versionFound = true;
    result.softwareVersionText = DisplayText(*version);
    const SoftwareVersion v = ParseSoftwareVersion(result.softwareVersionText);
    result.version = v;

    for (int i : {0, 1}) head.SetPresent(static_cast<std::uint8_t>(i), true);
    SetPresentRange(head, 3, 13);
    SetPresentRange(head, 15, 45);
    for (int i : {56, 57, 59, 60, 64}) head.SetPresent(static_cast<std::uint8_t>(i), true);
    SetPresentRange(head, 96, 101);

    Element* units = head.Find(id::kUnits, 0);
    Element* printer = head.Find(id::kPrinterType, 0);
    Element* compartments = head.Find(id::kNumberOfCompartments, 0);
    auto hide = [](Element* e, const char* text) {
        if (e != nullptr) e->HideChoice(text);
    };

    switch (v.family) {
        case 1:
            hide(units, "Millimetres [mm]");
            hide(printer, "BLASTER1");
            hide(printer, "BLASTER2");
            if (v.revision >= 12) head.SetPresent(id::kRecoveries, true);
            break;
        case 2:
            hide(printer, "BLASTER1");
            hide(printer, "BLASTER2");
            if (v.release == 0) hide(units, "Litres [L]");
            break;
        case 11:
            SetPresentRange(head, 46, 54);
            hide(units, "Millimetres [mm]");
            hide(printer, "BLASTER1");
            hide(printer, "BLASTER2");
            hide(compartments, "9");
            if (v.revision >= 5) {
                head.SetPresent(id::kRecoveries, true);
                AddSealingMargins(head, true);
                SetPresentRange(head, id::kSealingMarginFirst, id::kSealingMarginLast);
            }
            break;
        default:  // 13 and unknown families
            SetPresentRange(head, 46, 55);
            for (int i : {58, 61, 62, 63, 65, 74, 75, 76}) {
                head.SetPresent(static_cast<std::uint8_t>(i), true);
            }
            hide(units, "Millimetres [mm]");
            hide(compartments, "9");
            AddSealingMargins(head, false);
            SetPresentRange(head, id::kSealingMarginFirst, id::kSealingMarginLast);
            SetPresentRange(head, 77, 84);
            if (v.revision >= 1) {
                for (int i : {14, 87, 86}) head.SetPresent(static_cast<std::uint8_t>(i), true);
            }
            if (v.revision >= 2) SetPresentRange(head, 88, 95);
            break;
    }
    return result;
}

void RelabelByUnits(ElementHead& head) {
    const Element* units = head.Find(id::kUnits, 0);
    if (units == nullptr) return;
    const std::string text = DisplayText(*units);
    if (text == "Litres [L]") {
        head.SetLabel(0, "Volume (L)");
        head.SetLabel(38, "L2 (MAX+) (L)");
        head.SetLabel(39, "L3 (L)");
        head.SetLabel(43, "L6 (MIN-) (L)");
        head.SetLabel(75, "Uncorrected Volume (L)");
        head.SetLabel(74,
                      "Corrected Volume (L @ 15\xB0"
                      "C)");
    } else if (text == "Millimetres [mm]") {
        head.SetLabel(0, "Level (mm)");
        head.SetLabel(38, "L2(MAX+) [mm]");
        head.SetLabel(39, "L3 [mm]");
        head.SetLabel(43, "L6(MIN-) [mm]");
        head.SetLabel(75, "Uncorrected Level (mm)");
        head.SetLabel(74,
                      "Corrected Level (mm @ 15\xB0"
                      "C)");
    }
}

}  // namespace tvx
