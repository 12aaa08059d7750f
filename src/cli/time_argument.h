// Times on the command line: whole seconds, as the window shows them or as plain numbers.
#pragma once

#include <QString>

#include <optional>

namespace quavix::cli {

// "83", "1:23" and "00:01:23" all give 83. Hours may have any number of digits; minutes and
// seconds after a larger unit are below 60. No sign, no fraction, no blanks: std::nullopt.
[[nodiscard]] std::optional<int> parseTimeArgument(const QString &text);

} // namespace quavix::cli
