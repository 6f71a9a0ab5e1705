/*
 * Works out both load plans by running the calibration reader on the live catalogue twice,
 * restoring the snapshot taken beforehand after each run so that the catalogue ends as it began.
 */
#include "file/load_plans.h"

#include <atomic>

#include "data/catalogue_snapshot.h"
#include "data/changed_records.h"
#include "file/calibration_reader.h"

namespace tvx {

LoadPlans PlanLoads(ElementHead& head, std::string_view fileBytes) {
    LoadPlans plans;
    const CatalogueSnapshot before(head);
    // Never set, so each read runs to its end.
    const std::atomic<bool> stop{false};
    plans.wholeFile = ReadCalibrationBytes(fileBytes, head, stop);
    before.Restore(head);
    if (!plans.wholeFile.ok) {
        plans.error = plans.wholeFile.error;
        return plans;
    }
    plans.changedOnly = ReadCalibrationBytes(fileBytes, head, stop);
    KeepChangedRecords(plans.changedOnly, head, before);
    before.Restore(head);
    plans.ok = true;
    return plans;
}

}  // namespace tvx
