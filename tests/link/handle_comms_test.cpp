/*
 * Tests for HandleComms, the serial port adapter that opens a device through a PortMap and a
 * scripted backend. The fixture maps four port numbers to device paths and scripts two of them to
 * fail on open. The tests cover the three open results, moving to another port, behaviour after
 * Close, and how host ports and COM names become port numbers.
 */
#include "link/handle_comms.h"

#include <gtest/gtest.h>

#include "support/scripted_backend.h"

namespace tvx {
namespace {

class HandleCommsTest : public ::testing::Test {
  protected:
    HandleCommsTest() {
        ports_.Assign(0, "/dev/ttyUSB0");
        ports_.Assign(3, "/dev/ttyUSB3");
        ports_.Assign(4, "/dev/held");
        ports_.Assign(5, "/dev/gone");
        // Opens of these two paths fail with the given result, while the other mapped paths open.
        line_->openResults["/dev/held"] = OpenResult::kInUse;
        line_->openResults["/dev/gone"] = OpenResult::kNotAvailable;
    }
    HandleComms Make(std::uint32_t port) {
        return HandleComms(std::make_unique<test::ScriptedBackend>(line_), ports_, port);
    }
    std::shared_ptr<test::ScriptedLine> line_ = std::make_shared<test::ScriptedLine>();
    PortMap ports_;
};

TEST_F(HandleCommsTest, OpenReportsTheThreeResults) {
    struct Case {
        std::uint32_t port;
        OpenResult result;
    } cases[] = {{0, OpenResult::kOpened},
                 {4, OpenResult::kInUse},
                 {5, OpenResult::kNotAvailable},
                 {7, OpenResult::kNotAvailable} /* unmapped */,
                 {12, OpenResult::kNotAvailable} /* outside COM1..9 */};
    for (const Case& c : cases) {
        // Each case builds a fresh adapter for port 0, so only Open's argument chooses the device.
        // An unmapped number and a number past COM1..9 both give kNotAvailable.
        HandleComms comms = Make(0);
        EXPECT_EQ(comms.Open(c.port), c.result) << "port " << c.port;
        EXPECT_EQ(comms.IsOpen(), c.result == OpenResult::kOpened) << "port " << c.port;
    }
}

TEST_F(HandleCommsTest, OpeningAnotherPortRetargetsTheAdapter) {
    HandleComms comms = Make(3);
    // The port passed to Open replaces the one given at construction, so only port 0's device is
    // opened.
    EXPECT_EQ(comms.Open(0), OpenResult::kOpened);
    EXPECT_EQ(comms.PortNumber(), 0u);
    EXPECT_EQ(line_->opens, (std::vector<std::string>{"/dev/ttyUSB0"}));
}

TEST_F(HandleCommsTest, AfterCloseNothingIsReadOrWritten) {
    HandleComms comms = Make(0);
    ASSERT_EQ(comms.Open(0), OpenResult::kOpened);
    comms.Close();
    // A byte waits on the line, but after Close both Write and ReadByte return 0 and the byte
    // stays queued.
    line_->Queue({0xFF});
    const std::uint8_t frame[] = {0xFF, 0xFF, 0xFF, 0x51, 3, 0, 0x52};
    EXPECT_EQ(comms.Write(frame, 7), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(comms.ReadByte(&b), 0);
    EXPECT_TRUE(line_->writes.empty());
    EXPECT_EQ(line_->incoming.size(), 1u);
}

TEST(PortMapTest, HostPortsFillComNumbersWithUsbAdaptersFirst) {
    // USB and ACM devices take the first numbers in the order given, and the other devices follow.
    // A number with no device gives an empty path.
    const PortMap map =
        PortMap::FromHostPorts({"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyS1", "/dev/ttyACM0"});
    EXPECT_EQ(map.DevicePath(0), "/dev/ttyUSB1");
    EXPECT_EQ(map.DevicePath(1), "/dev/ttyACM0");
    EXPECT_EQ(map.DevicePath(2), "/dev/ttyS0");
    EXPECT_EQ(map.DevicePath(3), "/dev/ttyS1");
    EXPECT_EQ(map.DevicePath(4), "");
}

TEST(PortMapTest, ComNamesGivePortNumbers) {
    // COM names are read without regard to case and give zero-based numbers, so COM1 becomes 0.
    // COM0, COM10 and device paths give -1.
    EXPECT_EQ(PortNumberFromName("COM1"), 0);
    EXPECT_EQ(PortNumberFromName("com9"), 8);
    EXPECT_EQ(PortNumberFromName("COM0"), -1);
    EXPECT_EQ(PortNumberFromName("COM10"), -1);
    EXPECT_EQ(PortNumberFromName("/dev/ttyUSB0"), -1);
}

}  // namespace
}  // namespace tvx
