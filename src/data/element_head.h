#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/element.h"

namespace tvx {

// The catalogue: owns every element of one connection in insertion order. Lookups return the
// first match in insertion order (an array header is found before its rows); they are indexed
// rather than walked. Callers serialise access (one lock guards the catalogue and its elements).
class ElementHead {
  public:
    ElementHead() = default;
    ElementHead(const ElementHead&) = delete;
    ElementHead& operator=(const ElementHead&) = delete;

    // Adds the element unless one with the same identifier, compartment, column and row exists
    // (the block is not compared); returns the new element, or null when the add was ignored.
    Element* Add(ElementDefinition definition);

    Element* Find(std::uint8_t identifier, std::uint8_t compartment, std::int32_t column = 0,
                  std::int32_t row = 0) const;
    Element* FindByFileKey(std::string_view fileKey, std::uint8_t compartment) const;

    void SetPresent(std::uint8_t identifier, bool value);
    void SetLabel(std::uint8_t identifier, const std::string& label);
    void SetFileKey(std::uint8_t identifier, const std::string& fileKey);

    // Stores the matching elements' bytes from a received frame whose payload starts at byte 7
    // and is followed by one check byte. Held elements and elements that would reach past the
    // payload are skipped. Returns the number of elements filled.
    int StoreBlock(int block, std::uint8_t compartment, std::int32_t column, std::int32_t row,
                   const std::uint8_t* frame, std::int32_t frameLength);

    std::string RawText(std::uint8_t identifier, std::uint8_t compartment, std::int32_t column = 0,
                        std::int32_t row = 0) const;
    // The byte of the first received element of the identifier and compartment when it is one
    // byte long (an array's header: its rows in use); 0 otherwise.
    int RowCount(std::uint8_t identifier, std::uint8_t compartment) const;
    std::string ReadingText(std::uint8_t identifier, std::uint8_t compartment, std::int32_t column,
                            std::int32_t row) const;
    std::uint8_t FirstByte(std::uint8_t identifier, std::uint8_t compartment) const;

    std::int32_t HighestOrderNumber() const { return highestOrder_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(elements_.size()); }

    // Every element in insertion order.
    const std::vector<Element*>& Elements() const { return order_; }
    // Elements with the identifier, in insertion order.
    const std::vector<Element*>& WithIdentifier(std::uint8_t identifier) const {
        return byIdentifier_[identifier];
    }
    // Elements of the block in every compartment and row, in insertion order.
    const std::vector<Element*>& InBlock(std::uint8_t block) const { return byBlock_[block]; }
    // Elements of one block record (block, compartment, row), in insertion order.
    const std::vector<Element*>& InRecord(std::uint8_t block, std::uint8_t compartment,
                                          std::int32_t row) const;

    // Whether the pointer is an element of this catalogue (references that travel between
    // threads are checked before use).
    bool Contains(const Element* element) const { return members_.count(element) != 0; }

  private:
    // Where an element is found by what it is, and where a received block is stored.
    static std::uint64_t ElementKey(std::uint8_t identifier, std::uint8_t compartment,
                                    std::int32_t column, std::int32_t row);
    static std::uint64_t BlockKey(std::uint8_t block, std::uint8_t compartment, std::int32_t column,
                                  std::int32_t row);

    std::vector<std::unique_ptr<Element>> elements_;
    std::vector<Element*> order_;
    std::int32_t highestOrder_ = 0;
    std::unordered_map<std::uint64_t, Element*> byKey_;
    std::unordered_map<std::uint64_t, std::vector<Element*>> byStoreKey_;
    std::unordered_map<std::uint64_t, std::vector<Element*>> byRecord_;
    std::unordered_map<std::uint32_t, std::vector<Element*>> byIdComp_;
    std::unordered_map<std::string, Element*> byFileKey_;
    std::array<std::vector<Element*>, 256> byIdentifier_;
    std::array<std::vector<Element*>, 256> byBlock_;
    std::unordered_set<const Element*> members_;
};

}  // namespace tvx
