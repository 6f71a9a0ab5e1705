#include "file/curve_file_check.h"

#include <atomic>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_reader.h"

namespace tvx {

namespace {

// A software version that switches on every element, so that no table of the file is left out.
constexpr char kEveryElementVersion[] = "AB.00.00";

}  // namespace

FileCurveCheck CheckFileCurves(std::string_view bytes) {
    FileCurveCheck check;
    auto head = BuildCatalogue();
    StoreText(*head->Find(id::kSoftwareVersion, 0), kEveryElementVersion);
    ActivateCatalogue(*head);
    const std::atomic<bool> stop{false};
    const LoadPlan plan = ReadCalibrationBytes(bytes, *head, stop);
    if (!plan.ok) {
        check.error = plan.error;
        return check;
    }
    check.ok = true;
    check.tables = CheckCatalogueCurves(*head);
    return check;
}

}  // namespace tvx
