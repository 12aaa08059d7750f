#include "rdvcledit.h"

#include "rdvclpopupmenupiclist.h"

#include <QPainter>

namespace skin {

void DrawEditFrame(QPainter &painter, const QRect &rect, const QColor &outer, const QColor &inner,
                   bool drawInner) {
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

} // namespace skin

namespace {
const QColor Silver(0xC0, 0xC0, 0xC0);
}

TRdVclEdit::TRdVclEdit(QWidget *parent) : QLineEdit(parent) {
    // The edit paints its whole rectangle itself: no system frame, a two-pixel band of its own.
    setFrame(false);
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
        p.fillRect(rect(), m_color);
    }
    QLineEdit::paintEvent(event);
    QPainter p(this);
    if (enabled) {
        if (m_picList)
            skin::DrawEditFrame(p, rect(), m_picList->borderColor(m_picstyle), m_picList->color(m_picstyle),
                                true);
    } else {
        skin::DrawEditFrame(p, rect(), Silver, m_color, true);
    }
}

TRdVclPopupMenuPicList *TRdVclEdit::picList() const {
    return m_picList;
}
