/*
 * Accepts only listed pairs of codec and demuxer, and only when the stream's start time is known;
 * everything else gets false.
 */
#include "seek_trust.h"

#include <cstring>

namespace quavix::engines {

namespace {

bool isPcm(AVCodecID id) {
    // Relies on the order of FFmpeg's codec ids: the PCM ones open the audio range and the ADPCM
    // ones follow.
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

} // namespace

bool seekLandsExactly(const AVFormatContext *format, const AVStream *stream) {
    if (!format || !format->iformat || !stream || stream->start_time == AV_NOPTS_VALUE)
        return false;
    const AVCodecID codec = stream->codecpar->codec_id;
    const char *name = format->iformat->name;
    if (isPcm(codec)) {
        for (const char *container : {"wav", "w64", "aiff", "caf"}) {
            if (std::strcmp(name, container) == 0)
                return true;
        }
        return false;
    }
    return (codec == AV_CODEC_ID_FLAC && std::strcmp(name, "flac") == 0) ||
           (codec == AV_CODEC_ID_WAVPACK && std::strcmp(name, "wv") == 0);
}

} // namespace quavix::engines
