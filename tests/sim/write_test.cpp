/*
 * Writes values into the simulated controller the way the program does. The PC-side catalogue is
 * built and activated for the controller's version, and elements are filled with the Store
 * helpers. PackWritePayload then packs the element's block record, and a set frame carries it.
 * Each test checks the set's answer, the values the controller now holds, or a later query. The
 * cases are whole-block records, a byte shared by two fields, the height offset, table rows, the
 * clock and read-only blocks.
 */
#include <gtest/gtest.h>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "pc_end.h"

namespace tvx::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A controller in communication mode, and the PC's own catalogue activated for the same version,
// so that write payloads are packed exactly as the program packs them.
class Writes : public ::testing::Test {
  protected:
    static SimConfig Config() {
        SimConfig c;
        c.paced = false;
        // Must equal the version text written into the catalogue in SetUp.
        c.version = "13.01.02";
        return c;
    }
    void SetUp() override {
        // The controller enters communication mode first, because sets are refused outside it.
        pc.EnterMode();
        Element* v = head->Find(id::kSoftwareVersion, 0);
        v->CopyRawBytes(reinterpret_cast<const std::uint8_t*>("13.01.02"), 8);
        ActivateCatalogue(*head);
    }
    // Sends the element's block record as the program would write it.
    std::vector<Frame> Write(const Element& e) {
        std::uint8_t buf[128];
        // Packs into a 128-byte buffer; a negative result fails the expectation.
        const int n = PackWritePayload(*head, e, buf, sizeof buf);
        EXPECT_GE(n, 0);
        return pc.Exchange(SetFrame(e.Block(), SetCompartment(e), Bytes(buf, buf + n)));
    }
    static std::uint8_t SetCompartment(const Element& e) { return e.Compartment(); }
    Element& Pc(std::uint8_t identifier, std::uint8_t comp, int column = 0, int row = 0) {
        Element* e = head->Find(identifier, comp, column, row);
        EXPECT_NE(e, nullptr);
        return *e;
    }

    SimController sim{Config()};
    PcEnd pc{sim};
    std::unique_ptr<ElementHead> head = BuildCatalogue();
};

TEST_F(Writes, ASetIsStoredAndAnsweredWithTheWholeBlockAsNowHeld) {
    StoreText(Pc(id::kCompanyName, 0), "TEST FLEET     ");
    StoreText(Pc(id::kVehicleId, 0), "AB1234");
    StoreText(Pc(id::kUnits, 0), "L");
    StoreText(Pc(id::kNumberOfCompartments, 0), "3");
    const auto answer = Write(Pc(id::kCompanyName, 0));
    ASSERT_EQ(answer.size(), 1u);
    // The answer is the whole block 3 record, although only the company name was written. It holds
    // 15 name bytes, 6 vehicle bytes, one units byte and one compartment digit, 23 bytes in all.
    const std::string expected = "TEST FLEET     AB1234L3";
    EXPECT_EQ(PayloadOf(answer[0]), Bytes(expected.begin(), expected.end()));
    EXPECT_EQ(sim.ElementText(id::kCompanyName, 0), "TEST FLEET     ");
    EXPECT_EQ(PayloadOf(pc.Exchange(QueryFrame(3, 0)).at(0)), PayloadOf(answer[0]));
}

TEST_F(Writes, PrinterBaudAndCopiesShareOneByte) {
    StoreText(Pc(id::kPrinterType, 0), "2");
    Pc(id::kPrinterBaud, 0).Data()[0] = 0x02;  // 9600 baud, three copies
    StoreText(Pc(15, 0), "N");
    ASSERT_EQ(Write(Pc(id::kNumberOfCopies, 0)).size(), 1u);
    EXPECT_EQ(sim.Payload(4, 0), (Bytes{'2', 0x02, 'N'}));
}

