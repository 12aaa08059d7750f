#include "export/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quavix {

namespace {

// A file manager that is not running may be started by the bus for the call; this bounds the wait.
constexpr int ShowItemsTimeoutMs = 10000;

void openFolder(const QString &folder, const std::function<void(const QString &)> &failed) {
    if (!folder.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && failed)
        failed(folder);
}

} // namespace

void showInFileManager(const QString &path, const std::function<void(const QString &folder)> &failed) {
    const QFileInfo info(path);
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (!info.isFile()) {
        openFolder(folder, failed);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder, failed);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString url = QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
    call << QStringList{url} << QString();
    // Asynchronous, so the window never waits for a file manager that is slow to start.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ShowItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [folder, failed](QDBusPendingCallWatcher *done) {
                         if (done->isError())
                             openFolder(folder, failed);
                         done->deleteLater();
                     });
}

} // namespace quavix
