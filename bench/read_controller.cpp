/*
 * Reads the whole catalogue of a nine-compartment simulated controller through the worker thread,
 * on a fake clock and the simulated backend, then stops the thread so the catalogue stays for
 * measuring.
 */
#include "read_controller.h"

#include <chrono>

#include "link/task_builders.h"

namespace tvx::bench {

namespace {
// Allowed separately for the link to come up and for the read to end.
constexpr auto kPatience = std::chrono::seconds(60);
}  // namespace

ReadController::ReadController() {
    sim::SimConfig config;
    config.compartments = 9;
    controller_ = std::make_unique<sim::SimController>(config);
    simPorts_.Add("/sim/COM1", *controller_);
    ports_.Assign(0, "/sim/COM1");
    thread_ = std::make_unique<DataManagerThread>(DataManagerThread::Setup{
        notes_,
        clock_,
        [this] { return std::make_unique<sim::SimSerialBackend>(simPorts_, clock_); },
        ports_,
        0,
        {}});
    // If the link never comes up, read_ stays false and the thread is left running.
    if (!notes_.WaitFor(IsLinkState(LinkState::kEstablished), kPatience)) return;
    {
        std::lock_guard lock(thread_->CatalogueLock());
        thread_->QueueTask(FullReadTask(*thread_->Catalogue()));
    }
    const auto end = notes_.WaitFor(IsTransferEnd(), kPatience);
    read_ = end && end->message == MSG_TRANSFER_DONE;
    // The thread is stopped whether or not the read succeeded.
    thread_->Terminate();
    thread_->Wait();
}

}  // namespace tvx::bench
