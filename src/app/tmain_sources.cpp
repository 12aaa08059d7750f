// Sources from outside the Add File dialog: a file dropped onto the window, a file named on the
// command line.
#include "app/tmain.h"

#include "source/source_loader.h"
#include "source/source_paths.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QTimer>

namespace quavix {

void Tmain::addSourceAtStart(const QString &path) {
    if (path.isEmpty())
        return;
    if (!m_started) {
        m_startSource = path;
        return;
    }
    // After the start-up steps, from the event loop, so that the window is on screen first.
    QTimer::singleShot(0, m_source.get(), [source = m_source.get(), path] { source->addSource(path); });
}

void Tmain::openHandedOver(const QString &path, const QByteArray &activationToken) {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    // On Wayland the window may take the focus with the token the desktop gave the later start;
    // Qt uses it at the next activation.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    activateWindow();
    addSourceAtStart(path);
}

Qt::DropAction Tmain::dropActionFor(const QMimeData *mime, Qt::DropActions possible) const {
    if (!m_source->canAddSource() || droppedSourcePath(mime).isEmpty())
        return Qt::IgnoreAction;
    // Never a move: the file manager would then delete the source.
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

void Tmain::dragEnterEvent(QDragEnterEvent *event) {
    dragMoveEvent(event);
}

void Tmain::dragMoveEvent(QDragMoveEvent *event) {
    const Qt::DropAction action = dropActionFor(event->mimeData(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void Tmain::dropEvent(QDropEvent *event) {
    const Qt::DropAction action = dropActionFor(event->mimeData(), event->possibleActions());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    // The load runs once the drop has been answered, so the file manager is not kept waiting.
    const QString path = droppedSourcePath(event->mimeData());
    QTimer::singleShot(0, m_source.get(), [source = m_source.get(), path] { source->addSource(path); });
}

} // namespace quavix
