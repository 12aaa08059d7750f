/*
 * Reads times and fade lengths by splitting the text at its first point and checking each side as
 * whole digits, so no floating-point rounding gets in.
 */
#include "cli/time_argument.h"

#include "common/time_text.h"

#include <limits>

namespace quavix::cli {

namespace {

// Empty text passes, so callers test for that themselves.
bool allDigits(QStringView text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

std::optional<qint64> parseTimeArgument(const QString &text) {
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    qint64 fraction = 0;
    if (point >= 0) {
        const QStringView digits = QStringView(text).mid(point + 1);
        if (digits.isEmpty() || digits.size() > 3 || !allDigits(digits))
            return std::nullopt;
        // Padding on the right gives the digits their place value: in "1:23.5" the "5" becomes
        // "500" milliseconds, not 5.
        fraction = digits.toString().leftJustified(3, u'0').toLongLong();
    }
    const std::optional<int> seconds = TimeTextToSec(whole);
    if (!seconds)
        return std::nullopt;
    // Widened before multiplying, since an int would overflow above 2147483 seconds.
    return qint64{*seconds} * 1000 + fraction;
}

std::optional<int> parseFadeArgument(const QString &text, int maxTenths) {
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView tenth = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    // Three digits at most keep the sum below within 9999.
    if (whole.isEmpty() || whole.size() > 3 || !allDigits(whole))
        return std::nullopt;
    if (point >= 0 && (tenth.size() != 1 || !allDigits(tenth)))
        return std::nullopt;
    const int tenths = whole.toInt() * 10 + (tenth.isEmpty() ? 0 : tenth.toInt());
    if (tenths > maxTenths)
        return std::nullopt;
    return tenths;
}

} // namespace quavix::cli