TEST_F(Writes, HeightIsReported15mmBelowWhatWasWrittenSoReadWriteReadIsStable) {
    const std::uint8_t comp = '2';
    // The PC's read: it adds the receive offset to the height it gets.
    const Bytes first = PayloadOf(pc.Exchange(QueryFrame(6, comp)).at(0));
    // Worked through: if the controller reports h, the PC shows h + 15 and writes that back, and
    // the next read must report h again.
    const float shown = RealAt(first, 0) + 15.0f;
    const float slMax = RealAt(first, 4);

    StoreReal(Pc(id::kCompartmentHeight, comp), shown);
    StoreReal(Pc(20, comp), 40.0);
    StoreUnsigned(Pc(id::kDielectricConstant, comp), 3);
    const auto answer = Write(Pc(id::kCompartmentHeight, comp));
    ASSERT_EQ(answer.size(), 1u);
    const Bytes second = PayloadOf(pc.Exchange(QueryFrame(6, comp)).at(0));
    EXPECT_EQ(RealAt(second, 0), RealAt(first, 0)) << "the same height as before the write";
    EXPECT_EQ(RealAt(second, 4), slMax) << "S/L max is read-only and left alone";
    EXPECT_EQ(RealAt(second, 8), 40.0f);
    // Byte 12 holds the dielectric constant as a single byte.
    EXPECT_EQ(second[12], 3);
    EXPECT_EQ(PayloadOf(answer[0]), second);
}

TEST_F(Writes, ProductRowAndCalibrationRowUseTheWriteLayout) {
    // Row 3 of the product list is written through its last column; the two text columns must land
    // in columns 1 and 2.
    StoreUnsigned(Pc(id::kProductList, 0, 0, 3), 3);
    StoreText(Pc(id::kProductList, 0, 1, 3), "ETHANOL");
    StoreText(Pc(id::kProductList, 0, 2, 3), "0.789");
    StoreText(Pc(id::kProductList, 0, 3, 3), "N");
    ASSERT_EQ(Write(Pc(id::kProductList, 0, 3, 3)).size(), 1u);
    EXPECT_EQ(sim.ElementText(id::kProductList, 0, 1, 3), "ETHANOL");
    EXPECT_EQ(sim.ElementText(id::kProductList, 0, 2, 3), "0.789");

    // Row 5 of compartment '4's level table carries two singles, in columns 1 and 2.
    StoreUnsigned(Pc(id::kLevelTable, '4', 0, 5), 5);
    StoreReal(Pc(id::kLevelTable, '4', 1, 5), 512.5);
    StoreReal(Pc(id::kLevelTable, '4', 2, 5), 2048.0);
    ASSERT_EQ(Write(Pc(id::kLevelTable, '4', 2, 5)).size(), 1u);
    EXPECT_EQ(sim.ElementReal(id::kLevelTable, '4', 1, 5), 512.5f);
    EXPECT_EQ(sim.ElementReal(id::kLevelTable, '4', 2, 5), 2048.0f);
}

TEST_F(Writes, SettingTheClockMovesItAndItRunsOn) {
    StoreText(Pc(id::kDate, 0), "311227");
    StoreText(Pc(id::kDateFormat, 0), "0");
    StoreText(Pc(id::kTime, 0), "235900");
    ASSERT_EQ(Write(Pc(id::kTime, 0)).size(), 1u);
    EXPECT_EQ(sim.ElementText(id::kDate, 0), "311227");
    EXPECT_EQ(sim.ElementText(id::kTime, 0), "235900");

    // 61 s after 235900, the time reads 000001 and the date has moved from 311227 to 010128, with
    // format 0 between them.
    pc.Advance(61'000);
    const Bytes later = PayloadOf(pc.Exchange(QueryFrame(2, 0)).at(0));
    EXPECT_EQ(std::string(later.begin(), later.end()), "0101280000001");
}

TEST_F(Writes, AClockSetThatIsNoDateChangesNothing) {
    const std::string before = sim.ElementText(id::kDate, 0);
    const std::string text =
        "991399"
        "0"
        "256100";
    // An impossible date and time still get an answer, but the stored date is left untouched.
    ASSERT_EQ(pc.Exchange(SetFrame(2, 0, Bytes(text.begin(), text.end()))).size(), 1u);
    EXPECT_EQ(sim.ElementText(id::kDate, 0), before);
}

TEST_F(Writes, ReadOnlyBlocksAcceptAnEmptyWriteAndKeepTheirValues) {
    const Bytes serial = sim.Payload(28, '1');
    // An empty set on read-only block 28 is answered with its unchanged payload.
    const auto answer = pc.Exchange(SetFrame(28, '1', {}));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(PayloadOf(answer[0]), serial);
    EXPECT_TRUE(pc.Exchange(SetFrame(28, '1', serial)).empty()) << "read-only bytes are not sent";
}

}  // namespace
}  // namespace tvx::sim::test
