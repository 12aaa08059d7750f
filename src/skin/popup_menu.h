// A popup menu drawn in the colours of one style of a popup-menu picture list: a frame in the style's
// border colour on its background colour, a narrow bar down the left edge shaded from its bar colour
// to its bar-to colour, separators in its separator colour, and the item under the mouse or the
// keyboard filled in its selected colour inside its selected border, its text in its selected font
// colour. An item that cannot be chosen is greyed, text and picture alike. Keyboard, mouse and
// screen readers use the menu as any Qt menu: the items are its actions.
#pragma once

#include <QMenu>
#include <QPointer>

class TRdVclPopupMenuPicList;

namespace quavix::skin {

class PopupMenu : public QMenu {
    Q_OBJECT
  public:
    static constexpr int BarWidth = 4;
    // Where an item's picture and text begin, from the menu's left edge.
    static constexpr int PictureLeft = 12;
    static constexpr int TextLeft = 32;
    static constexpr int RightMargin = 14;
    // The gap between an item's text and its detail.
    static constexpr int DetailGap = 14;
    // A detail wider than this is shortened in its middle.
    static constexpr int MaxDetailWidth = 340;

    // list: where colours and pictures come from (not owned; it must outlive the menu); style 1 .. 5.
    PopupMenu(TRdVclPopupMenuPicList *list, int style, QWidget *parent = nullptr);

    // Adds an item with picture number `picture` of the list (none for a number without one), its
    // text (with "&" marking the key that chooses it) and, when given, a detail drawn after the text
    // in a quieter colour. A screen reader reads the text and the detail.
    QAction *addItem(int picture, const QString &text, const QString &detail = QString());

    // The text of an item and its detail, as addItem() was given them.
    [[nodiscard]] static QString itemText(const QAction *action);
    [[nodiscard]] static QString itemDetail(const QAction *action);

    // The least width the menu opens with, whatever its items (such as the width of its button).
    void setLeastWidth(int width) { m_leastWidth = width; }

    // The colour of a greyed item's text.
    [[nodiscard]] QColor greyedColour() const;

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    // Makes the menu wide enough for every item as this menu draws it.
    void fitItems();

    QPointer<TRdVclPopupMenuPicList> m_list;
    int m_style;
    int m_leastWidth = 0;
};

} // namespace quavix::skin
