/*
 * Fills and opens the menu of recently added files, and records a file each time the loader
 * reports a source shown. The menu is rebuilt from the saved list just before it pops up, so
 * saving or clearing the list needs no update of the items. Choices go to the loader through the
 * event loop, not from inside the menu's own signal. The loader, button and menu are used but not
 * owned, and must stay alive as long as this object handles events.
 */
#include "source/recent_sources.h"

#include "common/lang_text.h"
#include "common/paths.h"
#include "common/recent_files.h"
#include "common/shown_path.h"
#include "skin/menu_arrow.h"
#include "skin/popup_menu.h"
#include "skin/rdvclimagebutton.h"
#include "source/source_loader.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

namespace quavix {

namespace {

QString text(const char *key) {
    return langText(QStringLiteral("Main"), QLatin1String(key));
}

// The list's pictures the items show: a folder for the dialog, a note for a file.
constexpr int FolderPicture = 2;
constexpr int FilePicture = 3;

// Ties an item to its full path: rebuild sets it and fileOf reads it. An item without it yields an
// empty string.
const char *const FileProperty = "quavixRecentFile";

} // namespace

RecentSources::RecentSources(SourceLoader &loader, TRdVclImageButton *button, skin::MenuArrow *arrow,
                             skin::PopupMenu *menu, QObject *parent)
    : QObject(parent), m_loader(loader), m_button(button), m_menu(menu) {
    setObjectName(QStringLiteral("recentSources"));
    connect(&m_loader, &SourceLoader::sourceShown, this,
            [this] { rememberRecentFile(m_loader.SourceFile()); });
    connect(arrow, &skin::MenuArrow::clicked, this, [this] { open(false); });
    // Lets eventFilter see the button's events before the button does.
    m_button->installEventFilter(this);
}

QString RecentSources::fileOf(const QAction *action) {
    return action->property(FileProperty).toString();
}

void RecentSources::rebuild() {
    m_menu->clear();
    QAction *dialog = m_menu->addItem(FolderPicture, text("RecentChoose"), QStringLiteral("Ctrl+O"));
    connect(dialog, &QAction::triggered, this, [this] {
        // After the menu has closed, as a click of the button would.
        QTimer::singleShot(0, &m_loader, [loader = &m_loader] { loader->Btn_addClick(); });
    });
    m_menu->addSeparator();

    const QStringList files = loadRecentFiles();
    if (files.isEmpty())
        m_menu->addItem(0, text("RecentNone"))->setEnabled(false);
    // Index 0 gives "&1", index 8 "&9" and index 9 "1&0", so the digits are distinct for up to ten
    // files.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        const QString shown = shownPath(path);
        // "&1" .. "&9", then "1&0": the digit chooses the file.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QString name = QFileInfo(shown).fileName();
        // A single & would mark a shortcut letter: "R&B.mp3" has to become "R&&B.mp3". This is
        // done before the number is put in front, whose own & must keep working.
        name.replace(u'&', QStringLiteral("&&"));
        // A tab would split the item's text from its detail in the wrong place.
        name.replace(u'\t', u' ');
        // The check, the property and the choice use the real path; the shown form serves only for
        // the text.
        const bool there = QFileInfo(path).isFile();
        QString folder = folderPart(shown).replace(u'\t', u' ');
        // Drops the closing slash, but a folder that is just "/" keeps it.
        if (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        const QString detail = there ? folder : text("RecentMissing").arg(folder);
        QAction *item = m_menu->addItem(FilePicture, number + u' ' + name, detail);
        item->setProperty(FileProperty, path);
        item->setEnabled(there);
        // The path is captured by value, since the list it refers to ends with this function.
        connect(item, &QAction::triggered, this, [this, path] { choose(path); });
    }

    m_menu->addSeparator();
    QAction *clear = m_menu->addItem(0, text("RecentClear"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [] { (void)saveRecentFiles({}); });
}

// addSource runs the whole load, message boxes included, before it returns, so it is started after
// the menu's handler has finished. With the loader as the timer's context, the call is dropped if
// the loader is destroyed first.
void RecentSources::choose(const QString &path) {
    QTimer::singleShot(0, &m_loader, [loader = &m_loader, path] { loader->addSource(path); });
}

void RecentSources::open(bool fromKeyboard) {
    // The visibility test also keeps rebuild from clearing the items of a menu that is open.
    if (!m_loader.canAddSource() || !m_button->isClickable() || m_menu->isVisible())
        return;
    rebuild();
    m_menu->setLeastWidth(m_button->width());
    m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
    if (fromKeyboard) {
        // Separators and greyed items are passed over, so the highlight lands on an item that can
        // be chosen.
        for (QAction *action : m_menu->actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                m_menu->setActiveAction(action);
                break;
            }
        }
    }
}

bool RecentSources::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_button)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must match exactly, so Ctrl+Alt+Down is left to the button. The Menu key
        // is taken with any modifiers.
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (altDown || shiftF10 || key->key() == Qt::Key_Menu) {
            open(true);
            // The event is consumed even when open declines, so the button does not act on it.
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        // Only a request from the keyboard highlights an item; a right click opens the menu with
        // none active.
        open(static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quavix
