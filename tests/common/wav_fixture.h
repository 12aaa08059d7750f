// Builds WAV files byte by byte for the tests, including damaged and unusual ones.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace WavFixture {

// Builds the bytes of a RIFF/WAVE file in memory, with all numbers little-endian. A Layout
// describes the header, and its optional fields replace computed values so that a file can
// contradict its own contents. Samples usually go from music through pcm16 into wav, and write
// puts the result on disk.
inline void put16(QByteArray &b, std::uint16_t v) {
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void put32(QByteArray &b, std::uint32_t v) {
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}
inline void put64(QByteArray &b, std::uint64_t v) {
    put32(b, std::uint32_t(v & 0xFFFFFFFFu));
    put32(b, std::uint32_t(v >> 32));
}

// Left as it is, it describes a consistent 16-bit stereo PCM file.
struct Layout {
    QByteArray riffId = "RIFF";
    std::uint16_t tag = 1; // 1 PCM, 3 float
    bool extensible = false;
    std::uint32_t channelMask = 0; // of an extensible header; 0 names no speakers
    int channels = 2;
    int sampleRate = 44100;
    int bits = 16;
    std::optional<int> blockAlign;         // default channels * bytes
    std::optional<std::uint32_t> riffSize; // default: the true size
    std::optional<std::uint32_t> dataSize; // default: the true size
    // This adds the ds64 chunk and nothing else. A real RF64 file also needs riffId "RF64" and
    // 0xFFFFFFFF in the 32-bit sizes, which the caller sets.
    std::optional<std::uint64_t> ds64Data; // RF64: the size in the ds64 chunk
    QByteArray beforeData;                 // extra chunks between "fmt " and "data"
    QByteArray afterData;                  // bytes after the samples
    bool dataBeforeFormat = false;
};

inline QByteArray chunk(const char *id, const QByteArray &body) {
    QByteArray b(id, 4);
    put32(b, std::uint32_t(body.size()));
    b += body;
    // RIFF chunks start at even offsets. The pad byte is not counted in the size: a body of 3
    // bytes has size 3 and takes up 12 with its header.
    if (body.size() % 2)
        b.append('\0');
    return b;
}

inline QByteArray wav(const Layout &l, const QByteArray &samples) {
    // Rounds up to whole bytes, so 12-bit samples take 2.
    const int bytes = (l.bits + 7) / 8;
    QByteArray fmt;
    put16(fmt, l.extensible ? 0xFFFE : l.tag);
    put16(fmt, std::uint16_t(l.channels));
    put32(fmt, std::uint32_t(l.sampleRate));
    put32(fmt, std::uint32_t(l.sampleRate * l.channels * bytes));
    put16(fmt, std::uint16_t(l.blockAlign.value_or(l.channels * bytes)));
    put16(fmt, std::uint16_t(l.bits));
    if (l.extensible) {
        // Length of the extension: 2 bytes of valid bits, 4 of mask and 16 of format GUID, whose
        // first two bytes are the tag.
        put16(fmt, 22);
        put16(fmt, std::uint16_t(l.bits));
        put32(fmt, l.channelMask);
        put16(fmt, l.tag);
        fmt += QByteArray::fromHex("000000001000800000aa00389b71");
    }
    // Put together without chunk(), so that the stated size can be false; no pad byte is added
    // either.
    QByteArray data("data", 4);
    put32(data, l.dataSize.value_or(std::uint32_t(samples.size())));
    data += samples;

    QByteArray body("WAVE");
    if (l.ds64Data) {
        QByteArray ds;
        put64(ds, 0);
        put64(ds, *l.ds64Data);
        put64(ds, 0);
        put32(ds, 0);
        body += chunk("ds64", ds);
    }
    if (l.dataBeforeFormat)
        body += data + chunk("fmt ", fmt) + l.beforeData;
    else
        body += chunk("fmt ", fmt) + l.beforeData + data;
    body += l.afterData;
    QByteArray file = l.riffId;
    // Counts from "WAVE" on, without the 8 bytes of id and size.
    put32(file, l.riffSize.value_or(std::uint32_t(body.size())));
    return file + body;
}

inline QByteArray pcm16(const std::vector<std::int16_t> &samples) {
    QByteArray b;
    b.reserve(qsizetype(samples.size() * 2));
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (std::int16_t s : samples)
        put16(b, std::uint16_t(s));
    return b;
}

// A stereo test signal: a few decaying tones per channel, like plucked notes, channel 1 softer.
inline std::vector<std::int16_t> music(int frames, int sampleRate = 44100) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 369.99, 293.66};
    const int noteLen = sampleRate / 4;
    for (int f = 0; f < frames; ++f) {
        const int n = f / noteLen;
        const double t = double(f % noteLen) / sampleRate;
        // At most 0.85, and the other factors stay within 1, so samples reach at most 25500 and
        // cannot overflow 16 bits.
        const double env = std::exp(-t * 6.0) * (0.45 + 0.4 * std::sin(n * 0.7) * std::sin(n * 0.7));
        const double freq = notes[n % 6];
        const double beat = 0.5 + 0.5 * std::sin(2 * M_PI * f / (sampleRate * 8.0));
        const double v = env * (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(2 * M_PI * freq * 2.01 * t)) /
                         1.3 * (0.55 + 0.45 * beat);
        out[std::size_t(f) * 2] = std::int16_t(std::lround(v * 30000));
        out[std::size_t(f) * 2 + 1] = std::int16_t(std::lround(v * 21000 * (0.8 + 0.2 * std::cos(n * 1.3))));
    }
    return out;
}

inline bool write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace WavFixture
