/*
 * Pairs written elements with the elements to read back after them, found by pointer through a
 * linear scan of at most 201 links.
 */
#include "data/dependency_list.h"

namespace tvx {

void DependancyList::Append(Element* element, std::vector<Element*> dependents) {
    if (static_cast<int>(links_.size()) >= kMaxLinks) return;
    links_.push_back(Link{element, std::move(dependents)});
}

std::vector<Element*> DependancyList::Lookup(const Element* element) const {
    for (const Link& link : links_) {
        if (link.element == element) return link.dependents;
    }
    return {};
}

}  // namespace tvx
