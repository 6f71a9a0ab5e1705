/*
 * Test helpers that edit CRLF-separated calibration text and report missing anchors through
 * GoogleTest expectations.
 */
#include "support/calibration_text.h"

#include <gtest/gtest.h>

namespace tvx::test {

std::string WithoutRowsFrom(std::string text, const std::string& head, int first) {
    const std::size_t table = text.find("\r\n" + head);
    EXPECT_NE(table, std::string::npos) << head;
    // Rows from the one numbered first up to the blank line are cut; the blank line itself stays.
    const std::size_t from = text.find("\r\n" + std::to_string(first) + " ", table);
    const std::size_t end = text.find("\r\n\r\n", table);
    EXPECT_LT(from, end);
    return text.erase(from, end - from);
}

std::string WithLastField(std::string text, const std::string& after, const std::string& start,
                          const std::string& field) {
    const std::size_t line = text.find("\r\n" + start, text.find(after)) + 2;
    const std::size_t end = text.find("\r\n", line);
    // The last tab on the line marks where the replaced field starts.
    const std::size_t tab = text.rfind('\t', end);
    EXPECT_GT(tab, line) << start;
    return text.replace(tab + 1, end - tab - 1, field);
}

}  // namespace tvx::test
