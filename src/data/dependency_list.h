#pragma once

#include <vector>

namespace tvx {

class Element;

// Which elements to read back after an element has been written (the controller recomputes
// them): one link per written element, its dependents in order.
class DependancyList {
  public:
    static constexpr int kMaxLinks = 201;

    // Refused (and dropped) when the list already holds kMaxLinks links.
    void Append(Element* element, std::vector<Element*> dependents);
    // The dependents of the first link whose element is the given one; empty when none.
    std::vector<Element*> Lookup(const Element* element) const;
    std::size_t Size() const { return links_.size(); }

  private:
    struct Link {
        Element* element;
        std::vector<Element*> dependents;
    };
    std::vector<Link> links_;
};

}  // namespace tvx
