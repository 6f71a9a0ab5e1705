/*
 * Weighs the two ways a file could be loaded. Holding the thread's catalogue, PlanLoads makes a
 * whole-file plan and a changed-only plan, and each plan becomes record and table counts plus an
 * estimated time. When the planner refuses the file, the result is not ok and carries its error.
 */
#include "edit/load_choices.h"

#include "data/block_table.h"
#include "data/changed_records.h"
#include "file/load_plans.h"
#include "link/data_manager_thread.h"
#include "link/load_estimate.h"

namespace tvx {

LoadChoices WeighLoads(DataManagerThread& thread, std::string_view fileBytes) {
    // The link figures and block table are gathered before the catalogue is taken, and both
    // estimates use them.
    const LinkFigures link = LinkFiguresOf(thread);
    TCommandList table;
    FillBlockTable(table);
    return thread.WithCatalogue([&](ElementHead& head) {
        LoadChoices choices;
        const LoadPlans plans = PlanLoads(head, fileBytes);
        if (!plans.ok) {
            choices.error = plans.error;
            return choices;
        }
        auto weigh = [&](const LoadPlan& plan) {
            return LoadChoice{RecordsToWrite(plan), TablesToWrite(plan),
                              EstimateLoadMs(plan, head, table, link)};
        };
        choices.wholeFile = weigh(plans.wholeFile);
        choices.changedOnly = weigh(plans.changedOnly);
        choices.ok = true;
        return choices;
    });
}

}  // namespace tvx
