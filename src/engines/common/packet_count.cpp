#include "packet_count.h"

namespace quavix::engines {

namespace {

// Packets decoded from the start to learn how many priming samples the decode drops; the priming of every
// counted codec ends within the first three.
constexpr int PrimingPackets = 8;

int64_t mpegAudioSamples(const AVPacket *packet) {
    if (packet->size < 4 || packet->data[0] != 0xFF || (packet->data[1] & 0xE0) != 0xE0)
        return -1;
    const int version = (packet->data[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (packet->data[1] >> 1) & 3;   // 3: I, 2: II, 1: III
    if (version == 1 || layer == 0)
        return -1;
    if (layer == 3)
        return 384;
    if (layer == 2 || version == 3)
        return 1152;
    return 576;
}

int64_t adtsSamples(const AVPacket *packet) {
    if (packet->size < 7 || packet->data[0] != 0xFF || (packet->data[1] & 0xF6) != 0xF0)
        return -1;
    return 1024 * ((packet->data[6] & 3) + 1);
}

// Samples at 48 kHz in one Opus packet, from its table-of-contents byte and frame count.
int64_t opusSamples(const AVPacket *packet) {
    if (packet->size < 1)
        return -1;
    const int toc = packet->data[0];
    const int config = toc >> 3;
    static constexpr int SilkFrames[4] = {480, 960, 1920, 2880}; // 10, 20, 40, 60 ms
    int frame = 0;
    if (config < 12)
        frame = SilkFrames[config & 3];
    else if (config < 16)
        frame = 480 << (config & 1); // 10, 20 ms
    else
        frame = 120 << (config & 3); // 2.5, 5, 10, 20 ms
    int count = 1;
    if ((toc & 3) == 1 || (toc & 3) == 2)
        count = 2;
    else if ((toc & 3) == 3) {
        if (packet->size < 2)
            return -1;
        count = packet->data[1] & 0x3F;
    }
    const int64_t samples = static_cast<int64_t>(frame) * count;
    return samples > 0 && samples <= 5760 ? samples : -1;
}

int prerollPackets(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        return 10; // the bit reservoir reaches back several frames, and the overlap one more
    case AV_CODEC_ID_OPUS:
        return 16; // the decoder settles within about 80 ms of a reset
    default:
        return 4; // the transform overlap needs the frame before
    }
}

// Sends one packet, taking out (and counting) any frames the decoder has ready. Returns the samples of the
// last frame taken, 0 when none, -1 on an error or a frame at another rate.
int64_t decodeCounting(AVCodecContext *decoder, const AVPacket *packet, AVFrame *frame, int rate,
                       int64_t *decoded) {
    int64_t last = 0;
    for (;;) {
        const int sent = avcodec_send_packet(decoder, packet);
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame);
            if (rc != 0)
                break;
            if (frame->sample_rate != rate)
                return -1;
            *decoded += frame->nb_samples;
            last = frame->nb_samples;
            av_frame_unref(frame);
        }
        if (sent != AVERROR(EAGAIN))
            return sent < 0 ? -1 : last;
    }
}

} // namespace

int64_t packetSamples(const AVCodecParameters *par, const AVPacket *packet) {
    if (!par || !packet || !packet->data)
        return -1;
    switch (par->codec_id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        return mpegAudioSamples(packet);
    case AV_CODEC_ID_AAC: {
        // Only plain AAC-LC: with SBR the decoder doubles the rate, and 960-sample frames are rare.
        if (par->profile != FF_PROFILE_AAC_LOW)
            return -1;
        const int64_t adts = adtsSamples(packet);
        if (adts > 0)
            return adts;
        return par->extradata_size > 0 ? 1024 : -1;
    }
    case AV_CODEC_ID_AC3:
        return 1536;
    case AV_CODEC_ID_OPUS:
        return par->sample_rate == 48000 ? opusSamples(packet) : -1;
    default:
        return -1;
    }
}

bool startByCounting(AVFormatContext *format, int streamIndex, AVCodecContext *decoder, int64_t position,
                     CountedStart *start) {
    start->packets.clear();
    if (!format || !decoder || streamIndex < 0 || streamIndex >= static_cast<int>(format->nb_streams) ||
        position < 0)
        return false;
    const AVCodecParameters *par = format->streams[streamIndex]->codecpar;
    const int rate = par->sample_rate;
    const int preroll = prerollPackets(par->codec_id);
    libav::PacketPtr packet = libav::makePacket();
    libav::FramePtr frame = libav::makeFrame();
    if (!packet || !frame || rate <= 0)
        return false;

    struct Held {
        libav::PacketPtr packet;
        int64_t first; // position of its first decoded sample
    };
    std::deque<Held> held;
    int64_t counted = 0; // samples in the packets read so far, priming included
    int64_t decoded = 0; // samples the decode of the first packets gave
    int64_t priming = -1;
    int index = 0;
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        const int64_t samples = packetSamples(par, packet.get());
        if (samples <= 0)
            return false;
        if (index < PrimingPackets) {
            const int64_t last = decodeCounting(decoder, packet.get(), frame.get(), rate, &decoded);
            // Past the priming every packet must come out whole, or the count is not the decoder's.
            if (last < 0 || (index == PrimingPackets - 1 && last != samples))
                return false;
        }
        counted += samples;
        ++index;
        if (index == PrimingPackets) {
            priming = counted - decoded;
            if (priming < 0)
                return false;
            avcodec_flush_buffers(decoder);
        }
        if (index <= PrimingPackets) {
            av_packet_unref(packet.get());
            continue;
        }
        const int64_t first = counted - samples - priming;
        Held h{libav::makePacket(), first};
        if (!h.packet)
            return false;
        av_packet_move_ref(h.packet.get(), packet.get());
        h.packet->pts = first;
        h.packet->dts = first;
        held.push_back(std::move(h));
        if (static_cast<int>(held.size()) > preroll + 1)
            held.pop_front();
        if (first + samples > position) {
            // Found: it must have enough packets before it, else a decode from the start is as quick.
            if (static_cast<int>(held.size()) <= preroll)
                return false;
            for (Held &kept : held)
                start->packets.push_back(std::move(kept.packet));
            return true;
        }
    }
    return false;
}

} // namespace quavix::engines
