/*
 * Reads only the header through WaveFileReader and divides the expected frames by the sample rate,
 * without decoding samples.
 */
#include "source/wav_duration.h"

#include "source/wave_file_reader.h"

namespace quavix {

std::optional<double> wavDurationSeconds(const QString &path) {
    WaveFileReader reader;
    if (!reader.open(path) || reader.info().format.sampleRate <= 0)
        return std::nullopt;
    return static_cast<double>(reader.info().expectedFrames()) / reader.info().format.sampleRate;
}

} // namespace quavix
