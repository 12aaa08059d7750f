// Opening a local media file to decode its best audio stream, safely: only a regular file is opened,
// its name is never read as a protocol, and no demuxer may open further files or URLs that the media
// names (a playlist or a concat script named song.mp3 would otherwise pull in other files).
#pragma once

#include "libav_ptr.h"

#include <string>

namespace quavix::engines {

enum class OpenStatus {
    Opened,
    NotAFile,   // missing, a folder, a FIFO, a device, a link loop: refused before the demuxer sees it
    CannotOpen, // not a media file, or a format that may not be opened here
    NoAudio,    // no audio stream, a codec without a decoder, or audio outside the engines' limits
    NoMemory,
};

// A short English description, for logs and error texts.
[[nodiscard]] const char *describe(OpenStatus status);

struct MediaInput {
    libav::InputFormatPtr format;
    libav::CodecContextPtr decoder; // opened, with the stream's time base as its packet time base
    AVStream *stream = nullptr;     // the best audio stream; every other stream is discarded
    int streamIndex = -1;
    int sampleRate = 0; // the stream's rate, at least MinSampleRate
};

// Opens `path` (a local path in the file-system encoding, relative or absolute) for decoding.
// On anything but Opened, `input` is left empty.
OpenStatus openMediaInput(const std::string &path, MediaInput *input);

} // namespace quavix::engines
