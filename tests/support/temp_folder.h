#pragma once

#include <filesystem>
#include <string>

namespace tvx::test {

// A fresh folder under the system's temporary folder, removed with everything in it. Its name is
// made by the system, never by the test: tests run as parallel processes, where a pid or an
// address may repeat.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const {
        return std::filesystem::path(path_) / name;
    }

  private:
    std::string path_;
};

}  // namespace tvx::test
