/*
 * Bounds the claimed duration by what the source's size allows and by what a qint64 can hold, then
 * converts it to bytes.
 */
#include "source/extraction_room.h"

#include <algorithm>
#include <limits>

namespace quavix {

qint64 extractionBytesNeeded(qint64 probedSeconds, qint64 sourceBytes) {
    qint64 seconds = std::max<qint64>(probedSeconds, 0);
    // A 1000-byte source that claims an hour counts as 1000 / 500 + 1 = 3 seconds.
    if (sourceBytes >= 0)
        seconds = std::min(seconds, sourceBytes / MinSourceBytesPerSecond + 1);
    seconds =
        std::min(seconds, (std::numeric_limits<qint64>::max() - ExtractionMargin) / ExtractedBytesPerSecond);
    return seconds * ExtractedBytesPerSecond + ExtractionMargin;
}

} // namespace quavix
