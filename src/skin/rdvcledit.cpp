/*
 * Paints a single-line edit in flat skin colours and supplies the frame helpers it draws with.
 * Each paint of an enabled edit with a list first pulls the style's colours into m_color,
 * m_fontColor and the palette. The background is filled next, then the text goes on top, either
 * cut short here or drawn by QLineEdit, and the frame comes last. The cut text relies on
 * textRect() for the line that QLineEdit would use.
 */
#include "rdvcledit.h"

#include "rdvclpopupmenupiclist.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>

namespace quavix::skin {

void DrawEditFrame(QPainter &painter, const QRect &rect, const QColor &outer, const QColor &inner,
                   bool drawInner) {
    // Four one-pixel strips form the ring just inside r. QRect's right() and bottom() are the last
    // pixels inside, so a 100 by 20 rectangle at (0, 0) gets strips at x 0 and 99 and at y 0 and
    // 19; the inner ring then covers 98 by 18 from (1, 1).
    auto ring = [&painter](const QRect &r, const QColor &colour) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    };
    ring(rect, outer);
    if (drawInner)
        ring(rect.adjusted(1, 1, -1, -1), inner);
}

void ForceFramePaint(QWidget *widget) {
    if (!widget)
        return;
    if (widget->isVisible())
        widget->repaint();
    else
        widget->update();
}

} // namespace quavix::skin

namespace {
const QColor Silver(0xC0, 0xC0, 0xC0);
}

TRdVclEdit::TRdVclEdit(QWidget *parent) : QLineEdit(parent) {
    // The edit paints its whole rectangle itself: no system frame, a two-pixel band of its own.
    setFrame(false);
    // Qt does not clear the background of a widget with this attribute, so paintEvent() has to
    // cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    updatePalette();
}

void TRdVclEdit::setPicList(TRdVclPopupMenuPicList *list) {
    m_picList = list;
    skin::ForceFramePaint(this);
}

void TRdVclEdit::setPicstyle(int style) {
    if (!TRdVclPopupMenuPicList::isStyle(style))
        return;
    m_picstyle = style;
    skin::ForceFramePaint(this);
}

void TRdVclEdit::setColor(const QColor &colour) {
    m_color = colour;
    updatePalette();
}

void TRdVclEdit::setFontColor(const QColor &colour) {
    m_fontColor = colour;
    updatePalette();
}

void TRdVclEdit::setElideMode(Qt::TextElideMode mode) {
    m_elideMode = mode;
    update();
}

QRect TRdVclEdit::textRect() const {
    // The line the edit itself draws its text on: inside the frame and the text margins, two
    // pixels in from each side, one text line high and centred.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inner =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const int lineHeight = std::max(fontMetrics().boundingRect(text()).height(), fontMetrics().height());
    // With 20 pixels of inner height and a 15-pixel line, the text starts (20 - 15 + 1) / 2 = 3
    // pixels down.
    const int top = inner.y() + (inner.height() - lineHeight + 1) / 2;
    return {inner.x() + 2, top, inner.width() - 4, lineHeight};
}

// An edit with the focus is left to QLineEdit, so that the cursor and the selection work on the
// whole text.
bool TRdVclEdit::paintsElided() const {
    return m_elideMode != Qt::ElideNone && !hasFocus() &&
           fontMetrics().horizontalAdvance(text()) > textRect().width();
}

QString TRdVclEdit::shownText() const {
    if (!paintsElided())
        return text();
    return fontMetrics().elidedText(text(), m_elideMode, textRect().width());
}

void TRdVclEdit::applyStyleColours() {
    if (!m_picList)
        return;
    m_color = m_picList->color(m_picstyle);
    m_fontColor = m_picList->fontColor(m_picstyle);
    updatePalette();
}

void TRdVclEdit::updatePalette() {
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, m_color);
        pal.setColor(group, QPalette::Window, m_color);
    }
    // A disabled edit greys its text as the desktop style does.
    pal.setColor(QPalette::Active, QPalette::Text, m_fontColor);
    pal.setColor(QPalette::Inactive, QPalette::Text, m_fontColor);
    // This also runs from paintEvent(), where a palette change asks for another paint; skipping an
    // unchanged palette lets the painting settle. The mask test still applies colours that match
    // merely because they were inherited.
    if (pal != palette() || pal.resolveMask() != palette().resolveMask())
        setPalette(pal);
}

void TRdVclEdit::paintEvent(QPaintEvent *event) {
    const bool enabled = isEnabled();
    if (enabled)
        applyStyleColours();
    {
        // The edit's own background under the whole rectangle, frame band included.
        QPainter p(this);
        // The enclosing block ends this painter before QLineEdit::paintEvent() opens its own on
        // the same widget.
        p.fillRect(rect(), m_color);
        if (paintsElided()) {
            const QRect line = textRect();
            p.setClipRect(line);
            p.setFont(font());
            p.setPen(palette().color(QPalette::Text));
            p.drawText(line, int(Qt::AlignTop | (alignment() & Qt::AlignHorizontal_Mask)), shownText());
        }
    }
    // Skipped for a cut text, as the base class would draw the whole text over it.
    if (!paintsElided())
        QLineEdit::paintEvent(event);
    QPainter p(this);
    if (enabled) {
        if (m_picList)
            skin::DrawEditFrame(p, rect(), m_picList->borderColor(m_picstyle), m_picList->color(m_picstyle),
                                true);
    } else {
        // m_color still holds the last colours here, because applyStyleColours() was skipped for
        // the disabled edit.
        skin::DrawEditFrame(p, rect(), Silver, m_color, true);
    }
}

bool TRdVclEdit::event(QEvent *event) {
    // An edit that cuts long texts shows the whole text as its hint, unless it has a hint of its own.
    if (event->type() == QEvent::ToolTip && m_elideMode != Qt::ElideNone && toolTip().isEmpty()) {
        // The hint appears for any non-empty text in an eliding mode, even one that fits.
        if (!text().isEmpty())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLineEdit::event(event);
}

TRdVclPopupMenuPicList *TRdVclEdit::picList() const {
    return m_picList;
}
