#pragma once

#include <QString>

namespace tvx::about {

// The program's version numbers, taken from the file version compiled into the build (where a
// version resource would be). A file version is split at its points into major, minor, release
// and build; a step without a point leaves its part empty and the rest as it was, so "1.0" gives
// major 1, empty minor and release, and build 0.
class GetApplicationFileVersionInfo {
  public:
    // The file version of this build.
    GetApplicationFileVersionInfo();
    explicit GetApplicationFileVersionInfo(const QString& fileVersion);

    const QString& FileVersion() const { return fileVersion_; }
    const QString& Major() const { return major_; }
    const QString& Minor() const { return minor_; }
    const QString& Release() const { return release_; }
    const QString& Build() const { return build_; }

    // Major, a point, then minor and release written together: "3.04" for 3.0.4.x.
    QString VersionText() const { return major_ + "." + minor_ + release_; }

  private:
    QString fileVersion_;
    QString major_;
    QString minor_;
    QString release_;
    QString build_;
};

// The file version of this build: major.minor.patch.tweak of the project's version.
QString BuildFileVersion();

}  // namespace tvx::about
