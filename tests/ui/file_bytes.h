#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>

namespace tvx::test {

// A file's bytes as the window left them; empty when it cannot be read.
inline std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// A file the window is to read, written byte for byte.
inline void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace tvx::test
