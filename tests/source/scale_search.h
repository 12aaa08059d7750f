// The main window's fit-to-width search over the waveform view's zoom levels, step for step: an unsigned
// 32-bit counter, converted to float for every call; down until the view overflows, then up until it
// no longer does. A guard turns a search that would never end into a test failure.
#pragma once

#include <cstdint>

template <typename View> bool adjustWidth(View &view, int guard = 10000) {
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
