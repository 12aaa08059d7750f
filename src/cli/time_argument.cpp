#include "cli/time_argument.h"

#include "common/time_text.h"

namespace quavix::cli {

std::optional<int> parseTimeArgument(const QString &text) {
    return TimeTextToSec(text);
}

} // namespace quavix::cli
