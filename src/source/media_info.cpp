#include "source/source_loader.h"

#include "KorvelAVTool.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace quavix {

void SourceLoader::GetMediaInfo(const QString &Path, MediaInfoRecord &Info) {
    if (!QFileInfo::exists(Path))
        return;
    const int32_t h = AV_Open();
    if (AV_SetInputpath(h, QFile::encodeName(Path).constData()) == 0) {
        (void)AV_GetLastError(h);
        AV_Close(h);
        return;
    }
    InputFileAttr file;
    AudioAttr audio;
    std::memset(&file, 0, sizeof file);
    std::memset(&audio, 0, sizeof audio);
    if (AV_GetInputFileAttr(h, &file, &audio, nullptr) == 0) {
        (void)AV_GetLastError(h);
        AV_Close(h);
        return;
    }
    AV_Close(h);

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
}

} // namespace quavix
