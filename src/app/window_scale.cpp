#include "app/window_scale.h"

#include <algorithm>
#include <cmath>

namespace quavix {

qreal fittedScale(QSizeF available, QSize windowSize, qreal requested) {
    if (requested <= 1 || windowSize.isEmpty() || available.isEmpty())
        return requested;
    const qreal holds =
        std::min(available.width() / windowSize.width(), available.height() / windowSize.height());
    if (holds >= requested)
        return requested;
    // Quarter steps keep the skin's pictures and the text crisp enough.
    return std::max<qreal>(1, std::floor(holds * 4) / 4);
}

} // namespace quavix
