#include "cli/time_argument.h"

#include <QStringList>

#include <limits>

namespace quavix::cli {

std::optional<int> parseTimeArgument(const QString &text) {
    const QStringList parts = text.split(u':');
    if (parts.size() > 3)
        return std::nullopt;
    qint64 total = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // Digits only: toLongLong would take a sign or blanks.
        if (part.isEmpty() || part.size() > 10)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const qint64 value = part.toLongLong();
        if (i > 0 && value >= 60)
            return std::nullopt;
        total = total * 60 + value;
        if (total > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(total);
}

} // namespace quavix::cli
