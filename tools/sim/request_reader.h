#pragma once

#include <cstdint>
#include <vector>

namespace tvx::sim {

// One request frame from the PC with a good check byte.
struct Request {
    std::uint8_t command = 0;
    int block = 0;
    std::uint8_t compartment = 0;
    std::vector<std::uint8_t> payload;  // empty for a query
    double endMs = 0;                   // when its last byte had arrived
};

// The controller's receive side: gathers bytes into request frames. A frame with a bad check byte,
// an impossible length or an unknown command is dropped and the search starts again one byte
// further on, so a frame that follows garbage is still found.
class RequestReader {
  public:
    // Takes one byte that finished arriving at `arrivalMs`; returns the requests it completed.
    std::vector<Request> Feed(std::uint8_t byte, double arrivalMs);

    int RejectedFrames() const { return rejected_; }

  private:
    // Removes and returns every complete request at the front of the buffer.
    std::vector<Request> Scan(double arrivalMs);

    std::vector<std::uint8_t> buffer_;
    double lastArrivalMs_ = 0;
    int rejected_ = 0;
};

}  // namespace tvx::sim
