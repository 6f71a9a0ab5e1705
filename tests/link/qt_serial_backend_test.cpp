// The real serial backend on a pseudo-terminal pair: we hold the far end.
#include "link/qt_serial_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace tvx {
namespace {

// Each test gets a fresh pseudo-terminal pair. The backend opens the slave's device name, while
// the test reads and writes the master end directly.
class QtSerialBackendTest : public ::testing::Test {
  protected:
    // One QCoreApplication for the whole suite, made only if none exists yet. argc and argv are
    // static because QCoreApplication keeps referring to them for its lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "qt-serial-backend-test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            application_ = new QCoreApplication(argc, argv);
    }
    // application_ stays null when the instance was made elsewhere, so only the suite's own
    // instance is deleted.
    static void TearDownTestSuite() {
        delete application_;
        application_ = nullptr;
    }
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        // Raw, so the bytes pass the line discipline unchanged.
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        device_ = name;
    }
    void TearDown() override {
        // A descriptor a test already closed has been set to -1 and is skipped here.
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    // What the backend sees once the bytes have crossed the pty, polling without sleeping long.
    static int WaitForBytes(QtSerialBackend& backend, int wanted) {
        // Gives up after five seconds and returns what has arrived, so a short count fails the
        // caller's assertion instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int n = 0;
        while ((n = backend.BytesWaiting()) < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return n;
    }

    static QCoreApplication* application_;
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};

QCoreApplication* QtSerialBackendTest::application_ = nullptr;

TEST_F(QtSerialBackendTest, CarriesBytesBothWays) {
    QtSerialBackend backend;
    ASSERT_EQ(backend.Open(device_), OpenResult::kOpened);
    const std::uint8_t query[] = {0xFF, 0xFF, 0xFF, 0x51, 0x43, 0x31, 0x23};
    EXPECT_EQ(backend.Write(query, 7), 7);
    std::uint8_t got[7] = {};
    ASSERT_EQ(read(master_, got, 7), 7);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 7), std::vector<std::uint8_t>(query, query + 7));

    const std::uint8_t answer[] = {0xFF, 0xFF, 0xFF, 0x52, 0x43, 0x31, 0x20};
    ASSERT_EQ(write(master_, answer, 7), 7);
    ASSERT_EQ(WaitForBytes(backend, 7), 7);
    std::vector<std::uint8_t> read;
    std::uint8_t b = 0;
    while (backend.ReadByte(&b) == 1) read.push_back(b);
    EXPECT_EQ(read, std::vector<std::uint8_t>(answer, answer + 7));
}

TEST_F(QtSerialBackendTest, MissingDeviceIsNotAvailableAndAHeldOneIsInUse) {
    QtSerialBackend first, second, third;
    EXPECT_EQ(first.Open("/dev/tarnovexa-no-such-port"), OpenResult::kNotAvailable);
    ASSERT_EQ(second.Open(device_), OpenResult::kOpened);
    // A second open of a device already held by another backend reports kInUse.
    EXPECT_EQ(third.Open(device_), OpenResult::kInUse);
}

TEST_F(QtSerialBackendTest, LineLostUnderTheOpenPortClosesItOnce) {
    QtSerialBackend backend;
    ASSERT_EQ(backend.Open(device_), OpenResult::kOpened);
    // Closing both ends takes the line away from under the open backend.
    close(slave_);
    slave_ = -1;
    close(master_);
    master_ = -1;
    // The first look notices the loss; after that the port is closed and quiet.
    std::uint8_t b = 0;
    // Every one of the thousand looks must report no bytes and read nothing.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(backend.BytesWaiting(), 0);
        EXPECT_EQ(backend.ReadByte(&b), 0);
    }
    EXPECT_FALSE(backend.IsOpen());
    const std::uint8_t query[] = {0xFF, 0xFF, 0xFF, 0x51, 3, 0, 0x52};
    // Once the port has closed itself, Write sends nothing and returns 0.
    EXPECT_EQ(backend.Write(query, 7), 0);
}

}  // namespace
}  // namespace tvx
