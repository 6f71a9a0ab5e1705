#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::sim {

// One line of the filling control: "add 100" lets 100 litres in (a negative amount drains),
// "empty" drains the compartment. Blank lines and lines starting with '#' say nothing.
struct FillCommand {
    enum class Kind { kAdd, kEmpty };
    Kind kind = Kind::kAdd;
    double litres = 0;
};

struct ParsedFillLine {
    std::optional<FillCommand> command;
    std::string error;  // set when the line is neither a command nor empty
};

ParsedFillLine ParseFillLine(std::string_view line);

// The file (or named pipe) a demo or a test writes filling commands to: each call to Poll hands
// back the complete lines written since the last one. Only what is written after the simulator
// started counts, so an old file is not replayed; a missing file is created.
class FillControlFile {
  public:
    FillControlFile() = default;
    ~FillControlFile();
    FillControlFile(const FillControlFile&) = delete;
    FillControlFile& operator=(const FillControlFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    std::vector<std::string> Poll();

  private:
    int fd_ = -1;
    std::string partial_;
};

}  // namespace tvx::sim
