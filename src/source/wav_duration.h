// The length of the sound a WAV file really holds.
#pragma once

#include <QString>

#include <optional>

namespace quavix {

// Seconds of whole frames that the WAV file at path holds, as the waveform view reads them: a data size
// that claims more than the file has counts only what is there. Empty when the file cannot be read as
// a WAV file.
[[nodiscard]] std::optional<double> wavDurationSeconds(const QString &path);

} // namespace quavix
