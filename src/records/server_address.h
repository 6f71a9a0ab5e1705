#pragma once

#include <optional>
#include <string>

namespace tvx::records {

// Where the service company's server is: the settings file's "Records"/"Server", a PostgreSQL
// address "postgresql://[user[:password]@][host][:port]/database[?host=/socket/folder&port=N]".
// A password left out is found by the database client library as usual (its password file or
// environment).
struct ServerAddress {
    std::string host;  // a name, an address, or a folder holding the server's local socket
    int port = 5432;
    std::string database;
    std::string user;
    std::string password;
    // The address as messages and output may show it: never with the password.
    std::string Shown() const;
};

// Nothing, with `error`, for an address that is not a PostgreSQL one or names no database.
std::optional<ServerAddress> ParseServerAddress(const std::string& text, std::string& error);

}  // namespace tvx::records
