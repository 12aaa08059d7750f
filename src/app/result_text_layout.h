// Where the result panel's headline and reason go, so that both fit the panel's white area in any
// language: the headline at its designed size when it fits on one line, else smaller (down to a
// floor), else wrapped; the reason under it, at a size that reads well and smaller only when a long
// reason needs the room. The block is centred vertically in the area.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace quavix {

struct ResultTextLayout {
    QFont headlineFont;
    QRect headline;
    QFont reasonFont;
    QRect reason;      // empty without a reason
    bool fits = false; // everything lies inside the area
};

struct ResultTextStyle {
    int headlinePx = 20;
    int headlineMinPx = 15;
    int reasonPx = 13;
    int reasonMinPx = 11;
    int gap = 6; // between headline and reason
};

[[nodiscard]] ResultTextLayout layoutResultText(const QFont &base, const QString &headline,
                                                const QString &reason, const QRect &area,
                                                const ResultTextStyle &style = {});

} // namespace quavix
