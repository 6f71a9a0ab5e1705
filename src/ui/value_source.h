#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "link/task_list.h"

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

// The values the parts show and edit, wherever they are: the controller's (under the worker's
// catalogue lock) or an open calibration file's. The parts ask this, never which of the two it
// is; the window decides.
class ValueSource {
  public:
    using Visit = std::function<void(const std::function<void(ElementHead&)>&)>;
    struct Setup {
        // Whether there are values: the controller was read, or a file is open.
        std::function<bool()> have;
        // Runs the function on the values, under their lock.
        Visit visit;
        // Where an apply's tasks go: to the worker thread, or into the file.
        std::function<QueueResult(std::vector<Task>)> queue;
    };
    explicit ValueSource(Setup setup) : setup_(std::move(setup)) {}

    bool Have() const { return setup_.have(); }

    // The function's result on the values. Only with Have().
    template <typename F>
    auto With(F f) {
        using R = std::invoke_result_t<F, ElementHead&>;
        if constexpr (std::is_void_v<R>) {
            setup_.visit([&f](ElementHead& h) { f(h); });
        } else {
            std::optional<R> result;
            setup_.visit([&f, &result](ElementHead& h) { result.emplace(f(h)); });
            return std::move(*result);
        }
    }

    // Nothing is queued when the controller is not connected or its queue has no room: the
    // result says which.
    QueueResult Queue(std::vector<Task> tasks) { return setup_.queue(std::move(tasks)); }

  private:
    Setup setup_;
};

}  // namespace tvx::ui
