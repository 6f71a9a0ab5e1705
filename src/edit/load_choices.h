#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

class DataManagerThread;

// One way of loading a file, as a technician is offered it before anything is written.
struct LoadChoice {
    int records = 0;      // block records written (a table's rows each count)
    int tables = 0;       // tables cleared, written whole and sorted
    std::int64_t ms = 0;  // about how long the load takes, its read-back and check included
};

// The two ways a file can be loaded into the thread's controller: the whole file, or only the
// records whose values differ from the controller's.
struct LoadChoices {
    bool ok = false;
    std::string error;  // why the reader would refuse the file
    LoadChoice wholeFile;
    LoadChoice changedOnly;
};

// Plans both loads on the thread's catalogue (tried there and undone, so what is offered is what
// would run) and estimates each from the link's own figures.
LoadChoices WeighLoads(DataManagerThread& thread, std::string_view fileBytes);

}  // namespace tvx
