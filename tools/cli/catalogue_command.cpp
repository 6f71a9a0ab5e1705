/*
 * Prints the controller's data catalogue on stdout as a tab-separated table, one row per element
 * in catalogue order. RunCatalogue first parses its arguments, then builds the catalogue. With
 * --version it stores that text in the software version element and activates the catalogue, so
 * the present flags and hidden choices follow that version. Each row is assembled from the
 * element's getters and from the column helpers above it. The whole Windows-1252 text is converted
 * to UTF-8 once and written in a single call.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"

namespace tvx::cli {
namespace {

const char kUsage[] =
    "usage: tarnovexa-cli catalogue [--version TEXT]\n"
    "  Prints every data item of the controller, one per line, tab-separated, in catalogue\n"
    "  order. With --version, the items are activated as for a controller that reports that\n"
    "  software version text (for instance 13.01.02): present flags, hidden choices (marked\n"
    "  with a leading '-') and the sealing margins show.\n";

// A tab inside a file key would split its column, so it becomes the two characters backslash and
// t. Every row then keeps the 17 columns of the header.
std::string EscapeTabs(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Empty when the element has no choice list. Otherwise entries are joined with ';' as text=code,
// and an entry not offered gets a leading '-': an offered "On" with code 1 and a hidden "Off" with
// code 0 give "On=1;-Off=0".
std::string ChoicesColumn(const Element& e) {
    std::string out;
    if (e.Choices() == nullptr) return out;
    for (const Choice& c : e.Choices()->Choices()) {
        if (!out.empty()) out += ';';
        if (!c.offered) out += '-';
        out += c.text + "=" + std::to_string(c.code);
    }
    return out;
}

// Empty when the element has no rule. A characters rule lists its allowed characters. Any other
// rule gives upper/lower/extra/receive offset in that fixed order, so scripts can split on '/'.
std::string RuleColumn(const Element& e) {
    const TBoundaryControl* rule = e.Rule();
    if (rule == nullptr) return "";
    if (rule->IsCharacters()) return "characters:" + rule->AllowedCharacters();
    return "range:" + rule->UpperText() + "/" + rule->LowerText() + "/" + rule->ExtraText() + "/" +
           rule->ReceiveOffsetText();
}

// Compartment 0 prints as "0". Any other compartment is held as a character code and prints as
// that character, so code 0x31 prints "1".
std::string CompartmentColumn(const Element& e) {
    return e.Compartment() == 0 ? "0" : std::string(1, static_cast<char>(e.Compartment()));
}

}  // namespace

int RunCatalogue(const Args& args) {
    std::string version;
    bool activate = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing --version with no value fails this test and falls through to the error branch
        // as an unexpected '--version'.
        if (args[i] == "--version" && i + 1 < args.size()) {
            version = args[++i];
            activate = true;
        } else if (args[i] == "--help") {
            // Arguments are handled in order, so a bad argument placed before --help is reported
            // instead of the help text.
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else {
            std::fprintf(stderr, "tarnovexa-cli catalogue: unexpected argument '%s'\n%s",
                         args[i].c_str(), kUsage);
            return kExitUsage;
        }
    }

    // Without --version the catalogue is printed as built, with no activation.
    auto head = BuildCatalogue();
    if (activate) {
        // As if the controller had answered block 1 with this version text.
        if (Element* e = head->Find(id::kSoftwareVersion, 0)) StoreText(*e, version);
        // The version text must be stored before activation, because activation reads it to decide
        // what is present.
        ActivateCatalogue(*head);
    }

    // The header is part of the same Windows-1252 string, so the single conversion below covers it
    // too.
    std::string out =
        "identifier\tblock\tcompartment\toffset\tlength\tcolumn\trow\tclass\tvalue type\t"
        "order number\tread-only\tmask\tpresent\tlabel\tfile key\tchoices\trule\n";
    for (const Element* e : head->Elements()) {
        out += std::to_string(e->Identifier()) + '\t' + std::to_string(e->Block()) + '\t' +
               CompartmentColumn(*e) + '\t' + std::to_string(e->Offset()) + '\t' +
               std::to_string(e->Length()) + '\t' + std::to_string(e->Column()) + '\t' +
               std::to_string(e->Row()) + '\t' + std::to_string(e->Class()) + '\t' +
               std::to_string(e->ValueType()) + '\t' + std::to_string(e->OrderNumber()) + '\t' +
               std::to_string(e->ReadOnly()) + '\t' + std::to_string(e->Mask()) + '\t' +
               (e->Present() ? "1" : "0") + '\t' + e->Label() + '\t' + EscapeTabs(e->FileKey()) +
               '\t' + ChoicesColumn(*e) + '\t' + RuleColumn(*e) + '\n';
    }
    const std::string utf8 = Windows1252ToUtf8(out);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return kExitOk;
}

}  // namespace tvx::cli
