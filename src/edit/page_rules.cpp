/*
 * Derives page decisions from the catalogue's values alone: which tabs exist, which page a tab
 * stands for, whether a field may be edited, which products a compartment may select and which
 * product-list groups the software carries. PageOfTab maps back only the captions that
 * PageTabCaptions builds. None of these functions changes the ElementHead.
 */
#include "edit/page_rules.h"

#include "data/activation.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

std::vector<std::string> PageTabCaptions(const ElementHead& head) {
    std::vector<std::string> tabs{kSystemDataTab};
    // The count is stored as a digit character; read as signed, as the controller's byte was.
    const auto count = static_cast<signed char>(head.FirstByte(id::kNumberOfCompartments, 0));
    // A count above '9' yields only the System Data tab; a count below '1', a zero byte included,
    // just adds no compartment tabs in the loop below.
    if (count > '9') return tabs;
    const Element* version = head.Find(id::kSoftwareVersion, 0);
    const std::string versionText = version != nullptr ? Trim(version->RawText()) : std::string();
    if (!versionText.empty()) {
        const int family = ParseSoftwareVersion(versionText).family;
        if (family != 1 && family != 2) tabs.emplace_back(kProductListTab);
    }
    // Example: a count of '3' with a family-5 version gives "System Data", the product list tab,
    // then "Compartment 1" to "Compartment 3".
    for (signed char c = '1'; c <= count; ++c) tabs.push_back(kCompartmentTab + std::string(1, c));
    return tabs;
}

std::optional<PageChoice> PageOfTab(const std::vector<std::string>& captions, int index) {
    if (index < 0 || index >= static_cast<int>(captions.size())) return std::nullopt;
    const std::string& caption = captions[static_cast<std::size_t>(index)];
    // sizeof counts the terminating zero, so this length is the prefix plus exactly one character,
    // which must then be a digit 1 to 9.
    if (caption.size() == sizeof(kCompartmentTab) && caption.starts_with(kCompartmentTab) &&
        caption.back() >= '1' && caption.back() <= '9') {
        // The compartment is the digit's character code: "Compartment 3" gives '3', not 3.
        return PageChoice{PageKind::Compartment, static_cast<std::uint8_t>(caption.back())};
    }
    if (caption == kSystemDataTab) return PageChoice{PageKind::SystemData, 0};
    if (caption == kProductListTab) return PageChoice{PageKind::ProductList, 0};
    return std::nullopt;
}

bool UnitsAllowEdit(const ElementHead& head, const Element* element) {
    if (element == nullptr) return true;
    auto unitsAre = [&](const char* text) {
        const Element* units = head.Find(id::kUnits, 0);
        // With no units element both offsets stay editable.
        return units != nullptr && DisplayText(*units) == text;
    };
    switch (element->Identifier()) {
        case 36:  // offset in millimetres
            return !unitsAre("Litres [L]");
        case 37:  // offset in litres
            return !unitsAre("Millimetres [mm]");
        case 41:  // L4, L5 and S/L max are shown, never edited
        case 42:
        case 19:
            return false;
        default:
            return true;
    }
}

std::unique_ptr<TFlagStringList> ProductChoices(const ElementHead& head, const Element* element,
                                                std::uint8_t compartment) {
    if (element == nullptr || element->Identifier() < id::kProductOfCompartment1 ||
        element->Identifier() > id::kProductOfCompartment1 + 8) {
        return nullptr;
    }
    auto list = std::make_unique<TFlagStringList>();
    // Rows are walked from 1 until the enabled flag (column 3) or the name (column 1) is missing;
    // a disabled row is skipped without ending the walk.
    for (int row = 1;; ++row) {
        const Element* enabled = head.Find(id::kProductList, compartment, 3, row);
        const Element* name = head.Find(id::kProductList, compartment, 1, row);
        if (enabled == nullptr || name == nullptr) break;
        if (DisplayText(*enabled) != "YES") continue;
        // Codes count enabled products only: rows 1 YES, 2 NO, 3 YES give codes '0' and '1'.
        const auto code = static_cast<std::uint8_t>('0' + list->Choices().size());
        list->Append(Trim(DisplayText(*name)), code);
    }
    if (list->Empty()) return nullptr;
    return list;
}

GroupGates GateGroupsByVersion(std::string_view versionText, bool wetlegSensorsNo,
                               bool tempConversionNo, bool sealedParcelNo) {
    const SoftwareVersion v = ParseSoftwareVersion(versionText);
    GroupGates gates;
    if (v.family == -1) return gates;  // a family we do not know gets every group
    // Example: family 13 release 3 loses history, hence sealing margins too, and wetleg status
    // because the release is 3.
    const bool carriesHistory = !(v.family == 13 && v.release == 3);
    gates.wetlegStatus = v.release != 3 && !wetlegSensorsNo;
    gates.history = carriesHistory;
    gates.productList = v.family != 11 && !tempConversionNo;
    gates.sealingMargins = carriesHistory && !sealedParcelNo;
    return gates;
}

}  // namespace tvx
