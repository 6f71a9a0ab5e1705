#pragma once

#include <QString>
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
        // Values kept in a file of their own (an open calibration file) are saved to it: true
        // when they are, saved or told why not. The controller's have none.
        std::function<bool()> saveOwn;
        // Values kept in a file of their own are loaded into the controller as that file stands
        // on the disk, once it has been left (its changes asked about first): the file's path,
        // empty when the technician stayed with it. None for the controller's values.
        std::function<std::optional<QString>()> leaveOwnForLoad;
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

    bool SaveOwn() { return setup_.saveOwn(); }
    std::optional<QString> LeaveOwnForLoad() { return setup_.leaveOwnForLoad(); }

  private:
    Setup setup_;
};

}  // namespace tvx::ui
