#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace tvx::app {

// One running program per settings folder: the first start listens under a name made from its
// settings folder, and a later start with the same folder asks it to come to the front and ends.
// Programs with different TARNOVEXA_CONFIG_DIRs never meet.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(const QString& settingsFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The name the running program listens under.
    static QString ServerName(const QString& settingsFolder);

    // True when another program runs for this folder; it has been asked to come forward.
    bool AskRunningInstance();
    enum class Start {
        kListening,
        kOtherRuns,  // another start took the name meanwhile and has been asked forward
        kUnguarded,  // the name could not be taken: the program runs without the guard
    };
    // Starts listening; `raise` runs whenever a later start knocks.
    Start Listen(std::function<void()> raise);

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
    std::function<void()> raise_;
};

}  // namespace tvx::app
