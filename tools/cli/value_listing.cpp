/*
 * Formats one catalogue value as a line of five tab-separated columns for the read and show
 * listings. Field escapes tabs and line breaks so that each value stays on a single line.
 */
#include "value_listing.h"

#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "link_session.h"

namespace tvx::cli {

std::string Field(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string ListedName(const Element& e) { return e.FileKey().empty() ? e.Label() : e.FileKey(); }

void PrintValue(std::FILE* out, const Element& e) {
    // Names and values are converted from Windows-1252 to UTF-8 before their tabs and breaks are
    // escaped.
    std::fprintf(out, "%s\t%s\t%d\t%d\t%s\n", CompartmentText(e.Compartment()).c_str(),
                 Field(Windows1252ToUtf8(ListedName(e))).c_str(), e.Column(), e.Row(),
                 Field(Windows1252ToUtf8(DisplayText(e))).c_str());
}

}  // namespace tvx::cli
