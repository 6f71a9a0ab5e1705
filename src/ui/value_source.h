#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "edit/page_rules.h"
#include "link/task_list.h"

namespace tvx {
class ElementHead;
}

namespace tvx::ui {

// The values the parts show and edit, wherever they are: the controller's (under the worker's
// catalogue lock) or an open calibration file's. The parts and the window's handlers ask this,
// and what it says of itself, never which of the two it is. The window makes the controller's;
// the open-file part shows a file's in its place and puts the controller's back.
class ValueSource {
  public:
    // What the values are, for the few things a controller's and a file's values differ in.
    struct Description {
        // How a question names the place the values are kept ("... the controller's table").
        QString name;
        // Writes pass the write guard first (the as-found copy) and go into the vehicle record.
        bool guarded = false;
        // The values are a live controller's: its clock can be set, it is compared, restored,
        // reported on and calibrated by filling, and its own notices (a controller answering
        // again, its lists changed) reach the pages.
        bool live = false;
    };
    using Visit = std::function<void(const std::function<void(ElementHead&)>&)>;
    struct Setup {
        Description about;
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
        // The connection panel drawn for these values: the link's state, or the file's name.
        std::function<void()> drawPanel;
        // A page of these values came on screen: the controller polls its live readings.
        std::function<void(const PageChoice&)> pageShown;
        // Whether the product list page is set up by the software version the values name.
        std::function<bool()> softwareKnown;
        // A transfer of these values is under way or queued.
        std::function<bool()> busy;
    };
    explicit ValueSource(Setup own) : own_(std::move(own)) {}

    // Another's values (an open file's) shown in place of the own ones until ShowOwn.
    void ShowInstead(Setup other) { other_ = std::move(other); }
    void ShowOwn() { other_.reset(); }

    const Description& About() const { return Shown().about; }
    bool Have() const { return Shown().have(); }

    // The function's result on the values. Only with Have().
    template <typename F>
    auto With(F f) const {
        using R = std::invoke_result_t<F, ElementHead&>;
        if constexpr (std::is_void_v<R>) {
            Shown().visit([&f](ElementHead& h) { f(h); });
        } else {
            std::optional<R> result;
            Shown().visit([&f, &result](ElementHead& h) { result.emplace(f(h)); });
            return std::move(*result);
        }
    }

    // Nothing is queued when the controller is not connected or its queue has no room: the
    // result says which.
    QueueResult Queue(std::vector<Task> tasks) const { return Shown().queue(std::move(tasks)); }

    bool SaveOwn() const { return Shown().saveOwn(); }
    std::optional<QString> LeaveOwnForLoad() const { return Shown().leaveOwnForLoad(); }
    void DrawPanel() const { Shown().drawPanel(); }
    void PageShown(const PageChoice& page) const { Shown().pageShown(page); }
    bool SoftwareKnown() const { return Shown().softwareKnown(); }
    bool Busy() const { return Shown().busy(); }

  private:
    const Setup& Shown() const { return other_ ? *other_ : own_; }

    Setup own_;
    std::optional<Setup> other_;
};

}  // namespace tvx::ui
