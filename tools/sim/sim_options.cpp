/*
 * Turns the simulator's command-line arguments into a SimOptions, or into an error message naming
 * the first bad argument, and supplies the help text. Each argument is a flag (--help,
 * --no-pacing) or a named option whose value comes after "=" or as the next argument. Numeric
 * values go through Number, which accepts only a whole, in-range parse. Cross-option rules are
 * checked only after the loop, because options may come in any order.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace tvx::sim {

namespace {

template <typename T>
std::optional<T> Number(const std::string& text, T lo, T hi) {
    // A string is parsed as a whole: leftover characters, an empty string or a value outside [lo,
    // hi] give nothing. Because the range test is negated, a NaN parsed as a double also fails,
    // since its comparisons are false.
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || !(value >= lo && value <= hi)) {
        return std::nullopt;
    }
    return value;
}

// "D,L,H": the diameter, the cylinder's length and the depth of each end, in millimetres.
std::optional<FillingShape> ShapeOf(const std::string& text) {
    std::vector<double> mm;
    std::size_t start = 0;
    for (;;) {
        // On the last piece comma is npos, and substr then takes the rest of the text. An empty
        // piece, as in "1600,,300", fails in Number and rejects the whole shape.
        const std::size_t comma = text.find(',', start);
        const auto n = Number<double>(text.substr(start, comma - start), 0.0, 100000.0);
        if (!n) return std::nullopt;
        mm.push_back(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Exactly three numbers are needed, the diameter must be at least 100 mm and the length above
    // zero; the end depth may be 0. "1600,2000,300" passes.
    if (mm.size() != 3 || mm[0] < 100.0 || mm[1] <= 0.0) return std::nullopt;
    return FillingShape{mm[0], mm[1], mm[2]};
}

bool VersionTextOk(const std::string& v) {
    // One to eight characters, each printable ASCII (space to tilde).
    if (v.empty() || v.size() > 8) return false;
    for (char c : v) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

std::string SimUsage() {
    return "Usage: tarnovexa-sim --link PATH [options]\n"
           "\n"
           "A simulated tank-level controller on a pseudo-terminal. Opens a pseudo-terminal, "
           "makes\n"
           "PATH a symbolic link to it, prints \"ready PATH\" on a line of its own when it can be\n"
           "used, and serves until SIGINT or SIGTERM; then removes PATH.\n"
           "\n"
           "Options:\n"
           "  --link PATH          where to put the link to the pseudo-terminal (required)\n"
           "  --version TEXT       software version text, up to 8 characters; its first two\n"
           "                       digits choose the family (1, 2, 11, 13; others count as the\n"
           "                       richest) (default 13.01.02)\n"
           "                       (--version alone prints this program's version)\n"
           "  --compartments N     compartments in use, 1 to 9 (default 4)\n"
           "  --seed N             seed of the contents and of the fault shares, 0 to 4294967295\n"
           "                       (default 1)\n"
           "  --no-pacing          answer at once instead of at 9600 baud (about 1.04 ms a byte)\n"
           "  --drop P             drop this share (0 to 1) of answer frames\n"
           "  --corrupt P          spoil the check byte of this share (0 to 1) of answer frames\n"
           "  --noise P            send a few noise bytes before this share (0 to 1) of frames\n"
           "  --delay MS           wait this many milliseconds before every answer (0 to 600000)\n"
           "  --silent-after N     answer the first N requests, then nothing at all\n"
           "  --reset-after N      after answering the N-th request (N from 1), restart as after "
           "a\n"
           "                       power cut: communication mode is left\n"
           "  --fill-compartment N the compartment (1 to 9, one in use) whose level follows the\n"
           "                       filling model: liquid let in step by step, a surface that\n"
           "                       settles in some seconds, and a little noise (default 1)\n"
           "  --fill-shape D,L,H   its shape in mm: a horizontal cylinder of diameter D and "
           "length\n"
           "                       L with dished ends H deep (default 1600,2000,300: 4825 L)\n"
           "  --fill-control PATH  a file or named pipe read for filling commands, one a line:\n"
           "                       \"add LITRES\" (negative drains) or \"empty\"; only lines\n"
           "                       written after the start count. Any --fill option switches\n"
           "                       the model on; the compartment starts empty\n"
           "  --help               show this text and exit\n"
           "\n"
           "Options take their value as the next argument or after \"=\" (--seed=7).\n"
           "Exit status: 0 after a signal, 1 for bad arguments, 2 when the pseudo-terminal or the\n"
           "link cannot be made.\n";
}

ParsedOptions ParseSimOptions(const std::vector<std::string>& args) {
    SimOptions o;
    ParsedOptions result;
    // Returns result with only the error set; options stays empty, which is how callers tell
    // failure apart.
    auto fail = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split at the first "=", so "--seed=7" yields name
        // "--seed" and value "7".
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // A flag is accepted only without "="; "--help=1" falls through to the valued list and is
        // rejected as unknown.
        auto flag = [&]() { return !inlineValue.has_value(); };
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= args.size()) return std::nullopt;
            // Consumes the next argument by advancing i, so the loop skips over it.
            return args[++i];
        };
        if (name == "--help" && flag()) {
            o.help = true;
            continue;
        }
        if (name == "--no-pacing" && flag()) {
            o.config.paced = false;
            continue;
        }
        static const char* const kValued[] = {"--link",
                                              "--version",
                                              "--compartments",
                                              "--seed",
                                              "--drop",
                                              "--corrupt",
                                              "--noise",
                                              "--delay",
                                              "--silent-after",
                                              "--reset-after",
                                              "--fill-compartment",
                                              "--fill-shape",
                                              "--fill-control"};
        bool known = false;
        for (const char* k : kValued) known = known || name == k;
        if (!known) return fail("unknown option " + args[i]);
        const std::optional<std::string> v = value();
        if (!v) return fail(name + " needs a value");
        // Built here so that every branch below reports the same message with the raw value.
        const std::string bad = "bad value for " + name + ": " + *v;

        // Any --fill-* option switches the filling model on with its defaults before the given
        // field is set, so the dereferences below have an object to write to.
        if (name.rfind("--fill-", 0) == 0 && !o.config.filling) o.config.filling = FillingConfig{};
        if (name == "--fill-compartment") {
            const auto n = Number<int>(*v, 1, 9);
            if (!n) return fail(bad);
            // Kept as the compartment's character code, so 3 is stored as '3'. The final check
            // subtracts '0' to compare it with --compartments.
            o.config.filling->compartment = static_cast<std::uint8_t>('0' + *n);
        } else if (name == "--fill-shape") {
            const auto shape = ShapeOf(*v);
            if (!shape) return fail(bad);
            o.config.filling->shape = *shape;
        } else if (name == "--fill-control") {
            if (v->empty()) return fail(bad);
            o.fillControlPath = *v;
        } else if (name == "--link") {
            if (v->empty()) return fail(bad);
            o.linkPath = *v;
        } else if (name == "--version") {
            if (!VersionTextOk(*v)) return fail(bad);
            o.config.version = *v;
        } else if (name == "--compartments") {
            const auto n = Number<int>(*v, 1, 9);
            if (!n) return fail(bad);
            o.config.compartments = *n;
        } else if (name == "--seed") {
            const auto n = Number<std::uint32_t>(*v, 0, std::numeric_limits<std::uint32_t>::max());
            if (!n) return fail(bad);
            o.config.seed = *n;
        } else if (name == "--delay") {
            const auto n = Number<int>(*v, 0, 600000);
            if (!n) return fail(bad);
            o.config.faults.delayMs = *n;
        } else if (name == "--silent-after" || name == "--reset-after") {
            // A reset needs at least one answered request first, while silence may begin at once
            // with 0.
            const long lo = name == "--reset-after" ? 1 : 0;
            const auto n = Number<long>(*v, lo, std::numeric_limits<long>::max());
            if (!n) return fail(bad);
            (name == "--silent-after" ? o.config.faults.silentAfter : o.config.faults.resetAfter) =
                *n;
        } else {
            // Only --drop, --corrupt and --noise reach this branch, since every other valued name
            // is handled above. Each takes a share from 0 to 1.
            const auto p = Number<double>(*v, 0.0, 1.0);
            if (!p) return fail(bad);
            if (name == "--drop") o.config.faults.dropShare = *p;
            if (name == "--corrupt") o.config.faults.corruptShare = *p;
            if (name == "--noise") o.config.faults.noiseShare = *p;
        }
    }
    // With --help the link is not required, so the help text can be shown without it.
    if (!o.help && o.linkPath.empty()) return fail("--link PATH is required");
    // Checked after the loop, because --compartments may come after --fill-compartment. For
    // example, "--fill-compartment 5 --compartments 4" fails here.
    if (o.config.filling && o.config.filling->compartment - '0' > o.config.compartments) {
        return fail("--fill-compartment names a compartment beyond --compartments");
    }
    result.options = o;
    return result;
}

}  // namespace tvx::sim
