/*
 * Reads the software version element of a catalogue and splits its text into family, release and
 * revision. From those it marks elements present, hides choices the controller lacks and adds the
 * sealing margin definitions. BuildActivatedCatalogue runs the same activation on a fresh
 * catalogue, with a version text stored only for the length of ActivateCatalogue. RelabelByUnits
 * stands apart: it rewrites the volume and level labels from the units element's display text.
 */
#include "data/activation.h"

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

// Gives -1 when fewer than two characters remain at position or ParseWhole rejects them. For
// "13.01.02", positions 0, 3 and 6 give 13, 1 and 2.
int TwoDigits(std::string_view text, std::size_t position) {
    if (text.size() < position + 2) return -1;
    const auto value = ParseWhole(text.substr(position, 2));
    return value ? *value : -1;
}

// Both ends are inclusive; with first above last nothing is marked.
void SetPresentRange(ElementHead& head, int first, int last) {
    for (int i = first; i <= last; ++i) head.SetPresent(static_cast<std::uint8_t>(i), true);
}

enum class MarginUnit { kMillimetres, kLitres };

// Sealing margins exist only on some controllers; they are added, never built.
void AddSealingMargins(ElementHead& head, MarginUnit unit) {
    // Each of the eight margins is a 3-byte text of block 26 at offsets 0, 3, ... 21, so together
    // they fill the block's 24 bytes. Millimetre margins get order number 0; litre margins get 35
    // to 42.
    const bool millimetres = unit == MarginUnit::kMillimetres;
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
    // Any other family, including -1 from unparsable text, becomes -1 with revision 10. That sends
    // it to the default branch below and passes both of that branch's revision checks (1 and 2);
    // the parsed release is kept.
    if (v.family != 1 && v.family != 2 && v.family != 11 && v.family != 13) {
        // An unknown family gets everything the newest family carries.
        v.family = -1;
        v.revision = 10;
    }
    return v;
}

ActivationResult ActivateCatalogue(ElementHead& head) {
    ActivationResult result;
    // The version element is marked present before it is looked up. When it cannot be found, the
    // result keeps versionFound false and nothing else is marked.
    head.SetPresent(id::kSoftwareVersion, true);
    Element* version = head.Find(id::kSoftwareVersion, 0);
    if (version == nullptr) return result;

    result.versionFound = true;
    result.softwareVersionText = DisplayText(*version);
    const SoftwareVersion v = ParseSoftwareVersion(result.softwareVersionText);
    result.version = v;

    // Items marked here are common to every family; the switch below only adds to them or hides
    // choices.
    for (std::uint8_t i : {id::kVolume, id::kWaitFlag}) head.SetPresent(i, true);
    SetPresentRange(head, 3, 13);
    SetPresentRange(head, 15, 45);
    for (std::uint8_t i : {id::kSortLevelTable, id::kSortThermalDrift, id::kResetLevelTable,
                           id::kResetThermalDrift, id::kSerialNumber})
        head.SetPresent(i, true);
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
            // Family 1 gains recoveries only from revision 12, e.g. "01.00.12".
            if (v.revision >= 12) head.SetPresent(id::kRecoveries, true);
            break;
        case 2:
            hide(printer, "BLASTER1");
            hide(printer, "BLASTER2");
            // Release 0 of family 2 is left with millimetres only; later releases keep both units.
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
                AddSealingMargins(head, MarginUnit::kMillimetres);
                SetPresentRange(head, id::kSealingMarginFirst, id::kSealingMarginLast);
            }
            break;
        default:  // 13 and unknown families
            SetPresentRange(head, 46, 55);
            for (std::uint8_t i :
                 {id::kSortProductList, id::kProductTemperatureRef1, id::kProductTemperatureRef2,
                  id::kProductTemperature, id::kRecoveries, id::kCorrectedVolume,
                  id::kUncorrectedVolume, id::kCorrectedWaitFlag}) {
                head.SetPresent(i, true);
            }
            hide(units, "Millimetres [mm]");
            hide(compartments, "9");
            AddSealingMargins(head, MarginUnit::kLitres);
            SetPresentRange(head, id::kSealingMarginFirst, id::kSealingMarginLast);
            // Identifiers 77 to 84 are the products of compartments 1 to 8. Compartment 9's
            // product (85) stays unmarked, as the choice "9" is hidden.
            SetPresentRange(head, 77, 84);
            if (v.revision >= 1) {
                for (std::uint8_t i : {id::kNumberOfCopies, id::kHistory, id::kEraseHistory})
                    head.SetPresent(i, true);
            }
            if (v.revision >= 2) SetPresentRange(head, 88, 95);
            break;
    }
    return result;
}

std::unique_ptr<ElementHead> BuildActivatedCatalogue(std::string_view versionText) {
    std::unique_ptr<ElementHead> head = BuildCatalogue();
    Element* version = head->Find(id::kSoftwareVersion, 0);
    StoreText(*version, versionText);
    ActivateCatalogue(*head);
    // Nothing was read: the version served the activation only, and is not the controller's.
    StoreText(*version, "");
    version->SetReceived(false);
    return head;
}

void RelabelByUnits(ElementHead& head) {
    const Element* units = head.Find(id::kUnits, 0);
    if (units == nullptr) return;
    const std::string text = DisplayText(*units);
    // Labels change only for these two exact display texts; any other units text leaves the labels
    // as they are.
    if (text == "Litres [L]") {
        head.SetLabel(id::kVolume, "Volume (L)");
        head.SetLabel(id::kWarningLevelFirst, "L2 (MAX+) (L)");
        head.SetLabel(id::kWarningLevelFirst + 1, "L3 (L)");
        head.SetLabel(id::kWarningLevelLast, "L6 (MIN-) (L)");
        head.SetLabel(id::kUncorrectedVolume, "Uncorrected Volume (L)");
        // The literal is split after \xB0 because the hex escape would otherwise take the
        // following C as a further hex digit.
        head.SetLabel(id::kCorrectedVolume,
                      "Corrected Volume (L @ 15\xB0"
                      "C)");
    } else if (text == "Millimetres [mm]") {
        head.SetLabel(id::kVolume, "Level (mm)");
        head.SetLabel(id::kWarningLevelFirst, "L2(MAX+) [mm]");
        head.SetLabel(id::kWarningLevelFirst + 1, "L3 [mm]");
        head.SetLabel(id::kWarningLevelLast, "L6(MIN-) [mm]");
        head.SetLabel(id::kUncorrectedVolume, "Uncorrected Level (mm)");
        head.SetLabel(id::kCorrectedVolume,
                      "Corrected Level (mm @ 15\xB0"
                      "C)");
    }
}

}  // namespace tvx
