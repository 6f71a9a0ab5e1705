#pragma once

#include <cstdint>

namespace tvx {

class ElementHead;

// A compartment's sensor is of the first (old) generation when the first character of its serial
// number's display text is below "D" (taken as a signed byte; an empty text counts as 0).
// Compartments without a serial number element count as the old generation.
bool IsOldSensorGeneration(const ElementHead& head, std::uint8_t compartment);

// Whether the controller has told which sensor the compartment has: its serial number has been
// read and is not blank. A compartment the controller has just been given (its number of
// compartments raised) reports none until a sensor answers on it.
bool ReportsSensor(const ElementHead& head, std::uint8_t compartment);

// Gives the compartment's dielectric constant the choice texts of its sensor generation, so that
// its display text is the sensor's own. Returns the raw value (the position in the list), or -1
// when the compartment has no dielectric element.
int SetDielectricChoices(ElementHead& head, bool oldGeneration, std::uint8_t compartment);

}  // namespace tvx
