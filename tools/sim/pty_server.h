#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/sim_controller.h"

namespace tvx::sim {

// Serves a simulated controller on a pseudo-terminal in raw mode, reachable through a symbolic
// link. Answer bytes are written when they are due; between events the server sleeps in poll().
class PtyServer {
  public:
    explicit PtyServer(SimController& controller) : controller_(controller) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal and points `linkPath` at it. An existing symbolic link there is
    // replaced (left behind by a run that was killed); anything else is an error.
    bool Open(const std::string& linkPath, std::string& error);
    // Called with the wire time at least every `periodMs` while serving: the filling control is
    // looked at this way, between the line's events.
    void SetIdle(std::function<void(std::int64_t nowMs)> idle, int periodMs) {
        idle_ = std::move(idle);
        idlePeriodMs_ = periodMs;
    }
    // Serves until `stopFd` becomes readable. False when the pseudo-terminal failed.
    bool Serve(int stopFd, std::string& error);
    // Removes the link (only if it still points at this server's pseudo-terminal).
    void RemoveLink();

    const std::string& SlavePath() const { return slavePath_; }

  private:
    std::int64_t NowMs() const;
    bool Flush(std::string& error);

    SimController& controller_;
    int master_ = -1;
    // Held open so that the pseudo-terminal outlives a client that closes it: without it the
    // master reports end of line until a new client opens the slave, and poll() never sleeps.
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    std::int64_t startMs_ = 0;
    std::vector<std::uint8_t> unwritten_;
    std::function<void(std::int64_t)> idle_;
    int idlePeriodMs_ = -1;
};

}  // namespace tvx::sim
