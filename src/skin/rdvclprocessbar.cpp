/*
 * Draws a progress bar with its percentage into an off-screen image, which painting then copies to
 * the screen. Setters change their fields and call renderBar(), which asks layout() for the
 * geometry and then requests a repaint. Skin values are copied out of the list by applySkin(), so
 * drawing does not need the list. Changes of position and maximum are also announced through
 * m_value, which the constructor attaches.
 */
#include "rdvclprocessbar.h"

#include "rdvclprocessbarpiclist.h"
#include "wincolor.h"

#include "widgets/accessible_value.h"
#include "widgets/fonts.h"

#include <QPainter>

#include <algorithm>

TRdVclProcessBar::TRdVclProcessBar(QWidget *parent)
    : QWidget(parent), m_frameColor(skin::winColor(0xF3C38F)) {
    m_percentFont = quavix::interfaceFont(11);
    resize(30, 16);
    renderBar();
    // A screen reader hears the percentage the bar shows, and each change of it.
    quavix::AccessibleValue::Source shown;
    shown.value = [this] { return percent(); };
    shown.maximum = [] { return 100; };
    shown.text = [](int p) { return QString::number(p) + QLatin1Char('%'); };
    m_value = quavix::AccessibleValue::attach(this, shown);
}

int TRdVclProcessBar::percent() const {
    // Multiplied in 64 bits before dividing: 1 of 3 gives 33, and a position of 50,000,000 times
    // 100 would not fit a 32-bit int.
    return m_max > 0 ? int(qint64(m_position) * 100 / m_max) : 0;
}

void TRdVclProcessBar::setPosition(int position) {
    m_position = position;
    // The upper limit goes first so that the result is never negative: with a Max of -5, a
    // position of 3 becomes -5 and then 0.
    if (m_position > m_max)
        m_position = m_max;
    if (m_position < 0)
        m_position = 0;
    renderBar();
    m_value->announce();
}

void TRdVclProcessBar::setMax(int max) {
    m_max = max;
    renderBar();
    m_value->announce();
}

void TRdVclProcessBar::setPicImageList(TRdVclProcessBarPicList *list) {
    m_picImageList = list;
    applySkin();
    renderBar();
}

void TRdVclProcessBar::setSkinColor(TButtonColor scheme) {
    m_skinColor = scheme;
    if (!m_picImageList)
        return;
    applySkin();
    renderBar();
}

void TRdVclProcessBar::applySkin() {
    // With the list gone or cleared, the colour and pictures copied last stay in use.
    if (!m_picImageList)
        return;
    m_frameColor = m_picImageList->borderColor(m_skinColor);
    m_bottomPicture = m_picImageList->bottomPicture(m_skinColor);
    m_barPicture = m_picImageList->barPicture(m_skinColor);
}

void TRdVclProcessBar::setPercentFont(const QFont &font) {
    m_percentFont = font;
    renderBar();
}

// For a size of 104 x 16, position 50 and Max 200, the bar is 100 * 50 / 200 = 25 wide and 12
// high, the text is "25%" and its corner is at (41, 1).
TRdVclProcessBar::Layout TRdVclProcessBar::layout(QSize size, int position, int max) {
    const int w = size.width(), h = size.height();
    Layout result;
    // Products in 64 bits: a large position must not overflow into a wrong bar.
    qint64 barWidth = 0;
    qint64 percent = 0;
    if (max > 0) {
        barWidth = std::min<qint64>(w - 4, qint64(w - 4) * position / max);
        percent = qint64(position) * 100 / max;
    }
    // A widget narrower than 4 pixels can give a negative width, which becomes an empty bar.
    barWidth = std::max<qint64>(barWidth, 0);
    result.bar = QRect(2, 2, int(barWidth), std::max(h - 4, 0));
    if (barWidth == 0)
        result.bar = QRect();
    result.text = QString::number(percent) + QLatin1Char('%');
    result.shadowPos = QPoint(w / 2 - 10, (h - 16) / 2 + 2);
    result.textPos = QPoint(w / 2 - 11, (h - 16) / 2 + 1);
    return result;
}

void TRdVclProcessBar::renderBar() {
    const int w = width(), h = height();
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels; setting its ratio lets the painter below work in widget
    // coordinates.
    QImage picture(qRound(w * ratio), qRound(h * ratio), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    if (w > 0 && h > 0) {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // One-pixel frame, right and bottom edges inside the picture.
        p.fillRect(QRect(0, 0, w, 1), m_frameColor);
        p.fillRect(QRect(0, h - 1, w, 1), m_frameColor);
        p.fillRect(QRect(0, 0, 1, h), m_frameColor);
        p.fillRect(QRect(w - 1, 0, 1, h), m_frameColor);
        if (!m_bottomPicture.isNull() && w > 2 && h > 2)
            p.drawImage(QRect(1, 1, w - 2, h - 2), m_bottomPicture);
        const Layout l = layout(size(), m_position, m_max);
        if (!m_barPicture.isNull() && !l.bar.isEmpty())
            p.drawImage(l.bar, m_barPicture);
        p.setFont(m_percentFont);
        const int ascent = QFontMetrics(m_percentFont).ascent();
        p.setPen(Qt::white);
        // drawText() takes a baseline position, so the ascent is added to the top corner from
        // layout().
        p.drawText(l.shadowPos + QPoint(0, ascent), l.text);
        p.setPen(Qt::black);
        p.drawText(l.textPos + QPoint(0, ascent), l.text);
    }
    m_picture = picture;
    update();
}

void TRdVclProcessBar::resizeEvent(QResizeEvent *event) {
    renderBar();
    QWidget::resizeEvent(event);
}

void TRdVclProcessBar::paintEvent(QPaintEvent *) {
    // A move to a screen of another pixel density needs a sharper or smaller rendering.
    if (!qFuzzyCompare(m_picture.devicePixelRatio(), devicePixelRatioF()))
        renderBar();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_picture);
}

TRdVclProcessBarPicList *TRdVclProcessBar::picImageList() const {
    return m_picImageList;
}
