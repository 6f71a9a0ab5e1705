/*
 * Turns a PostgreSQL address text into a ServerAddress, and a ServerAddress back into a text to
 * show. Parsing goes through QUrl in strict mode. Host, port, database, user and password come
 * from the URL's parts, and the query items "host" and "port" override them, which is how a local
 * socket folder is named.
 */
#include "records/server_address.h"

#include <QUrl>
#include <QUrlQuery>

namespace tvx::records {

std::string ServerAddress::Shown() const {
    // Appended piece by piece: a chain of + over temporaries trips a false warning of g++ 12.
    const bool socket = !host.empty() && host.front() == '/';
    // The default port 5432 is left out of the text.
    const std::string portText = port != 5432 ? std::to_string(port) : std::string();
    std::string shown = "postgresql://";
    if (!user.empty()) shown.append(user).append("@");
    if (!socket) shown.append(host);
    if (!socket && !portText.empty()) shown.append(":").append(portText);
    shown.append("/").append(database);
    if (socket) shown.append("?host=").append(host);
    if (socket && !portText.empty()) shown.append("&port=").append(portText);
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
    // The path "/fleet" becomes "fleet" once its leading slash is dropped.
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
    // A path holding a further slash, such as "/a/b", is refused just as an empty one is.
    if (a.database.empty() || a.database.find('/') != std::string::npos) {
        error = "the server address names no database (postgresql://host/database)";
        return std::nullopt;
    }
    return a;
}

}  // namespace tvx::records
