/*
 * Drives SimSerialBackend over SimPorts, where each device name is tied to a SimController and a
 * FakeClock supplies time. Tests cover open, busy and unplugged devices, keep two controllers
 * apart, and check that answer bytes become readable only when the clock reaches their wire time.
 * The fixture's Exchange polls the line and sums every byte sent and received. A full read can
 * then be bounded against that byte count.
 */
#include <gtest/gtest.h>

#include "link/clock.h"
#include "pc_end.h"
#include "sim/sim_serial_backend.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Backend : public ::testing::Test {
  protected:
    // Nine compartments let the full read cover compartment codes '1' through '9'.
    static SimConfig NineCompartments() {
        SimConfig c;
        c.compartments = 9;
        c.version = "13.03.02";
        return c;
    }
    void SetUp() override {
        ports.Add("/dev/ttyS0", sim);
        ports.Add("/dev/ttyS1", other);
    }

    // One request-answer cycle as the link runs it: write, then poll every 10 ms until the last
    // frame of the answer is in or 20 s have passed. Returns the answer frames.
    std::vector<Frame> Exchange(SerialBackend& line, const Frame& request) {
        EXPECT_EQ(line.Write(request.data(), static_cast<int>(request.size())),
                  static_cast<int>(request.size()));
        // Both directions count, because request and answer share the wire time.
        bytesOnLine += request.size();
        Bytes got;
        const std::int64_t start = clock.NowMs();
        while (clock.NowMs() - start <= 20'000) {
            std::uint8_t b = 0;
            while (line.BytesWaiting() > 0 && line.ReadByte(&b) == 1) got.push_back(b);
            const auto frames = SplitFrames(got);
            // Array and history answers can span several frames, so finding one frame does not yet
            // mean the answer is finished.
            if (!frames.empty() && Complete(frames.back())) {
                bytesOnLine += got.size();
                return frames;
            }
            clock.SleepMs(10);
        }
        return {};
    }
    // Array blocks end on an empty payload or one whose first two bytes are equal. History ends
    // when the big-endian value in payload bytes 0 and 1 reaches the one in bytes 2 and 3; for
    // example, 00 05 00 05 gives 5 >= 5.
    static bool Complete(const Frame& f) {
        if (f[4] == block::kMode) return true;
        const Bytes p = PayloadOf(f);
        if (IsArrayBlock(f[4])) return p.empty() || p[0] == p[1];
        if (f[4] == block::kHistory) return p[0] * 256 + p[1] >= p[2] * 256 + p[3];
        return true;
    }

    // Exchange's 20 s limit and the elapsed-time bounds below are measured on this clock.
    FakeClock clock{100'000};
    SimController sim{NineCompartments()};
    SimController other{SimConfig{}};
    SimPorts ports;
    std::size_t bytesOnLine = 0;
};

TEST_F(Backend, OpenResultsTellKnownUnknownAndBusyDevices) {
    SimSerialBackend a(ports, clock), b(ports, clock);
    EXPECT_EQ(a.Open("/dev/ttyUSB7"), OpenResult::kNotAvailable);
    EXPECT_FALSE(a.IsOpen());
    ports.SetInUse("/dev/ttyS1", true);
    EXPECT_EQ(a.Open("/dev/ttyS1"), OpenResult::kInUse);
    EXPECT_EQ(a.Open("/dev/ttyS0"), OpenResult::kOpened);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(b.Open("/dev/ttyS0"), OpenResult::kInUse) << "one program at a time";
    a.Close();
    EXPECT_EQ(b.Open("/dev/ttyS0"), OpenResult::kOpened);
}

