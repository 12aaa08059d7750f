// Times and fade lengths on the command line.
#pragma once

#include <QString>

#include <optional>

namespace quavix::cli {

// A time as the window shows it or as a plain number, with a fraction of a second when wanted, in
// milliseconds: "83", "1:23" and "00:01:23" give 83000; "83.5" and "1:23.5" give 83500; "1:23.250"
// gives 83250. Hours may have any number of digits; minutes and seconds after a larger unit are below
// 60; a fraction has one to three digits. No sign, no blanks: std::nullopt.
[[nodiscard]] std::optional<qint64> parseTimeArgument(const QString &text);

// A fade's length in tenths of a second: "2" gives 20, "2.5" gives 25, "0" none. At most one digit
// after the point; more than `maxTenths`, a sign or blanks: std::nullopt.
[[nodiscard]] std::optional<int> parseFadeArgument(const QString &text, int maxTenths);

} // namespace quavix::cli
