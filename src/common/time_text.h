// Whole seconds shown as hours, minutes and seconds: "00:00:40", "01:02:03", "100:00:00", and such
// times read back from text.
#pragma once

#include <QString>

#include <optional>

namespace quavix {

// Seconds given as decimal text; text that does not begin with a decimal number counts as 0.
[[nodiscard]] QString SecToTimeText(const QString &Seconds);
[[nodiscard]] QString SecToTimeText(qint64 seconds);

// Milliseconds shown as SecToTimeText shows their whole seconds, or, when they are not a whole number
// of seconds, with the hours' leading zero dropped and the tenths (truncated) after a point:
// "00:02:35", "0:02:35.5", "0:02:35.0" for 155.04 s, "12:00:01.2".
[[nodiscard]] QString MsToTimeText(qint64 milliseconds);

// A length in seconds as the window shows it: "40", "12.27" (to the hundredth, rounded).
[[nodiscard]] QString SegmentLengthText(qint64 samples, int rate);

// "5025", "83:45", "1:23:45" and "01:23:45" all give 5025. Hours may have any number of digits;
// minutes and seconds after a larger unit are below 60. No sign, no fraction, no blanks, nothing
// past the largest int: std::nullopt.
[[nodiscard]] std::optional<int> TimeTextToSec(const QString &text);

// The same with a part of a second of one to three digits after a point: "2:35.5" gives 155500,
// "5025" 5025000.
[[nodiscard]] std::optional<qint64> TimeTextToMs(const QString &text);

} // namespace quavix
