// Any file offered to "Load": the reader accepts it or refuses it without harm, and what it
// accepted survives a save and a second read unchanged.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "file/calibration_reader.h"
#include "file/calibration_writer.h"

using namespace tvx;

namespace {

std::unique_ptr<ElementHead> ActivatedCatalogue() {
    auto head = BuildCatalogue();
    StoreText(*head->Find(id::kSoftwareVersion, 0), "13.01.02");
    ActivateCatalogue(*head);
    return head;
}

// Every value back to blank and unreceived, as after a fresh build, without the cost of one.
// A file is loaded after the controller has been read, so its tables' headers are known: as
// `tablesFrom` holds them, or empty.
void Blank(ElementHead& head, const ElementHead* tablesFrom = nullptr) {
    for (Element* e : head.Elements()) {
        std::fill(e->Data(), e->Data() + e->Length(), std::uint8_t{' '});
        e->SetReceived(false);
        e->SetHeld(false);
    }
    StoreText(*head.Find(id::kSoftwareVersion, 0), "13.01.02");
    for (Element* e : head.Elements()) {
        if (e->Column() != 0 || e->Row() != 0 || e->Length() != 1) continue;
        if (head.Find(e->Identifier(), e->Compartment(), 1, 1) == nullptr) continue;
        StoreUnsigned(*e, tablesFrom != nullptr
                              ? tablesFrom->RowCount(e->Identifier(), e->Compartment())
                              : 0);
    }
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<ElementHead> first = ActivatedCatalogue();
    static std::unique_ptr<ElementHead> second = ActivatedCatalogue();
    const std::atomic<bool> keepGoing{false};
    Blank(*first);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const LoadPlan plan = ReadCalibrationBytes(bytes, *first, keepGoing);
    if (!plan.ok) {
        if (plan.error.empty()) Fail("refused without a reason", "");
        return 0;
    }
    const std::string saved = BuildCalibrationText(*first, "1.00");
    // The controller now holds the tables the file gave.
    Blank(*second, first.get());
    const LoadPlan again = ReadCalibrationBytes(saved, *second, keepGoing);
    if (!again.ok) Fail("our own file did not load:", again.error + "\n" + saved);
    const std::string resaved = BuildCalibrationText(*second, "1.00");
    if (resaved != saved) Fail("a second save differs:", saved + "\n=====\n" + resaved);
    return 0;
}
