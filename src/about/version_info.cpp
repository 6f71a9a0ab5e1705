#include "about/version_info.h"

namespace tvx::about {

namespace {

// Takes the text before the first point out of `rest`; empty, and `rest` unchanged, when there
// is no point.
QString TakePart(QString& rest) {
    const qsizetype point = rest.indexOf('.');
    if (point < 0) return {};
    QString part = rest.left(point);
    rest = rest.mid(point + 1);
    return part;
}

}  // namespace

QString BuildFileVersion() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TARNOVEXA_VERSION_MAJOR)
        .arg(TARNOVEXA_VERSION_MINOR)
        .arg(TARNOVEXA_VERSION_PATCH)
        .arg(TARNOVEXA_VERSION_TWEAK);
}

GetApplicationFileVersionInfo::GetApplicationFileVersionInfo()
    : GetApplicationFileVersionInfo(BuildFileVersion()) {}

GetApplicationFileVersionInfo::GetApplicationFileVersionInfo(const QString& fileVersion)
    : fileVersion_(fileVersion) {
    QString rest = fileVersion;
    major_ = TakePart(rest);
    minor_ = TakePart(rest);
    release_ = TakePart(rest);
    build_ = rest;
}

}  // namespace tvx::about
