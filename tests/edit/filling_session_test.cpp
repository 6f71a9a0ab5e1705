// The calibration by fillings against the simulator's filling model, on virtual time: the level
// is polled as the window polls it, the metered volume let in as a technician does.
#include "edit/filling_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "data/value_codec.h"
#include "sim/sim_controller.h"
#include "sim/wire.h"
#include "support/temp_folder.h"

namespace tvx {
namespace {

constexpr std::uint8_t kCompartment = '1';
constexpr std::int64_t kPollMs = 250;
// The model's readings are off by up to 0.3 mm and the controller shows 0.1 mm: a settled
// point's mean lies within this of the true level.
constexpr double kModelToleranceMm = 0.4;

class FillingRig : public ::testing::Test {
  protected:
    FillingRig() : sim_(Config()) { sim_.SetCommunicationMode(true); }

    static sim::SimConfig Config() {
        sim::SimConfig c;
        c.paced = false;
        c.filling = sim::FillingConfig{};
        c.filling->compartment = kCompartment;
        return c;
    }

    // The raw level, as the controller answers a query of block 10.
    double RawLevel() {
        sim_.Receive(sim::QueryFrame(10, kCompartment), now_);
        std::vector<std::uint8_t> bytes;
        while (const auto at = sim_.NextAvailableMs()) {
            const auto got = sim_.TakeAll(std::max(now_, *at));
            bytes.insert(bytes.end(), got.begin(), got.end());
        }
        EXPECT_EQ(bytes.size(), 7u + 8u + 1u);
        return bytes.size() >= 11 ? ReadReal(bytes.data() + 7) : -1.0;
    }
    // Polls for `ms`, handing every reading to the session.
    void Poll(FillingSession& session, std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += kPollMs) {
            now_ += kPollMs;
            session.Reading(now_, RawLevel());
        }
    }
    // Lets `litres` in, then tries to take the point at every poll until it is taken; returns
    // how long after the pour that was.
    std::int64_t PourAndTake(FillingSession& session, double litres) {
        total_ += litres;
        sim_.AddFilling(litres, now_);
        const std::int64_t poured = now_;
        EXPECT_FALSE(session.Take(total_, now_).ok) << "taken before the liquid settled";
        for (int attempt = 0; attempt < 400; ++attempt) {
            Poll(session, kPollMs);
            if (session.Take(total_, now_).ok) return now_ - poured;
        }
        ADD_FAILURE() << "never settled";
        return -1;
    }
    FillingSession OpenSession() {
        auto opened = FillingSession::Open(path_, FillingSubject{"SIM 1", kCompartment});
        EXPECT_TRUE(opened.session) << opened.error;
        return std::move(*opened.session);
    }

