#pragma once

#include "data/catalogue_snapshot.h"
#include "data/element_head.h"
#include "data/load_plan.h"

namespace tvx {

// Narrows the plan of a file just read into the catalogue to what differs from the controller's
// values, which `before` holds as they were read: a record is written when one of its writable
// values differs or was never read; a table whose rows or row count differ is written whole
// (cleared, every row, sorted); the warning levels are written again after the sort only in a
// compartment whose table is cleared, as the controller works them out anew. The plan's scope
// becomes kChangedOnly and its readBack names every record written, with the warning levels of such
// a compartment. Every other setting is put back as `before` holds it, so the catalogue holds the
// controller's values wherever nothing is written: the read-back then makes it whole again.
void KeepChangedRecords(LoadPlan& plan, ElementHead& head, const CatalogueSnapshot& before);

// The block records a plan writes, each counted once (a table row is one).
int RecordsToWrite(const LoadPlan& plan);
// The tables a plan writes whole (cleared, every row, sorted), each counted once.
int TablesToWrite(const LoadPlan& plan);

}  // namespace tvx
