#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "data/element_head.h"

namespace tvx {

// The values of a catalogue as they stand, kept to be compared with or put back: each element's
// bytes (a buffer partner's shared bytes twice, alike) and its received flag, which decides a
// table's row count. A trial load is undone with it, and a load of the changed records only
// finds with it what a file changes.
class CatalogueSnapshot {
  public:
    explicit CatalogueSnapshot(const ElementHead& head);

    // Puts every element back, and each compartment's dielectric choices those of its sensor.
    void Restore(ElementHead& head) const;
    // Puts one element back.
    void Restore(Element& e) const;
    // The element holds the bytes it held, and held them as the controller's.
    bool Unchanged(const Element& e) const;

  private:
    struct Kept {
        std::vector<std::uint8_t> bytes;
        bool received = false;
    };
    const Kept* Find(const Element& e) const;

    std::vector<Kept> kept_;
    std::unordered_map<const Element*, std::size_t> index_;
};

}  // namespace tvx
