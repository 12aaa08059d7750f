// Writes AAC packets into an MPEG-4 audio file of the "ipod" flavour (brand "M4A "), with the moov atom
// moved to the front when the file is finished.
#pragma once

#include "libav_ptr.h"

#include <string>

namespace quavix::korvel {

class M4rMuxer {
  public:
    // Prepares the container for `path` (which must exist: it is the caller's temporary file). Returns 0
    // or a KORVEL_ERROR_ code.
    int create(const std::string &path);
    // True when the encoder must leave its decoder configuration to the container.
    [[nodiscard]] bool wantsGlobalHeader() const;
    // Adds the one audio stream, as `encoder` describes it, opens the file and writes the header.
    int begin(const AVCodecContext *encoder);
    // Writes one packet, its timestamps in the encoder's time base.
    int write(AVPacket *packet);
    // Writes the trailer and closes the file.
    int finish();

  private:
    libav::OutputFormatPtr m_output;
    std::string m_url;
    AVStream *m_stream = nullptr;
    AVRational m_encoderBase{1, 1};
};

} // namespace quavix::korvel