    test::TempFolder folder_;
    std::filesystem::path path_ = folder_ / "points.fill";
    sim::SimController sim_;
    sim::FillingShape shape_;
    std::int64_t now_ = 0;
    double total_ = 0;
};

TEST_F(FillingRig, TwentyStepsGiveTheModelsCurve) {
    FillingSession session = OpenSession();
    Poll(session, 6000);
    ASSERT_TRUE(session.Take(0.0, now_).ok) << "the empty compartment is the first point";
    for (int step = 0; step < 20; ++step) {
        const std::int64_t waited = PourAndTake(session, 240.0);
        // Never before the readings stayed calm for the whole settling time.
        EXPECT_GE(waited, 5000) << "step " << step;
        EXPECT_NEAR(session.Points().back().levelMm, sim::ShapeLevelMm(shape_, total_),
                    kModelToleranceMm)
            << "step " << step;
    }
    const FillingSession::Table table = session.Result();
    EXPECT_TRUE(table.faults.empty());
    ASSERT_EQ(table.rows.size(), 21u);
    for (const auto& row : table.rows) {
        const double level = *ParseReal(row[0]);
        const double litres = *ParseReal(row[1]);
        EXPECT_NEAR(level, sim::ShapeLevelMm(shape_, litres), kModelToleranceMm + 0.05)
            << row[0] << " " << row[1];
    }
    EXPECT_EQ(table.rows.back()[1], "4800.0");
}

TEST_F(FillingRig, NoPointWithoutFreshCalmReadingsOrARise) {
    FillingSession session = OpenSession();
    Poll(session, 6000);
    ASSERT_TRUE(session.Take(0.0, now_).ok);
    // The total typed but nothing let in: the level has not risen.
    Poll(session, 6000);
    const auto unchanged = session.Take(100.0, now_);
    EXPECT_FALSE(unchanged.ok);
    EXPECT_NE(unchanged.why.find("not risen"), std::string::npos) << unchanged.why;

    sim_.AddFilling(100.0, now_);
    Poll(session, 20000);
    // The link is lost: the last reading says nothing about the surface now.
    now_ += 3000;
    const auto stale = session.Take(100.0, now_);
    EXPECT_FALSE(stale.ok);
    EXPECT_NE(stale.why.find("no recent level reading"), std::string::npos) << stale.why;
    Poll(session, kPollMs);
    EXPECT_TRUE(session.Take(100.0, now_).ok) << "the link is back and the surface calm";

    // Paused: nothing is taken, and after it the surface is watched afresh.
    sim_.AddFilling(100.0, now_);
    Poll(session, 20000);
    session.Pause();
    EXPECT_FALSE(session.Take(200.0, now_).ok);
    session.Resume();
    Poll(session, kPollMs);
    EXPECT_FALSE(session.Take(200.0, now_).ok);
    Poll(session, 5000);
    EXPECT_TRUE(session.Take(200.0, now_).ok);
    EXPECT_EQ(session.Points().size(), 3u);
}

TEST_F(FillingRig, AReopenedCalibrationGoesOnWhereItStopped) {
    {
        FillingSession first = OpenSession();
        Poll(first, 6000);
        ASSERT_TRUE(first.Take(0.0, now_).ok);
        for (int step = 0; step < 4; ++step) PourAndTake(first, 300.0);
        // The meter was misread: the point undone and taken again with the right total.
        ASSERT_TRUE(first.UndoLast().ok);
        ASSERT_EQ(first.Points().size(), 4u);
        ASSERT_TRUE(first.Take(total_ - 2.0, now_).ok);
        total_ -= 2.0;
        ASSERT_TRUE(first.EditVolume(2, 601.0).ok);
        EXPECT_FALSE(first.EditVolume(2, 950.0).ok) << "above the next point's total";
    }  // the program closed
    auto reopened = FillingSession::Open(path_, FillingSubject{"SIM 1", kCompartment});
    ASSERT_TRUE(reopened.session) << reopened.error;
    EXPECT_TRUE(reopened.resumed);
    FillingSession& again = *reopened.session;
    ASSERT_EQ(again.Points().size(), 5u);
    EXPECT_EQ(again.Points()[2].litres, 601.0);
    EXPECT_EQ(again.Points()[4].litres, 1198.0);
    for (int step = 0; step < 3; ++step) PourAndTake(again, 300.0);
    EXPECT_EQ(again.Points().size(), 8u);
    EXPECT_TRUE(again.Result().faults.empty());
    // Done: the points are removed, and the next calibration starts empty.
    ASSERT_TRUE(again.Discard().ok);
    EXPECT_FALSE(FillingSession::Open(path_, FillingSubject{"SIM 1", kCompartment}).resumed);
}

TEST_F(FillingRig, APointThatCannotBeSavedIsNotTaken) {
    std::ofstream(folder_ / "file") << "x";
    auto opened = FillingSession::Open(folder_ / "file" / "points.fill",
                                       FillingSubject{"SIM 1", kCompartment});
    ASSERT_TRUE(opened.session);
    Poll(*opened.session, 6000);
    const auto taken = opened.session->Take(0.0, now_);
    EXPECT_FALSE(taken.ok);
    EXPECT_NE(taken.why.find("not saved"), std::string::npos) << taken.why;
    EXPECT_TRUE(opened.session->Points().empty());
}

}  // namespace
}  // namespace tvx
