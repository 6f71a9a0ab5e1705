#pragma once

// What the controller itself does to a table when it is written or told to clear or sort it,
// done on a catalogue that stands in for a controller (an open calibration file): the edits and
// tasks built for the controller then give the file what the controller would hold.
namespace tvx {

class Element;
class ElementHead;

// A table row was written: the tables are written from their first row on, so the last row
// written ends the table. Any other element changes nothing here.
void TakeWrittenRow(ElementHead& head, const Element& written);

// A clear or sort command: the level-volume or thermal-drift table of the command's compartment
// is emptied or sorted, or the product list sorted. Returns false for an element that is no
// such command.
bool TakeTableCommand(ElementHead& head, const Element& command);

}  // namespace tvx
