/*
 * Draws the suggested parts as a strip of badges and lines, and turns clicks on badges into
 * choices. Nothing about the parts is stored here: painting, hit tests and hints read them from
 * Suggestions at each call, and positions come from xOf(). refresh() must run whenever the parts,
 * the track or the widget's size change, because it rebuilds the mask that limits both drawing and
 * mouse input. A click goes to Suggestions::choose(), whose changed() signal leads back to
 * refresh().
 */
#include "suggestion/suggestion_marks.h"

#include "session/session.h"
#include "suggestion/suggestions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace quavix {

QColor SuggestionMarks::markColour() {
    return {0xE8, 0x7A, 0x1E};
}

QColor SuggestionMarks::currentColour() {
    return {0xA8, 0x4A, 0x00};
}

void paintSuggestionBadge(QPainter &p, QPointF centre, int number, bool current, const QFont &font) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = SuggestionMarks::BadgeSize / 2.0;
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(current ? SuggestionMarks::currentColour() : SuggestionMarks::markColour());
    // The radius gives up half the pen's width so that the white outline stays inside the badge: 6
    // plus 0.5 makes 6.5, half of 13.
    p.drawEllipse(centre, r - 0.5, r - 0.5);
    QFont digits = font;
    digits.setPixelSize(SuggestionMarks::BadgeSize - 4);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
               QString::number(number));
    p.restore();
}

SuggestionMarks::SuggestionMarks(Suggestions &suggestions, Session &session, QWidget *parent)
    : QWidget(parent), m_suggestions(suggestions), m_session(session) {
    setObjectName(QStringLiteral("suggestionMarks"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    connect(&m_suggestions, &Suggestions::changed, this, &SuggestionMarks::refresh);
    // Sets the first visibility and mask, since the parts may exist before this widget does.
    refresh();
}

void SuggestionMarks::setTrack(int trackLeft, int trackWidth) {
    m_trackLeft = trackLeft;
    m_trackWidth = trackWidth;
    refresh();
}

// Maps linearly and clamps to the track: with left 10, width 600 and 6,000,000 samples in all,
// sample 1,500,000 lies at 160. Without a source every sample maps to the left edge, which also
// avoids dividing by zero.
double SuggestionMarks::xOf(std::int64_t sample) const {
    const std::int64_t total = m_session.source().totalSamples;
    if (total <= 0)
        return m_trackLeft;
    return m_trackLeft + double(std::clamp<std::int64_t>(sample, 0, total)) * m_trackWidth / double(total);
}

// The index must be valid. BadgeSize is odd, so the square reaches 6 pixels to each side of the
// start's column; at the track's ends it extends past the track.
QRect SuggestionMarks::badge(int index) const {
    const SuggestedPart &part = m_suggestions.parts().at(index);
    const int x = int(std::lround(xOf(part.startSample)));
    return {x - BadgeSize / 2, 0, BadgeSize, BadgeSize};
}

void SuggestionMarks::refresh() {
    // Only the badges and the lines take the mouse; the rest of the strip is not this widget's.
    QRegion shape;
    const int parts = int(m_suggestions.parts().size());
    for (int i = 0; i < parts; ++i) {
        const SuggestedPart &part = m_suggestions.parts().at(i);
        shape += badge(i);
        // Rounded outwards so that the mask does not cut off the fractional ends that paintEvent()
        // draws; a very short part still gets one pixel.
        const int x1 = int(std::floor(xOf(part.startSample)));
        const int x2 = int(std::ceil(xOf(part.endSample)));
        shape += QRect(x1, height() - 3, std::max(x2 - x1, 1), 3);
    }
    setVisible(parts > 0);
    if (parts > 0)
        setMask(shape);
    // Needed even when the mask stays the same: choosing another part changes only the colours.
    update();
}

// The lines hang from the bottom edge, so a new height moves them and the mask has to follow.
void SuggestionMarks::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    refresh();
}

void SuggestionMarks::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QList<SuggestedPart> &parts = m_suggestions.parts();
    const int current = m_suggestions.current();
    // The lines first, then the badges, the best part's last so that it lies on top.
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
        const double x1 = xOf(parts[i].startSample);
        const double x2 = xOf(parts[i].endSample);
        QColor colour = i == current ? currentColour() : markColour();
        p.fillRect(QRectF(x1, height() - 2, std::max(x2 - x1, 1.0), 2), colour);
        p.fillRect(QRectF(x1, BadgeSize - 1, 1, height() - BadgeSize + 1), colour);
    }
    for (int i = int(parts.size()) - 1; i >= 0; --i)
        paintSuggestionBadge(p, QRectF(badge(i)).center(), i + 1, i == current, font());
}

// Tests the badge's whole square, corners included, just as the mask does. A point on a part's
// line gives -1.
int SuggestionMarks::partAt(QPoint pos) const {
    // The best part wins where badges overlap, as it is drawn on top.
    for (int i = 0; i < m_suggestions.parts().size(); ++i) {
        if (badge(i).contains(pos))
            return i;
    }
    return -1;
}

bool SuggestionMarks::event(QEvent *event) {
    // A badge's hint says which part it stands for.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int part = partAt(help->pos());
        if (part >= 0)
            QToolTip::showText(help->globalPos(), m_suggestions.describe(part), this, badge(part));
        else
            QToolTip::hideText();
        // Handled even where no badge lies, so QWidget shows no hint of its own. The rectangle
        // passed above makes Qt hide the hint once the pointer leaves that badge.
        return true;
    }
    return QWidget::event(event);
}

// A press on a line, or on a badge while choose() refuses because other work runs, is ignored and
// so passes to the parent widget.
void SuggestionMarks::mousePressEvent(QMouseEvent *event) {
    const int part = partAt(event->position().toPoint());
    if (part >= 0 && m_suggestions.choose(part)) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace quavix
