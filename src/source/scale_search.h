// The fit-to-width search over the waveform view's zoom levels: an unsigned 32-bit counter, converted
// to float for every call; down from the highest level until the view overflows its width, then up
// until it no longer does, which leaves the level that shows the whole file across the width.
// A guard ends a search that would never finish; it returns false then.
#pragma once

#include <cstdint>

namespace quavix {

template <typename View> bool searchFitScale(View &view, int guard = 10000) {
    std::uint32_t k = static_cast<std::uint32_t>(view.GetScaleCount() - 1);
    int a = 0;
    int b = 0;
    for (;;) {
        view.SetScaleDown(static_cast<float>(k));
        view.GetScaleState(a, b);
        if (b > 0)
            break;
        --k;
        if (--guard == 0)
            return false;
    }
    for (std::uint32_t v = k + 1;; ++v) {
        view.SetScaleUp(static_cast<float>(v));
        view.GetScaleState(a, b);
        if (b <= 0)
            break;
        if (--guard == 0)
            return false;
    }
    return true;
}

} // namespace quavix
