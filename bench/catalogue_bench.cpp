// Building the catalogue happens on every connection, and a page walk looks up every element;
// both must stay small beside the line's 960 bytes a second.
#include <benchmark/benchmark.h>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"

namespace tvx {
namespace {

void BM_BuildCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto head = BuildCatalogue();
        benchmark::DoNotOptimize(head.get());
    }
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

void BM_BuildAndActivate(benchmark::State& state) {
    for (auto _ : state) {
        auto head = BuildCatalogue();
        StoreText(*head->Find(id::kSoftwareVersion, 0), "13.01.02");
        ActivateCatalogue(*head);
        benchmark::DoNotOptimize(head.get());
    }
}
BENCHMARK(BM_BuildAndActivate)->Unit(benchmark::kMillisecond);

// A full page walk: every element found again by its four-part key.
void BM_FindEveryElement(benchmark::State& state) {
    auto head = BuildCatalogue();
    std::vector<const Element*> all(head->Elements().begin(), head->Elements().end());
    for (auto _ : state) {
        int found = 0;
        for (const Element* e : all) {
            found += head->Find(e->Identifier(), e->Compartment(), e->Column(), e->Row()) == e;
        }
        if (found != static_cast<int>(all.size())) state.SkipWithError("a lookup missed");
        benchmark::DoNotOptimize(found);
    }
    state.counters["finds"] = static_cast<double>(all.size());
}
BENCHMARK(BM_FindEveryElement)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvx
