// One window per user and display. The first start listens on a local socket in a folder only this
// user can enter; a later start on the same display hands its file (if any) to that window, which
// adds it as "Open With" would and comes to the front, and ends. The commands that run without a
// window never get here.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace quavix {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Role {
        First,      // this start shows the window and takes the files of later starts
        HandedOver, // a window was running: it has this start's file, and this start ends
        Alone,      // no private place for the socket, or a socket there that is not ours: a window
                    // of its own, which takes no files from later starts
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's window on the display the application runs on: in the user's runtime
    // folder, or in the program's folder in the user's cache when there is none. `folder` gets the
    // folder it lies in. Empty when neither folder can be made private.
    [[nodiscard]] static QString socketPath(QString *folder = nullptr);

    // The path a start hands over for its first argument: the argument's own bytes, made absolute
    // from the folder it was started in (a file: address as the local path it names). Empty for none.
    [[nodiscard]] static QByteArray handOverPath(const QStringList &arguments, const QByteArray &raw);

    // Becomes the instance, or hands path (from handOverPath) and the desktop's activation token
    // to the running one. A socket left by a start that is gone is removed first.
    Role start(const QByteArray &path, const QByteArray &activationToken);

  Q_SIGNALS:
    // A later start handed over path (empty when it named no file) and its activation token.
    void handedOver(const QString &path, const QByteArray &activationToken);

  private:
    Role handOver(const QString &socket, const QByteArray &path, const QByteArray &activationToken);
    void receive();

    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
};

} // namespace quavix
