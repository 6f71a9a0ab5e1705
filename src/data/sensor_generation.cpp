/*
 * Decides a compartment's sensor generation from its serial number and fits the dielectric
 * constant's choices to it. IsOldSensorGeneration reads the serial's display text, while
 * ReportsSensor reads its raw bytes. SetDielectricChoices swaps in a new list but leaves the
 * element's byte alone, so the same code shows a different text in each generation.
 */
#include "data/sensor_generation.h"

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {

bool IsOldSensorGeneration(const ElementHead& head, std::uint8_t compartment) {
    const Element* serial = head.Find(id::kSerialNumber, compartment);
    if (serial == nullptr) return true;
    const std::string text = DisplayText(*serial);
    // Taken as a signed byte: codes 128 and above count as below "D".
    const int first = text.empty() ? 0 : static_cast<int>(static_cast<signed char>(text[0]));
    return first < 'D';
}

bool ReportsSensor(const ElementHead& head, std::uint8_t compartment) {
    const Element* serial = head.Find(id::kSerialNumber, compartment);
    if (serial == nullptr || !serial->Received()) return false;
    for (std::int32_t i = 0; i < serial->Length(); ++i) {
        // Any byte other than zero or a space makes the serial count as reported.
        if (serial->Data()[i] != 0 && serial->Data()[i] != ' ') return true;
    }
    return false;
}

int SetDielectricChoices(ElementHead& head, bool oldGeneration, std::uint8_t compartment) {
    Element* dielectric = head.Find(id::kDielectricConstant, compartment);
    if (dielectric == nullptr) return -1;
    auto list = std::make_unique<TFlagStringList>();
    if (oldGeneration) {
        list->Append("1.7-3", 0, 1);
        list->Append("3-10", 1);
        list->Append("10-100", 2);
        list->Append("Varies", 3);
        list->Append("1.4-1.7", 4);
    } else {
        list->Append("1.4-1.7", 0, 1);
        list->Append("1.7-3", 1);
        list->Append("3-10", 2);
        list->Append("10-100", 3);
    }
    dielectric->ReplaceChoiceList(std::move(list));
    // Byte 2 reads as "10-100" in the old list and "3-10" in the new one. The byte is read as
    // signed, so 0xFF also returns -1.
    return static_cast<int>(static_cast<signed char>(dielectric->Data()[0]));
}

}  // namespace tvx
