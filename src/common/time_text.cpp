/*
 * Converts times to display text and typed text back to numbers, in whole-number arithmetic
 * throughout. The millisecond functions build on the ones for seconds and add only the fraction.
 * The writers show zero and negative amounts as zero, while the readers return nothing for text
 * they cannot take.
 */
#include "common/time_text.h"

#include <QStringList>

#include <limits>

namespace quavix {

namespace {

QString twoDigits(qint64 v) {
    return v < 10 ? u'0' + QString::number(v) : QString::number(v);
}

} // namespace

QString SecToTimeText(qint64 seconds) {
    if (seconds <= 0)
        return QStringLiteral("00:00:00");
    // 5025 gives 1 hour, 23 minutes and 45 seconds: "01:23:45".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds - 3600 * h) / 60;
    const qint64 s = seconds - 3600 * h - 60 * m;
    return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
}

QString SecToTimeText(const QString &Seconds) {
    // The leading decimal digits are the number; anything after them is ignored.
    const QString t = Seconds.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'+' || t[end] == u'-'))
        ++end;
    const qsizetype digitsStart = end;
    // isDigit also accepts digits of other scripts; the second test keeps to ASCII.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end == digitsStart)
        return SecToTimeText(qint64(0));
    bool ok = false;
    const qint64 n = t.left(end).toLongLong(&ok);
    // A number too large for 64 bits shows as zero.
    return SecToTimeText(ok ? n : 0);
}

QString MsToTimeText(qint64 milliseconds) {
    const QString whole = SecToTimeText(milliseconds / 1000);
    if (milliseconds <= 0 || milliseconds % 1000 == 0)
        return whole;
    // The hours without their leading zero, so that the tenths take no more room than it did.
    const QString time = whole.startsWith(u'0') ? whole.mid(1) : whole;
    // Tenths are cut, not rounded: 83450 ms gives "0:01:23.4".
    return time + u'.' + QString::number(milliseconds % 1000 / 100);
}

QString SegmentLengthText(qint64 samples, int rate) {
    if (rate <= 0 || samples <= 0)
        return QStringLiteral("0");
    // Adding half the rate rounds to the nearest hundredth: 46305 samples at 44100 Hz give 105,
    // shown as "1.05".
    const qint64 hundredths = (samples * 100 + rate / 2) / rate;
    if (hundredths % 100 == 0)
        return QString::number(hundredths / 100);
    const qint64 cents = hundredths % 100;
    return QString::number(hundredths / 100) + u'.' + QString::number(cents).rightJustified(2, u'0');
}

std::optional<int> TimeTextToSec(const QString &text) {
    const QStringList parts = text.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 total = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Ten digits at most keep the value and the running total well within 64 bits, so the
        // range check below sees a true sum.
        const QString &part = parts[i];
        // Digits only: toLongLong would take a sign or blanks.
        if (part.isEmpty() || part.size() > 10)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const qint64 value = part.toLongLong();
        // Only the first part may pass 59: "83:45" is 83 * 60 + 45 = 5025, but "1:75" is refused.
        if (i > 0 && value >= 60)
            return std::nullopt;
        total = total * 60 + value;
        if (total > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(total);
}

std::optional<qint64> TimeTextToMs(const QString &text) {
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) {
        const std::optional<int> seconds = TimeTextToSec(text);
        return seconds ? std::optional<qint64>(qint64{*seconds} * 1000) : std::nullopt;
    }
    const QString fraction = text.mid(point + 1);
    if (fraction.isEmpty() || fraction.size() > 3)
        return std::nullopt;
    for (const QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // Digits are needed before the point too: ".5" leaves an empty part, which is refused.
    const std::optional<int> seconds = TimeTextToSec(text.left(point));
    if (!seconds)
        return std::nullopt;
    // Zeros are added on the right to make milliseconds: "1.5" gives 1500 and "1.05" gives 1050.
    return qint64{*seconds} * 1000 + fraction.leftJustified(3, u'0').toLongLong();
}

} // namespace quavix
