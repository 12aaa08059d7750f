/*
 * Scans a float frame first and writes only if some sample is out of range, so a frame that passes
 * costs one read and keeps its buffers. sanitizeFloatSamples works out the planes and the values
 * in each, then picks the float or double version of the templates; other formats return 0
 * untouched. The scan stops at the first plane that fails, but the repair covers all planes.
 */
#include "sample_sanitizer.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cmath>

namespace quavix::engines {

namespace {

template <typename T> bool inRange(const T *samples, size_t count) {
    // Checked a block at a time without a branch per sample, so the compiler can use vector compares:
    // this runs over every decoded sample and must cost next to nothing. fabs(NaN) <= 1 is false too.
    constexpr size_t Block = 64;
    size_t i = 0;
    for (; i + Block <= count; i += Block) {
        int ok = 1;
        for (size_t j = 0; j < Block; ++j)
            ok &= std::fabs(samples[i + j]) <= T(1);
        if (!ok)
            return false;
    }
    for (; i < count; ++i) {
        if (!(std::fabs(samples[i]) <= T(1)))
            return false;
    }
    return true;
}

template <typename T> void clampToFullScale(T *samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const T v = samples[i];
        // Infinities become 0 like NaN, not full scale: 3.5 gives 1, -2 gives -1, +infinity gives
        // 0.
        samples[i] = std::isfinite(v) ? (v < T(-1) ? T(-1) : (v > T(1) ? T(1) : v)) : T(0);
    }
}

template <typename T> int sanitize(AVFrame *frame, int planes, size_t perPlane) {
    bool clean = true;
    for (int p = 0; p < planes && clean; ++p)
        clean = inRange(reinterpret_cast<const T *>(frame->extended_data[p]), perPlane);
    if (clean)
        return 0;
    // A frame that shares its buffers gets its own copy here, so the plane pointers are read again
    // from extended_data afterwards.
    const int ret = av_frame_make_writable(frame);
    if (ret < 0)
        return ret;
    for (int p = 0; p < planes; ++p)
        clampToFullScale(reinterpret_cast<T *>(frame->extended_data[p]), perPlane);
    return 0;
}

} // namespace

int sanitizeFloatSamples(AVFrame *frame) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->nb_samples <= 0)
        return 0;
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? channels : 1;
    // Packed stereo with 1024 samples per channel is one plane of 2048 values; planar stereo is
    // two planes of 1024.
    const size_t perPlane =
        static_cast<size_t>(frame->nb_samples) * static_cast<size_t>(planar ? 1 : channels);
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return sanitize<float>(frame, planes, perPlane);
    case AV_SAMPLE_FMT_DBL:
        return sanitize<double>(frame, planes, perPlane);
    default:
        return 0;
    }
}

} // namespace quavix::engines
