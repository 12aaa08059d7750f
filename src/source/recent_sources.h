// The menu of the Add File button: "Choose a file..." (the file dialog), then the files added last,
// most recent first (a file that is no longer there greyed), and "Clear the list". Choosing a file
// adds it as the dialog's choice would be added. Every source shown remembers its file, whether it
// came from the dialog, this menu, a drop, the command line or a second start of the program.
//
// The menu opens from the arrow part at the button's right end, and with the button focused from
// Alt+Down, the Menu key or Shift+F10; a right click on the button opens it too.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class TRdVclImageButton;

namespace quavix {

class SourceLoader;

namespace skin {
class MenuArrow;
class PopupMenu;
} // namespace skin

class RecentSources : public QObject {
    Q_OBJECT
  public:
    RecentSources(SourceLoader &loader, TRdVclImageButton *button, skin::MenuArrow *arrow,
                  skin::PopupMenu *menu, QObject *parent = nullptr);

    // Fills the menu from the remembered files, as they are on disk now.
    void rebuild();
    // Opens the menu under the button, aligned with its left edge; from the keyboard with its first
    // item active. Does nothing while no source may be added (a load or an export runs).
    void open(bool fromKeyboard);

    [[nodiscard]] skin::PopupMenu *menu() const { return m_menu; }
    // The remembered file an item of the menu adds; empty for the other items.
    [[nodiscard]] static QString fileOf(const QAction *action);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void choose(const QString &path);

    SourceLoader &m_loader;
    TRdVclImageButton *m_button;
    skin::PopupMenu *m_menu;
};

} // namespace quavix
