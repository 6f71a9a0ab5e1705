// Damaged and odd calibration files loaded through the worker thread into the simulated
// controller: each gets a clear result, and the controller receives nothing the file did not
// plainly ask for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_load_fixture.h"

namespace tvx {
namespace {

// Section markers in the saved file's text. Each case finds the line it edits after one of them.
const std::string kCompartment1 = "-------- START OF DATA COMPARTMENT - 1";
const std::string kLevel = "LEVEL. DATA";

// The line that starts with `start`, searched from `after`, with its CR LF: where it begins and
// how long it is.
std::pair<std::size_t, std::size_t> FindLine(const std::string& text, const std::string& after,
                                             const std::string& start) {
    // The match must follow a CR LF, so only a line start counts, and the + 2 skips that CR LF. An
    // empty `after` searches from the start. If nothing matches, npos + 2 wraps to 1, which the
    // check below catches.
    const std::size_t begin = text.find("\r\n" + start, text.find(after)) + 2;
    EXPECT_GT(begin, 1u) << start;
    // The length runs up to and includes the line's own CR LF.
    return {begin, text.find("\r\n", begin) + 2 - begin};
}

std::string InsertAfter(std::string text, const std::string& after, const std::string& start,
                        const std::string& line) {
    const auto [begin, length] = FindLine(text, after, start);
    // The new line goes right after the found line and gets a CR LF of its own.
    return text.insert(begin + length, line + "\r\n");
}

std::string WithoutLine(std::string text, const std::string& after, const std::string& start) {
    const auto [begin, length] = FindLine(text, after, start);
    return text.erase(begin, length);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

enum class Outcome {
    kRefused,   // the reader refuses the file: nothing is written, the user is told why
    kDone,      // loaded, and the controller holds the file
    kNotTaken,  // loaded, and the values the controller kept are listed
};

struct BadFile {
    const char* name;
    std::function<std::string(const std::string& good)> make;
    Outcome outcome;
    const char* told;  // part of what the user is told (refusal or values not taken)
    // For a loaded file: a well-formed file that must leave the controller the same.
    std::function<std::string(const std::string& good)> equivalent;
};

class BadFileLoadTest : public test::SimLoadTest {
  protected:
    // good_ is the saved file with the company name, one compartment value and one level row
    // changed through WithLastField. Loading it therefore changes the controller, and the check
    // that it differs makes sure the edits took.
    void SetUp() override {
        SimLoadTest::SetUp();
        if (HasFatalFailure()) return;
        // The file a technician means to load: a few values and table rows changed.
        good_ = test::WithLastField(saved_, "", "CO. NAME", "BAD FILE FUELS");
        good_ = test::WithLastField(good_, kCompartment1, "L3 [L]", "4321");
        good_ = test::WithLastField(good_, kLevel, "2 ", "  9876.5");
        ASSERT_NE(good_, saved_);
    }

    long SetsSent() {
        long sets = 0;
        // A frame counts as a set when its fourth byte is 'S'; frames of three bytes or fewer are
        // not counted.
        for (const auto& frame : Writes()) sets += frame.size() > 3 && frame[3] == 'S' ? 1 : 0;
        return sets;
    }

    // Prepare runs before each load, so every case starts from the same controller. A refused file
    // must leave the set count and the settings equal to original_. A loaded file must change the
    // settings, and a second Prepare followed by loading the equivalent well-formed file must end
    // in exactly the same settings.
    void Check(const BadFile& c) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (HasFatalFailure()) return;
        const std::string bytes = c.make(good_);
        const long setsBefore = SetsSent();
        const test::Told told = Load(WriteFile("bad.tvx", bytes), bytes);
        switch (c.outcome) {
            case Outcome::kRefused:
                // rfind with position 0 checks that `why` starts with the prefix.
                EXPECT_EQ(told.why.rfind("refused: ", 0), 0u) << told.why;
                EXPECT_NE(told.why.find(c.told), std::string::npos) << told.why;
                EXPECT_EQ(SetsSent(), setsBefore) << "a refused file wrote to the controller";
                EXPECT_EQ(test::SettingsOf(*controller_), original_);
                return;
            case Outcome::kDone:
                EXPECT_TRUE(told.done) << told.why;
                break;
            case Outcome::kNotTaken:
                EXPECT_EQ(told.why.rfind("values not taken:", 0), 0u) << told.why;
                EXPECT_NE(told.why.find(c.told), std::string::npos) << told.why;
                break;
        }
        const test::ControllerSettings loaded = test::SettingsOf(*controller_);
        // Every loaded case is built from good_, whose edits differ from the controller's values,
        // so a load must change something.
        EXPECT_NE(loaded, original_);

        Prepare();
        if (HasFatalFailure()) return;
        const std::string plain = c.equivalent(good_);
        const test::Told plainTold = Load(WriteFile("plain.tvx", plain), plain);
        ASSERT_TRUE(plainTold.done) << plainTold.why;
        EXPECT_EQ(loaded, test::SettingsOf(*controller_))
            << "the controller does not hold what the well-formed file gives";
    }

    std::string good_;
};

std::string Same(const std::string& good) { return good; }

TEST_F(BadFileLoadTest, IsRefusedBeforeAnythingIsWritten) {
    static constexpr char kElf[] =
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0\xFF\xFE\r\n";
    // The array holds zero bytes, so the string takes an explicit length (sizeof less the
    // terminator) and keeps everything after the first zero.
    const std::string binary(kElf, sizeof kElf - 1);
    // The table cases each add or remove one line after the level heading: a row '4x', a missing
    // row 3, a row 300, and a row 7 whose second cell is '########'. Each one refuses the whole
    // file.
    const BadFile cases[] = {
        {"truncated",
         [](const std::string& g) { return g.substr(0, g.size() / 2); },
         Outcome::kRefused,
         "incomplete",
         {}},
        {"cut inside a table row",
         [](const std::string& g) { return g.substr(0, FindLine(g, kLevel, "3 ").first + 5); },
         Outcome::kRefused,
         "incomplete",
         {}},
        {"binary",
         [&](const std::string&) { return binary; },
         Outcome::kRefused,
         "not a calibration file",
         {}},
        {"binary with the header and closing line",
         [&](const std::string& g) {
             // The file's first line, with its CR LF, is put before and after the binary bytes, so
             // the file has a header and a closing line around content that is no text.
             const std::string header = g.substr(0, g.find("\r\n") + 2);
             return header + binary + "\r\n" + header;
         },
         Outcome::kRefused,
         "binary data",
         {}},
        {"no settings at all",
         [](const std::string& g) {
             const std::string header = g.substr(0, g.find("\r\n") + 2);
             return header + "\r\nJUNK\r\n" + header;
         },
         Outcome::kRefused,
         "gives no settings",
         {}},
        {"empty",
         [](const std::string&) { return std::string(); },
         Outcome::kRefused,
         "not a calibration file",
         {}},
        {"a row number that is no number",
         [](const std::string& g) { return InsertAfter(g, kLevel, "3 ", "4x\t1\t2"); },
         Outcome::kRefused,
         "row number '4x' is not a whole number",
         {}},
        {"a gap in a table",
         [](const std::string& g) { return WithoutLine(g, kLevel, "3 "); },
         Outcome::kRefused,
         "has no row 3",
         {}},
        {"a row the table cannot hold",
         [](const std::string& g) { return InsertAfter(g, kLevel, "6 ", "300\t1.0\t2.0"); },
         Outcome::kRefused,
         "row 300 does not exist",
         {}},
        {"a refused cell in a row beyond the controller's table",
         [](const std::string& g) { return InsertAfter(g, kLevel, "6 ", "7\t########\t2.0"); },
         Outcome::kRefused,
         "holds no value in that row",
         {}},
    };
    for (const BadFile& c : cases) Check(c);
}

TEST_F(BadFileLoadTest, LoadsWhatItPlainlyGivesAndSaysWhatWasKept) {
    // 2^20 characters of '7', used both as a line with no tab and as a value.
    const std::string megabyte(1 << 20, '7');
    const BadFile cases[] = {
        {"line ends LF only", [](const std::string& g) { return Replaced(g, "\r\n", "\n"); },
         Outcome::kDone, "", Same},
        {"unknown keys",
         [](const std::string& g) {
             std::string t = InsertAfter(g, "", "CO. NAME", "NO SUCH KEY\t123");
             t = InsertAfter(t, kCompartment1, "L3 [L]", "L33 [L]\t99");
             return InsertAfter(t, kCompartment1, "L3 [L]", "JUNK LINE WITHOUT A TAB");
         },
         Outcome::kDone, "", Same},
        {"a line of 1 MB without a value",
         [&](const std::string& g) { return InsertAfter(g, kCompartment1, "L3 [L]", megabyte); },
         Outcome::kDone, "", Same},
        {"a value given twice: the last counts",
         [](const std::string& g) {
             // A second 'L3 [L]' line carrying 1234 comes after the first, and the equivalent file
             // holds only 1234, so the later line wins.
             return InsertAfter(g, kCompartment1, "L3 [L]", "L3 [L]                \t1234");
         },
         Outcome::kDone, "",
         [](const std::string& g) {
             return test::WithLastField(g, kCompartment1, "L3 [L]", "1234");
         }},
        {"a table row given twice: the last counts",
         [](const std::string& g) {
             // A second row 2 after row 6 must load like a file whose own row 2 line is replaced
             // by it.
             return InsertAfter(g, kLevel, "6 ", "2           \t    75.0\t     2.0");
         },
         Outcome::kDone, "",
         [](const std::string& g) {
             const auto [begin, length] = FindLine(g, kLevel, "2 ");
             return std::string(g).replace(begin, length, "2           \t    75.0\t     2.0\r\n");
         }},
        {"an out-of-range value: the controller's is kept and written",
         [](const std::string& g) {
             // 400 for C/HEIGHT is out of range, so the controller keeps its own value and the
             // message names the key. The rest of good_ still loads, which is why the equivalent
             // is good_ unchanged.
             return test::WithLastField(g, kCompartment1, "C/HEIGHT", "400");
         },
         Outcome::kNotTaken, "C/HEIGHT", Same},
        {"a value of 1 MB: kept, as out of range",
         [&](const std::string& g) {
             return test::WithLastField(g, kCompartment1, "C/HEIGHT", megabyte);
         },
         Outcome::kNotTaken, "C/HEIGHT", Same},
        {"a number that is no number in a table cell: the controller's is kept",
         [](const std::string& g) { return test::WithLastField(g, kLevel, "4 ", "12x4"); },
         Outcome::kNotTaken, kLevel.c_str(), Same},
    };
    for (const BadFile& c : cases) Check(c);
}

}  // namespace
}  // namespace tvx
