#include "records/server_address.h"

#include <QUrl>
#include <QUrlQuery>

namespace tvx::records {

std::string ServerAddress::Shown() const {
    std::string shown = "postgresql://";
    if (!user.empty()) shown += user + "@";
    const bool socket = !host.empty() && host.front() == '/';
    if (!socket) shown += host;
    if (!socket && port != 5432) shown += ":" + std::to_string(port);
    shown += "/" + database;
    if (socket) shown += "?host=" + host + (port != 5432 ? "&port=" + std::to_string(port) : "");
    return shown;
}

std::optional<ServerAddress> ParseServerAddress(const std::string& text, std::string& error) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") &&
                           url.scheme() != QLatin1String("postgres"))) {
        error = "the server address is not postgresql://host/database";
        return std::nullopt;
    }
    ServerAddress a;
    a.host = url.host().toStdString();
    a.port = url.port(5432);
    a.database = url.path().mid(1).toStdString();
    a.user = url.userName().toStdString();
    a.password = url.password().toStdString();
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        a.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded).toStdString();
    if (query.hasQueryItem(QStringLiteral("port"))) {
        bool ok = false;
        a.port = query.queryItemValue(QStringLiteral("port")).toInt(&ok);
        if (!ok || a.port <= 0 || a.port > 65535) {
            error = "the server address has a port that is not a number";
            return std::nullopt;
        }
    }
    if (a.database.empty() || a.database.find('/') != std::string::npos) {
        error = "the server address names no database (postgresql://host/database)";
        return std::nullopt;
    }
    return a;
}

}  // namespace tvx::records
