#include "link/qt_serial_backend.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

namespace tvx {

namespace {
// Long enough for a whole frame to be handed to the driver; the driver itself paces the line.
constexpr int kWriteHandOverMs = 500;
}  // namespace

QtSerialBackend::QtSerialBackend() {
    // The port watches its device through socket notifiers, which need an event dispatcher in
    // the thread that uses them; a thread Qt did not start gets one from its first event loop.
    if (QThread::currentThread()->eventDispatcher() == nullptr) QEventLoop makesDispatcher;
    port_ = std::make_unique<QSerialPort>();
}

QtSerialBackend::~QtSerialBackend() { Close(); }

OpenResult QtSerialBackend::Open(const std::string& device) {
    Close();
    const QString path = QString::fromStdString(device);
    port_->setPortName(path);
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(0);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_->error();
        port_->clearError();
        // Qt reports a device locked by another program as a permission error; a device we may
        // not open at all is "not available", not "in use".
        if (error == QSerialPort::PermissionError) {
            const QFileInfo info(path.startsWith('/') ? path : "/dev/" + path);
            if (info.exists() && info.isReadable() && info.isWritable()) return OpenResult::kInUse;
        }
        return OpenResult::kNotAvailable;
    }
    // A pty has no modem lines; the controller's adapters need them raised.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clearError();
    return OpenResult::kOpened;
}

void QtSerialBackend::Close() {
    if (port_->isOpen()) port_->close();
    port_->clearError();
}

bool QtSerialBackend::IsOpen() const { return port_->isOpen(); }

bool QtSerialBackend::LineLost() {
    const QSerialPort::SerialPortError error = port_->error();
    if (error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
        error == QSerialPort::ResourceError) {
        Close();
        return true;
    }
    port_->clearError();
    return false;
}

int QtSerialBackend::Write(const std::uint8_t* bytes, int count) {
    if (!port_->isOpen() || count <= 0) return 0;
    const qint64 written = port_->write(reinterpret_cast<const char*>(bytes), count);
    if (written < 0 || LineLost()) return 0;
    port_->waitForBytesWritten(kWriteHandOverMs);
    if (LineLost()) return 0;
    return static_cast<int>(written);
}

int QtSerialBackend::BytesWaiting() {
    if (!port_->isOpen()) return 0;
    if (port_->bytesAvailable() == 0) {
        // Without an event loop, this is how the driver's bytes reach the port's buffer.
        port_->waitForReadyRead(0);
        if (LineLost()) return 0;
    }
    return static_cast<int>(port_->bytesAvailable());
}

int QtSerialBackend::ReadByte(std::uint8_t* out) {
    if (BytesWaiting() <= 0) return 0;
    char c = 0;
    if (port_->read(&c, 1) != 1) return 0;
    *out = static_cast<std::uint8_t>(c);
    return 1;
}

}  // namespace tvx
