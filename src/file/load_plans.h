#pragma once

#include <string>
#include <string_view>

#include "data/element_head.h"
#include "data/load_plan.h"

namespace tvx {

// The two ways a file can be loaded into the controller whose values `head` holds: the whole
// file, or only the records that differ. Both are the plans the load itself would make, tried on
// the catalogue and undone (the elements they name are the catalogue's), so what a technician
// is offered is what runs. Callers hold the catalogue lock.
struct LoadPlans {
    bool ok = false;
    std::string error;  // why the reader would refuse the file
    LoadPlan wholeFile;
    LoadPlan changedOnly;
};
LoadPlans PlanLoads(ElementHead& head, std::string_view fileBytes);

}  // namespace tvx
