/*
 * Parses filling command lines and reads them from a file or named pipe without blocking. Poll
 * drains whatever is readable and keeps an unfinished last line in partial_ for the next call. It
 * returns the finished lines, which the caller hands to ParseFillLine one at a time.
 */
#include "sim/fill_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tvx::sim {

namespace {

std::string_view Trimmed(std::string_view s) {
    // Carriage returns count as blank, so lines written with CRLF endings still parse.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

ParsedFillLine ParseFillLine(std::string_view line) {
    ParsedFillLine parsed;
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') return parsed;
    if (text == "empty") {
        parsed.command = FillCommand{FillCommand::Kind::kEmpty, 0};
        return parsed;
    }
    // "add" must be followed by a space or a tab, and the trimmed rest must be a number in full.
    if (text.substr(0, 4) == "add " || text.substr(0, 4) == "add\t") {
        std::string number(Trimmed(text.substr(4)));
        // A technician's decimal comma is as good as a point here.
        for (char& c : number) c = c == ',' ? '.' : c;
        double litres = 0;
        const char* end = number.data() + number.size();
        // from_chars takes no leading '+' and does parse "inf" and "nan", which the finiteness
        // test turns away. "add 12,5" becomes 12.5 litres.
        const auto [ptr, ec] = std::from_chars(number.data(), end, litres);
        if (ec == std::errc() && ptr == end && !number.empty() && std::isfinite(litres)) {
            parsed.command = FillCommand{FillCommand::Kind::kAdd, litres};
            return parsed;
        }
    }
    parsed.error = "not a filling command (\"add LITRES\" or \"empty\"): " + std::string(text);
    return parsed;
}

FillControlFile::~FillControlFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool FillControlFile::Open(const std::string& path, std::string& error) {
    // O_NONBLOCK lets the open of a named pipe succeed with no writer yet and keeps reads from
    // waiting. O_CREAT makes a missing path an empty regular file.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot open the filling control " + path + ": " + std::strerror(errno);
        return false;
    }
    // A pipe cannot seek and has no old contents; a file's old lines are not commands for us.
    ::lseek(fd_, 0, SEEK_END);
    return true;
}

std::vector<std::string> FillControlFile::Poll() {
    std::vector<std::string> lines;
    if (fd_ < 0) return lines;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        // Stops at the end of the data, or on an error such as EAGAIN when nothing is waiting.
        if (n <= 0) break;
        partial_.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(partial_.substr(start, nl - start));
    }
    // The text after the last newline stays in partial_ for the next Poll.
    partial_.erase(0, start);
    return lines;
}

}  // namespace tvx::sim
