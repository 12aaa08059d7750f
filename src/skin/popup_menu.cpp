/*
 * Builds and paints a menu whose look comes from a picture list instead of the widget style. Items
 * are ordinary actions whose text holds the label and, after a tab, the detail; the width
 * calculation and the painting both split it again with the same two helpers. The width is worked
 * out each time the menu is about to open, from the same offsets the painting uses, so the two
 * must be changed together. If the list is gone, fixed colours take its place.
 */
#include "skin/popup_menu.h"

#include "skin/rdvclpopupmenupiclist.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace quavix::skin {

namespace {

// The picture size the list's pictures are drawn at, in logical pixels.
constexpr int PictureSize = 12;

// Moves each channel from a towards b by a weight of 0 to 1 and drops alpha: black and white at
// 0.55 give a grey of about 140.
QColor blend(const QColor &a, const QColor &b, qreal weightOfB) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * weightOfB),
                            float(a.greenF() + (b.greenF() - a.greenF()) * weightOfB),
                            float(a.blueF() + (b.blueF() - a.blueF()) * weightOfB));
}

} // namespace

// A style number the list does not know becomes style 1, so later colour lookups always use a
// known one.
PopupMenu::PopupMenu(TRdVclPopupMenuPicList *list, int style, QWidget *parent)
    : QMenu(parent), m_list(list), m_style(TRdVclPopupMenuPicList::isStyle(style) ? style : 1) {
    connect(this, &QMenu::aboutToShow, this, &PopupMenu::fitItems);
}

QAction *PopupMenu::addItem(int picture, const QString &text, const QString &detail) {
    // The shortening is done once, with the font the menu has now, so a font should be set before
    // items are added.
    const QString shown =
        detail.isEmpty() ? QString() : fontMetrics().elidedText(detail, Qt::ElideMiddle, MaxDetailWidth);
    // The detail travels after a tab, as a menu's key hint does: the accessible name holds it too.
    QAction *action = addAction(shown.isEmpty() ? text : text + u'\t' + shown);
    if (m_list && !m_list->pic(picture).isNull())
        action->setIcon(QIcon(QPixmap::fromImage(m_list->pic(picture))));
    return action;
}

// Cuts at the first tab, so a label must not contain one itself; the rest would be taken as the
// detail.
QString PopupMenu::itemText(const QAction *action) {
    return action->text().section(u'\t', 0, 0);
}

QString PopupMenu::itemDetail(const QAction *action) {
    return action->text().section(u'\t', 1);
}

QColor PopupMenu::greyedColour() const {
    if (!m_list)
        return Qt::gray;
    // Slightly nearer the background than the font colour, so greyed text recedes in any style.
    return blend(m_list->fontColor(m_style), m_list->color(m_style), 0.55);
}

void PopupMenu::fitItems() {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const QAction *action : actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        QString text = itemText(action);
        text.remove(u'&'); // a close guess: "&&" is one character drawn, "&" none
        const QString detail = itemDetail(action);
        // A label 100 pixels wide with a 60-pixel detail needs 32 + 100 + 14 + 14 + 60 = 220.
        int needed = TextLeft + metrics.horizontalAdvance(text) + RightMargin;
        if (!detail.isEmpty())
            needed += DetailGap + metrics.horizontalAdvance(detail);
        width = std::max(width, needed);
    }
    // Set as a minimum, so the menu's own layout can still make it wider.
    setMinimumWidth(std::max(width, m_leastWidth));
}

void PopupMenu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int style = m_style;
    // Takes a getter of the list as a member pointer, so that the check for a missing list stands
    // in one place.
    const auto colour = [&](QColor (TRdVclPopupMenuPicList::*get)(int) const, const QColor &fallback) {
        return m_list ? (m_list->*get)(style) : fallback;
    };
    const QColor background = colour(&TRdVclPopupMenuPicList::color, Qt::white);
    const QColor border = colour(&TRdVclPopupMenuPicList::borderColor, Qt::darkGray);
    const QColor font = colour(&TRdVclPopupMenuPicList::fontColor, Qt::black);
    const QColor selected = colour(&TRdVclPopupMenuPicList::selectedColor, Qt::darkGray);
    const QColor selectedBorder = colour(&TRdVclPopupMenuPicList::selectedBorderColor, Qt::darkGray);
    const QColor selectedFont = colour(&TRdVclPopupMenuPicList::selectedFontColor, Qt::white);
    const QColor separator = colour(&TRdVclPopupMenuPicList::separatorColor, Qt::lightGray);
    const QColor greyed = greyedColour();

    p.fillRect(rect(), background);
    QLinearGradient bar(0, 0, 0, height());
    bar.setColorAt(0, colour(&TRdVclPopupMenuPicList::barColor, Qt::darkGray));
    bar.setColorAt(1, colour(&TRdVclPopupMenuPicList::barToColor, Qt::darkGray));
    // Starts one pixel in, leaving room for the frame drawn at the end.
    p.fillRect(QRect(1, 1, BarWidth, height() - 2), bar);

    for (QAction *action : actions()) {
        const QRect r = actionGeometry(action);
        if (!action->isVisible() || !r.isValid())
            continue;
        if (action->isSeparator()) {
            const int y = r.center().y();
            p.fillRect(QRect(TextLeft, y, width() - TextLeft - RightMargin / 2, 1), separator);
            continue;
        }
        const bool enabled = action->isEnabled();
        // A disabled item can be the active action too, but it must not look selectable.
        const bool active = enabled && action == activeAction();
        // In a menu 200 wide this runs from 7 for 190 pixels, leaving 3 free between it and the
        // bar, and 3 at the right.
        const QRect item(BarWidth + 3, r.top() + 1, width() - BarWidth - 6, r.height() - 2);
        if (active) {
            p.fillRect(item, selected);
            p.setPen(selectedBorder);
            p.setBrush(Qt::NoBrush);
            // drawRect() with a one-pixel pen covers one pixel more than the given size, hence the
            // -1.
            p.drawRect(item.adjusted(0, 0, -1, -1));
        }
        if (!action->icon().isNull()) {
            const QPixmap picture =
                action->icon().pixmap(QSize(PictureSize, PictureSize), devicePixelRatioF(),
                                      enabled ? QIcon::Normal : QIcon::Disabled);
            p.drawPixmap(
                QRect(PictureLeft, r.top() + (r.height() - PictureSize) / 2, PictureSize, PictureSize),
                picture);
        }
        const QColor textColour = active ? selectedFont : enabled ? font : greyed;
        const QRect textRect(TextLeft, r.top(), width() - TextLeft - RightMargin, r.height());
        const QString text = itemText(action);
        const QString detail = itemDetail(action);
        QRect drawn;
        p.setPen(textColour);
        // drawn receives the area the label really took, with its "&" marks resolved, and so tells
        // where the detail begins.
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                   text, &drawn);
        if (!detail.isEmpty()) {
            const QRect detailRect = textRect.adjusted(drawn.width() + DetailGap, 0, 0, 0);
            p.setPen(active ? selectedFont : enabled ? blend(font, background, 0.35) : greyed);
            // Shortened again to the space left in this row, which may be less than addItem()
            // allowed for.
            p.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(detail, Qt::ElideMiddle, detailRect.width()));
        }
    }

    // The frame comes last so that no row or bar can paint over it.
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace quavix::skin
