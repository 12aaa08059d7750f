// Trimming as the program compares paths: blanks and control characters (codes up to 32) at both ends.
#pragma once

#include <QString>

namespace quavix {

[[nodiscard]] inline QString trimmedText(const QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace quavix
