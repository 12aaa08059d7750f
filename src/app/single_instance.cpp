#include "app/single_instance.h"

#include "common/paths.h"
#include "source/source_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

// The first word of every hand-over, so that nothing else talking to the socket is taken for one.
constexpr quint32 HandOverMagic = 0x51564831; // "QVH1"
// A hand-over is a path and a token; anything longer is not one.
constexpr qint64 MaxHandOverBytes = 64 * 1024;

// The display the application shows its windows on, as a name part.
QString displayKey() {
    const QString platform = QGuiApplication::platformName();
    QString display = platform;
    if (platform.startsWith(QLatin1String("wayland")))
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    else if (platform == u"xcb")
        display = qEnvironmentVariable("DISPLAY");
    QString key = platform + u'-';
    for (const QChar c : display)
        key += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : QChar(u'_');
    // A socket's whole path must fit in about a hundred bytes.
    if (key.size() > 40)
        key = QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return key;
}

// A socket at path that is not a socket of this user's (root can put one in any folder).
bool foreignSocket(const QString &path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid();
}

void warn(const QString &socket, const char *what) {
    std::fprintf(stderr, "quavix: %s (%s); this window takes no files from later starts.\n", what,
                 QFile::encodeName(socket).constData());
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {
}

SingleInstance::~SingleInstance() {
    // The socket goes with the window; the lock goes with the process.
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::socketPath(QString *folder) {
    // The runtime folder is the user's own and goes when the session ends; without one, the
    // program's folder in the user's cache.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !isOwnFolder(QFile::encodeName(base), false)) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty() || !QDir().mkpath(base))
            return {};
    }
    const QString dir = base + QStringLiteral("/quavix");
    (void)::mkdir(QFile::encodeName(dir).constData(), 0700);
    if (!isOwnFolder(QFile::encodeName(dir), true))
        return {};
    if (folder)
        *folder = dir;
    return dir + QStringLiteral("/window-%1-%2").arg(::geteuid()).arg(displayKey());
}

QByteArray SingleInstance::handOverPath(const QStringList &arguments, const QByteArray &raw) {
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return {};
    const QString &argument = arguments.at(1);
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QFile::encodeName(commandLineSourcePath(arguments, raw));
    // The argument's own bytes: a name that is not UTF-8 reaches the window unchanged.
    QByteArray path = raw.isEmpty() ? QFile::encodeName(argument) : raw;
    if (!path.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return {};
        path = QByteArray(cwd) + '/' + path;
    }
    return path;
}

SingleInstance::Role SingleInstance::start(const QByteArray &path, const QByteArray &activationToken) {
    const QString socket = socketPath();
    if (socket.isEmpty()) {
        warn(QStringLiteral("~"), "no private folder for the window's socket");
        return Role::Alone;
    }
    // The start that holds the lock owns the socket; the system drops the lock when that start ends,
    // however it ends.
    const QByteArray lockName = QFile::encodeName(socket + QStringLiteral(".lock"));
    const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        if (fd >= 0)
            ::close(fd);
        warn(socket, "the window's lock cannot be taken");
        return Role::Alone;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return handOver(socket, path, activationToken);
    }
    // This start is the instance. A socket of ours left there is a start's that ended without
    // removing it.
    if (foreignSocket(socket)) {
        ::close(fd);
        warn(socket, "another user's file is where the window's socket goes");
        return Role::Alone;
    }
    QLocalServer::removeServer(socket);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socket)) {
        delete server;
        ::close(fd);
        warn(socket, "the window's socket cannot be made");
        return Role::Alone;
    }
    m_server = server;
    m_lockFd = fd;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
    return Role::First;
}

SingleInstance::Role SingleInstance::handOver(const QString &socket, const QByteArray &path,
                                              const QByteArray &activationToken) {
    // The running start may be between taking the lock and listening: it gets a few seconds.
    QLocalSocket client;
    for (int attempt = 0; attempt < 50 && client.state() != QLocalSocket::ConnectedState; ++attempt) {
        if (foreignSocket(socket)) {
            warn(socket, "another user's file is where the window's socket goes");
            return Role::Alone;
        }
        client.connectToServer(socket);
        if (!client.waitForConnected(1000))
            QThread::msleep(100);
    }
    if (client.state() != QLocalSocket::ConnectedState)
        return Role::Alone;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << HandOverMagic << path << activationToken;
    client.write(message);
    // The window answers once it has taken the file; one that does not leaves this start its own.
    if (!client.waitForBytesWritten(5000) || !client.waitForReadyRead(10000) || client.read(1) != "1")
        return Role::Alone;
    return Role::HandedOver;
}

void SingleInstance::receive() {
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            if (client->bytesAvailable() > MaxHandOverBytes) {
                client->abort();
                return;
            }
            QDataStream in(client);
            in.startTransaction();
            quint32 magic = 0;
            QByteArray path;
            QByteArray token;
            in >> magic >> path >> token;
            if (!in.commitTransaction())
                return; // the rest is on its way
            if (magic != HandOverMagic) {
                client->abort();
                return;
            }
            client->write("1");
            client->flush();
            client->disconnectFromServer();
            // The path as the window would have taken it from its own command line.
            const QString source =
                path.isEmpty()
                    ? QString()
                    : commandLineSourcePath(
                          {QCoreApplication::applicationFilePath(), QFile::decodeName(path)}, path);
            Q_EMIT handedOver(source, token);
        });
    }
}

} // namespace quavix
