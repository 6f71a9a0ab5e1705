#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tvx::app {

namespace {

constexpr int kConnectMs = 1000;
constexpr char kRaise[] = "raise\n";

}  // namespace

QString SingleInstance::ServerName(const QString& settingsFolder) {
    // The canonical folder, so that two spellings of one folder meet; the user's name as well,
    // since local server names are shared by every user of the machine.
    const QFileInfo info(settingsFolder);
    const QString folder = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    const QByteArray hash = QCryptographicHash::hash((user + QLatin1Char('\n') + folder).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(24);
    return QStringLiteral("tarnovexa-") + QString::fromLatin1(hash);
}

SingleInstance::SingleInstance(const QString& settingsFolder, QObject* parent)
    : QObject(parent), name_(ServerName(settingsFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AskRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

SingleInstance::Start SingleInstance::Listen(std::function<void()> raise) {
    raise_ = std::move(raise);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Another start may have taken the name since we asked; otherwise the name was left
        // behind by a program that crashed.
        if (AskRunningInstance()) return Start::kOtherRuns;
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return Start::kUnguarded;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kRaise) && raise_) raise_();
            });
        }
    });
    return Start::kListening;
}

}  // namespace tvx::app
