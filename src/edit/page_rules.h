#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/element.h"
#include "data/element_head.h"
#include "edit/page_kind.h"

// The rules of the pages that depend on the controller's values only, apart from the widgets.
namespace tvx {

inline constexpr char kSystemDataTab[] = "System Data";
inline constexpr char kProductListTab[] = "K.O.R.T.";
inline constexpr char kCompartmentTab[] = "Compartment ";

// The tabs for the catalogue: "System Data", the product list page unless the software family
// is 1 or 2 (or the version text is blank), and one page per compartment. A compartment count
// above "9" adds nothing after "System Data".
std::vector<std::string> PageTabCaptions(const ElementHead& head);

struct PageChoice {
    PageKind kind;
    std::uint8_t compartment;  // '1'..'9' on a compartment page, 0 otherwise
};
// The page a tab index shows, or none when its caption names no page.
std::optional<PageChoice> PageOfTab(const std::vector<std::string>& captions, int index);

// Whether the element's field may be edited under the units in use: only the offset that
// matches the units; L4, L5 and S/L max never.
bool UnitsAllowEdit(const ElementHead& head, const Element* element);

// The product-selection choices of elements 77 to 85: the products marked "YES" in the product
// list of the compartment code, coded "0", "1", ... in the order they are enabled. None for any
// other element, or when no product is enabled.
std::unique_ptr<TFlagStringList> ProductChoices(const ElementHead& head, const Element* element,
                                                std::uint8_t compartment);

// Which groups of the product list page the controller's software carries.
struct GroupGates {
    bool wetlegStatus = true;
    bool history = true;
    bool productList = true;  // the product grid and the product-selection group
    bool sealingMargins = true;
};
// The three flags say whether the list shows its second item ("NO").
GroupGates GateGroupsByVersion(std::string_view versionText, bool wetlegSensorsNo,
                               bool tempConversionNo, bool sealedParcelNo);

}  // namespace tvx
