#include "common/time_text.h"

namespace quavix {

namespace {

QString twoDigits(qint64 v) {
    return v < 10 ? u'0' + QString::number(v) : QString::number(v);
}

} // namespace

QString SecToTimeText(qint64 n) {
    if (n <= 0)
        return QStringLiteral("00:00:00");
    const qint64 h = n / 3600;
    const qint64 m = (n - 3600 * h) / 60;
    const qint64 s = n - 3600 * h - 60 * m;
    return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
}

QString SecToTimeText(const QString &Seconds) {
    // The leading decimal digits are the number; anything after them is ignored.
    const QString t = Seconds.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'+' || t[end] == u'-'))
        ++end;
    const qsizetype digitsStart = end;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end == digitsStart)
        return SecToTimeText(qint64(0));
    bool ok = false;
    const qint64 n = t.left(end).toLongLong(&ok);
    return SecToTimeText(ok ? n : 0);
}

} // namespace quavix
