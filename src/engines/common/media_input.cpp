#include "media_input.h"

#include "engine_limits.h"
#include "libav_log.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <sys/stat.h>

namespace quavix::engines {

namespace {

// Demuxers that open further files or URLs named inside the media: playlists, manifests, scripts and
// image sequences. The protocol whitelist already keeps them off the network; this keeps them from
// reading other local files.
bool opensFurtherFiles(const char *name) {
    static const char *const names[] = {
        "hls", "dash", "concat", "imf",      "image2",     "webm_dash_manifest",
        "sdp", "rtsp", "rtp",    "avisynth", "vapoursynth"};
    for (const char *n : names) {
        if (av_match_name(n, name))
            return true;
    }
    return false;
}

// Every demuxer of this libavformat except those above, comma-separated, built once.
const std::string &formatWhitelist() {
    static const std::string list = [] {
        std::string names;
        void *state = nullptr;
        while (const AVInputFormat *format = av_demuxer_iterate(&state)) {
            if (opensFurtherFiles(format->name))
                continue;
            if (!names.empty())
                names += ',';
            names += format->name;
        }
        return names;
    }();
    return list;
}

OpenStatus openInto(const std::string &path, MediaInput *input) {
    // A FIFO or a device would block the demuxer for ever or feed it without end; a folder is no media.
    // stat() follows links, so a link to a regular file is fine and a loop of links fails here.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return OpenStatus::NotAFile;

    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", formatWhitelist().c_str(), 0);
    AVFormatContext *raw = nullptr;
    // The "file:" prefix keeps a name with a colon ("pipe:", "http:x.mp3") from being taken for a protocol.
    int ret = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (ret < 0)
        return ret == AVERROR(ENOMEM) ? OpenStatus::NoMemory : OpenStatus::CannotOpen;
    input->format.reset(raw);
    ret = avformat_find_stream_info(raw, nullptr);
    if (ret < 0)
        return ret == AVERROR(ENOMEM) ? OpenStatus::NoMemory : OpenStatus::CannotOpen;

    const AVCodec *codec = nullptr;
    input->streamIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (input->streamIndex < 0 || !codec)
        return OpenStatus::NoAudio; // no audio stream, or none whose codec this build can decode
    input->stream = raw->streams[input->streamIndex];
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        if (static_cast<int>(i) != input->streamIndex)
            raw->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodecParameters *par = input->stream->codecpar;
    input->decoder.reset(avcodec_alloc_context3(codec));
    if (!input->decoder)
        return OpenStatus::NoMemory;
    if (avcodec_parameters_to_context(input->decoder.get(), par) < 0)
        return OpenStatus::NoAudio;
    input->decoder->pkt_timebase = input->stream->time_base;
    if (avcodec_open2(input->decoder.get(), codec, nullptr) < 0)
        return OpenStatus::NoAudio;

    input->sampleRate = par->sample_rate > 0 ? par->sample_rate : input->decoder->sample_rate;
    const int channels =
        par->ch_layout.nb_channels > 0 ? par->ch_layout.nb_channels : input->decoder->ch_layout.nb_channels;
    if (!usableAudio(input->sampleRate, channels))
        return OpenStatus::NoAudio;
    return OpenStatus::Opened;
}

} // namespace

const char *describe(OpenStatus status) {
    switch (status) {
    case OpenStatus::Opened:
        return "opened";
    case OpenStatus::NotAFile:
        return "not a regular file";
    case OpenStatus::CannotOpen:
        return "not a media file that can be opened";
    case OpenStatus::NoAudio:
        return "no audio stream that can be decoded";
    case OpenStatus::NoMemory:
        return "out of memory";
    }
    return "unknown";
}

OpenStatus openMediaInput(const std::string &path, MediaInput *input) {
    routeLibavLog();
    *input = MediaInput{};
    const OpenStatus status = openInto(path, input);
    if (status != OpenStatus::Opened)
        *input = MediaInput{};
    return status;
}

} // namespace quavix::engines
