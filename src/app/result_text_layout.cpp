#include "app/result_text_layout.h"

#include <QFontMetrics>

namespace quavix {

namespace {

QFont sized(const QFont &base, int px, bool bold) {
    QFont font = base;
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

// The size of text wrapped at width, as a word-wrapped label lays it out (wider than width only
// for a word that does not fit a line).
QSize wrappedSize(const QFont &font, const QString &text, int width) {
    if (text.isEmpty())
        return {};
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).size();
}

int wrappedHeight(const QFont &font, const QString &text, int width) {
    return wrappedSize(font, text, width).height();
}

} // namespace

ResultTextLayout layoutResultText(const QFont &base, const QString &headline, const QString &reason,
                                  const QRect &area, const ResultTextStyle &style) {
    ResultTextLayout out;
    const int width = area.width();
    // The largest headline size whose one line fits; at the floor it wraps instead.
    int headlinePx = style.headlinePx;
    while (headlinePx > style.headlineMinPx &&
           QFontMetrics(sized(base, headlinePx, true)).horizontalAdvance(headline) > width)
        --headlinePx;
    out.headlineFont = sized(base, headlinePx, true);
    const int headlineHeight = wrappedHeight(out.headlineFont, headline, width);

    // The largest reason size for which the whole block fits the area's height.
    int reasonPx = style.reasonPx;
    int reasonHeight = wrappedHeight(sized(base, reasonPx, false), reason, width);
    auto blockHeight = [&] { return headlineHeight + (reason.isEmpty() ? 0 : style.gap + reasonHeight); };
    while (reasonPx > style.reasonMinPx && blockHeight() > area.height()) {
        --reasonPx;
        reasonHeight = wrappedHeight(sized(base, reasonPx, false), reason, width);
    }
    out.reasonFont = sized(base, reasonPx, false);

    const int top = area.top() + std::max(0, (area.height() - blockHeight()) / 2);
    out.headline = QRect(area.left(), top, width, headlineHeight);
    if (!reason.isEmpty())
        out.reason = QRect(area.left(), out.headline.bottom() + 1 + style.gap, width, reasonHeight);
    out.fits = blockHeight() <= area.height() &&
               wrappedSize(out.headlineFont, headline, width).width() <= width &&
               wrappedSize(out.reasonFont, reason, width).width() <= width;
    return out;
}

} // namespace quavix
