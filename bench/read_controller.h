#pragma once

#include <memory>
#include <mutex>

#include "data/element_head.h"
#include "link/clock.h"
#include "link/data_manager_thread.h"
#include "link/notification_queue.h"
#include "link/port_map.h"
#include "sim/sim_controller.h"
#include "sim/sim_serial_backend.h"

namespace tvx::bench {

// The simulated controller on COM1 with nine compartments, read whole by the worker thread,
// which then stops: the catalogue it read stays, and nothing else takes its lock while the
// window's side is measured.
class ReadController {
  public:
    ReadController();

    bool Read() const { return read_; }
    std::mutex& Lock() const { return thread_->CatalogueLock(); }
    ElementHead& Catalogue() const { return *thread_->Catalogue(); }

  private:
    FakeClock clock_{0};
    NotificationQueue notes_;
    PortMap ports_;
    sim::SimPorts simPorts_;
    std::unique_ptr<sim::SimController> controller_;
    std::unique_ptr<DataManagerThread> thread_;
    bool read_ = false;
};

}  // namespace tvx::bench
