#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace tvx {

class Element;

// An ordered list of distinct element references (the elements of a task).
class ElementList {
  public:
    static constexpr std::size_t kMaxNodes = 10000;

    ElementList() = default;
    explicit ElementList(Element* first) { Add(first); }

    // Appends unless the element is already in the list or the list is full.
    void Add(Element* element);

    const std::vector<Element*>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    Element* First() const { return items_.empty() ? nullptr : items_.front(); }

  private:
    std::vector<Element*> items_;
    std::unordered_set<const Element*> seen_;
};

// Distinct block keys, to visit each block (or block record) once. A list is used with one form
// of key only: (block, compartment) or (block, compartment, row).
class TTransmitList {
  public:
    // True when the key was new and has been added.
    bool AddKey(std::uint8_t block, std::uint8_t compartment);
    bool AddKey(std::uint8_t block, std::uint8_t compartment, std::int32_t row);

  private:
    std::set<std::tuple<std::uint8_t, std::uint8_t, std::int32_t, bool>> keys_;
};

}  // namespace tvx