TEST_F(Backend, BytesAreReadableOnlyOnceTheClockHasReachedThem) {
    SimSerialBackend line(ports, clock);
    ASSERT_EQ(line.Open("/dev/ttyS0"), OpenResult::kOpened);
    const Frame enter = QueryFrame(block::kMode, kEnterMode);
    line.Write(enter.data(), static_cast<int>(enter.size()));
    EXPECT_EQ(line.BytesWaiting(), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(line.ReadByte(&b), 0);
    clock.Advance(14);  // 7 bytes out, 7 bytes back: 14.6 ms
    // At 14 ms, 13 byte times of about 1.042 ms have passed (13.5 ms), so six answer bytes are in;
    // the seventh needs 14.6 ms.
    EXPECT_EQ(line.BytesWaiting(), 6);
    clock.Advance(1);
    Bytes got;
    while (line.ReadByte(&b) == 1) got.push_back(b);
    EXPECT_EQ(got, (Bytes{0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20}));
}

TEST_F(Backend, AnUnpluggedLineClosesAndCarriesNothing) {
    SimSerialBackend line(ports, clock);
    ASSERT_EQ(line.Open("/dev/ttyS0"), OpenResult::kOpened);
    ports.SetPlugged("/dev/ttyS0", false);
    const Frame q = QueryFrame(block::kMode, kEnterMode);
    EXPECT_EQ(line.Write(q.data(), static_cast<int>(q.size())), 0);
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(line.Open("/dev/ttyS0"), OpenResult::kNotAvailable);
    // The enter request never reached the controller, which stays out of communication mode.
    EXPECT_FALSE(sim.InCommunicationMode());
}

TEST_F(Backend, ControllersOnTwoDevicesAreApart) {
    SimSerialBackend a(ports, clock), b(ports, clock);
    ASSERT_EQ(a.Open("/dev/ttyS0"), OpenResult::kOpened);
    ASSERT_EQ(b.Open("/dev/ttyS1"), OpenResult::kOpened);
    ASSERT_EQ(Exchange(a, QueryFrame(block::kMode, kEnterMode)).size(), 1u);
    EXPECT_TRUE(sim.InCommunicationMode());
    EXPECT_FALSE(other.InCommunicationMode());
    EXPECT_EQ(b.BytesWaiting(), 0);
}

TEST_F(Backend, AFullNineCompartmentReadRunsInVirtualTimeAtLineSpeed) {
    SimSerialBackend line(ports, clock);
    ASSERT_EQ(line.Open("/dev/ttyS0"), OpenResult::kOpened);
    ASSERT_EQ(Exchange(line, QueryFrame(block::kMode, kEnterMode)).size(), 1u);
    const std::int64_t start = clock.NowMs();
    std::vector<std::pair<int, std::uint8_t>> reads;
    // System blocks are read with code 0, then each compartment block for codes '1' to '9'.
    for (int b : {1, 2, 3, 4, 15, 19, 26, 29, 31, 35, 37, 38}) reads.emplace_back(b, 0);
    for (std::uint8_t c = '1'; c <= '9'; ++c) {
        for (int b : {0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 21, 22, 23, 24, 28, 40}) {
            reads.emplace_back(b, c);
        }
    }
    std::size_t levelRows = 0;
    for (const auto& [b, c] : reads) {
        const auto frames = Exchange(line, QueryFrame(b, c));
        ASSERT_FALSE(frames.empty()) << "block " << b << " compartment " << int(c);
        for (const Frame& f : frames) {
            EXPECT_TRUE(CheckByteOk(f));
            EXPECT_EQ(f[4], b);
        }
        if (b == 11) levelRows += frames.size();
        // Blocks left out here are checked only for their block number and check byte.
        if (!IsArrayBlock(b) && b != block::kHistory && b != 2 && b != 0 && b != 10 && b != 15 &&
            (b < 21 || b > 24)) {
            EXPECT_EQ(PayloadOf(frames[0]), sim.Payload(b, c)) << "block " << b;
        }
    }
    EXPECT_GE(levelRows, 9u * 20u);
    const auto elapsed = static_cast<double>(clock.NowMs() - start);
    // About 1.04 ms per byte is the floor for 10-bit bytes at 9600 baud, so virtual time cannot
    // run faster than the line.
    EXPECT_GE(elapsed, static_cast<double>(bytesOnLine) * 1.04);
    // Polling every 10 ms adds at most one poll per exchange to the time on the wire.
    EXPECT_LE(elapsed, static_cast<double>(bytesOnLine) * 1.05 + 11.0 * reads.size());
}

}  // namespace
}  // namespace tvx::sim::test
