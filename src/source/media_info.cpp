#include "source/source_loader.h"

#include "conversion/conversion_job.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace quavix {

bool SourceLoader::GetMediaInfo(const QString &Path, MediaInfoRecord &Info) {
    if (!QFileInfo::exists(Path))
        return false;
    ConversionJob job;
    InputFileAttr file;
    AudioAttr audio;
    if (!job.setInput(Path) || !job.probe(file, audio))
        return false;

    Info.DurationSec = static_cast<int64_t>(std::trunc(static_cast<double>(file.Duration) / 1000000.0));
    // A name that fills all 64 bytes is cut to 63 so the record always holds a terminated text.
    std::memcpy(Info.CodecName, audio.CodecName, sizeof Info.CodecName);
    Info.CodecName[sizeof Info.CodecName - 1] = '\0';
    Info.Channels = audio.Channels;
    Info.SampleRate = audio.SampleRate;
    Info.BitRate = audio.BitRate;
    // Only 16-bit PCM goes to the waveform view as it is; a stereo WAV in any other encoding
    // (ADPCM, mu-law, float, ...) is extracted like every other source.
    const bool wavName = Path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive);
    const bool pcm16 = std::strcmp(Info.CodecName, "pcm_s16le") == 0;
    Info.IsPlainWav = (wavName && pcm16 && Info.Channels == 2) ? -1 : 0;
    return true;
}

} // namespace quavix
