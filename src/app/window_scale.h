// The scale the window is shown at on a screen too small for it at the desktop's scale.
#pragma once

#include <QSize>
#include <QSizeF>

namespace quavix {

// The scale to show a window of windowSize (logical pixels) at, where the desktop asks for
// `requested` and the screen's available area is `available` device pixels: `requested` when the
// window fits at it, otherwise the largest quarter step (1.25, 1.5, ...) below it at which the whole
// window fits, but never below 1 (at 1 the window needs no more than its own size). A request of
// 1 or less is kept as it is.
[[nodiscard]] qreal fittedScale(QSizeF available, QSize windowSize, qreal requested);

} // namespace quavix
