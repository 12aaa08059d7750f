// Whole seconds shown as hours, minutes and seconds: "00:00:40", "01:02:03", "100:00:00".
#pragma once

#include <QString>

namespace quavix {

// Seconds given as decimal text; text that does not begin with a decimal number counts as 0.
[[nodiscard]] QString SecToTimeText(const QString &Seconds);
[[nodiscard]] QString SecToTimeText(qint64 seconds);

} // namespace quavix
