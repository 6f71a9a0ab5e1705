// Writes events to the record in the folder given, without end, and prints each event's id once
// its write has returned: the process a power-cut test kills in the middle of a write.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "records/records_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    tvx::records::RecordsStore store{std::filesystem::path(argv[1])};
    if (!store.Open().ok || !store.BeginVisit({"TRUCK 7", "SN100", "V3.10"}, "all values").ok)
        return 1;
    tvx::records::EventRecord load{"load", "job.tvx", "", tvx::records::Outcome::kTaken, {}};
    for (int i = 0; i < 40; ++i)
        load.changes.push_back({"compartment 1: ROW " + std::to_string(i), std::to_string(i),
                                std::to_string(i + 1), tvx::records::Outcome::kTaken});
    for (;;) {
        const tvx::records::Written w = store.Record(load);
        if (!w.ok) return 1;
        std::printf("%lld\n", static_cast<long long>(w.id));
        std::fflush(stdout);
    }
}
