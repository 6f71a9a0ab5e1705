/*
 * Keeps each element's bytes and received flag in a vector, indexed by element address, so one
 * element or the whole catalogue can later be compared with what it held or put back. A full
 * restore sets each compartment's dielectric choices after the bytes, because those choices follow
 * the restored sensor bytes.
 */
#include "data/catalogue_snapshot.h"

#include <algorithm>

#include "data/sensor_generation.h"

namespace tvx {

CatalogueSnapshot::CatalogueSnapshot(const ElementHead& head) {
    kept_.reserve(head.Elements().size());
    for (const Element* e : head.Elements()) {
        // The index is taken before the push, so it is the new entry's position.
        index_.emplace(e, kept_.size());
        kept_.push_back(
            {std::vector<std::uint8_t>(e->Data(), e->Data() + e->Length()), e->Received()});
    }
}

const CatalogueSnapshot::Kept* CatalogueSnapshot::Find(const Element& e) const {
    const auto it = index_.find(&e);
    return it == index_.end() ? nullptr : &kept_[it->second];
}

void CatalogueSnapshot::Restore(Element& e) const {
    const Kept* kept = Find(e);
    if (kept == nullptr) return;
    e.CopyRawBytes(kept->bytes.data(), static_cast<std::int32_t>(kept->bytes.size()));
    e.SetReceived(kept->received);
}

void CatalogueSnapshot::Restore(ElementHead& head) const {
    for (Element* e : head.Elements()) Restore(*e);
    // The reader and the writer switch the dielectric choices by each compartment's sensor.
    for (std::uint8_t c = '1'; c <= '9'; ++c)
        SetDielectricChoices(head, IsOldSensorGeneration(head, c), c);
}

bool CatalogueSnapshot::Unchanged(const Element& e) const {
    const Kept* kept = Find(e);
    // A value that was not received when it was kept never counts as unchanged, so the
    // changed-records check writes its record.
    return kept != nullptr && kept->received &&
           static_cast<std::int32_t>(kept->bytes.size()) == e.Length() &&
           std::equal(kept->bytes.begin(), kept->bytes.end(), e.Data());
}

}  // namespace tvx
