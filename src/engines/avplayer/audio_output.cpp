/*
 * Takes PCM from the player and reports how much of it has been heard, through a Qt audio sink or
 * through a clock that only counts. Both outputs work in runs: begin() zeroes the count of frames
 * written, write() adds to it, and heardUs() is capped by it, so the position cannot pass what was
 * queued. After end(), framesFree() and write() give 0 until the next begin().
 */
#include "audio_output.h"
#include "player_log.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace quavix::player {

// ---- SilentOutput ----

SilentOutput::SilentOutput(int sampleRate)
    : m_sampleRate(sampleRate), m_bufferFrames(av_rescale(kOutputBufferUs, sampleRate, 1000000)) {
}

bool SilentOutput::begin() {
    m_writtenFrames = 0;
    m_consumedUs = 0;
    m_last = playerNow();
    m_running = true;
    m_paused = false;
    return true;
}

void SilentOutput::end() {
    m_running = false;
}

// The clock consumes what was written, never more: a late writer makes the position wait, as a device would.
void SilentOutput::advance() {
    const auto now = playerNow();
    if (m_running && !m_paused) {
        const int64_t elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(now - m_last).count();
        const int64_t writtenUs = av_rescale(m_writtenFrames, 1000000, m_sampleRate);
        // At 48000 Hz, 4800 written frames are 100000 us. If 130000 us pass before the next write,
        // the position stops at 100000 and the other 30000 us are dropped, not owed.
        m_consumedUs = std::min(m_consumedUs + elapsedUs, writtenUs);
    }
    // Moves on even while paused or stopped, so that idle time is not counted later.
    m_last = now;
}

void SilentOutput::pause() {
    // Must come before the flag is set: it counts the time played up to this moment.
    advance();
    m_paused = true;
}

void SilentOutput::resume() {
    // Runs while m_paused is still true, which steps m_last over the pause without counting it.
    advance();
    m_paused = false;
}

int64_t SilentOutput::framesFree() {
    if (!m_running)
        return 0;
    advance();
    // At 48000 Hz the buffer holds 9600 frames. With 9600 written and 50000 us consumed, 2400 have
    // been played, 7200 are queued and 2400 are free.
    const int64_t queued = m_writtenFrames - av_rescale(m_consumedUs, m_sampleRate, 1000000);
    // write() takes whatever it is given, so more than a buffer can be queued; the floor keeps
    // that from giving a negative count.
    return std::max<int64_t>(m_bufferFrames - queued, 0);
}

int64_t SilentOutput::write(const uint8_t *, int64_t frames) {
    if (!m_running)
        return 0;
    m_writtenFrames += frames;
    return frames;
}

int64_t SilentOutput::heardUs() {
    advance();
    return m_consumedUs;
}

// ---- SinkOutput ----

std::unique_ptr<SinkOutput> SinkOutput::create(int sampleRate, int channels, PcmFormat *chosen) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    // The source's own rate and channels where the device takes them, float before 16-bit; else what the
    // device prefers. PulseAudio converts whatever it is given, so the first choice nearly always holds.
    const QAudioFormat preferred = device.preferredFormat();
    const int preferredRate = preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000;
    const struct {
        int rate, channels;
        QAudioFormat::SampleFormat sample;
    } candidates[] = {
        {sampleRate, channels, QAudioFormat::Float}, {sampleRate, channels, QAudioFormat::Int16},
        {preferredRate, 2, QAudioFormat::Float},     {preferredRate, 2, QAudioFormat::Int16},
        {preferredRate, 1, QAudioFormat::Int16},
    };
    QAudioFormat format;
    bool found = false;
    for (const auto &c : candidates) {
        format.setSampleRate(c.rate);
        format.setChannelCount(c.channels);
        format.setSampleFormat(c.sample);
        if (device.isFormatSupported(format)) {
            found = true;
            break;
        }
    }
    // With no candidate accepted, format still holds the last one tried, so it goes back to the
    // source's rate and channels in float. Whether that plays shows in begin().
    if (!found) {
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Float);
    }
    chosen->sampleRate = format.sampleRate();
    chosen->channels = format.channelCount();
    chosen->sampleFormat =
        format.sampleFormat() == QAudioFormat::Float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    return std::unique_ptr<SinkOutput>(new SinkOutput(device, format, chosen->bytesPerFrame()));
}

SinkOutput::SinkOutput(const QAudioDevice &device, const QAudioFormat &format, int bytesPerFrame)
    : m_device(device), m_sink(std::make_unique<QAudioSink>(device, format)), m_bytesPerFrame(bytesPerFrame),
      m_sampleRate(format.sampleRate()) {
    // The size is in bytes and has to be set before start(): 9600 frames of stereo float at 48000
    // Hz make 76800.
    m_sink->setBufferSize(
        static_cast<qsizetype>(av_rescale(kOutputBufferUs, m_sampleRate, 1000000) * bytesPerFrame));
}

SinkOutput::~SinkOutput() {
    end();
}

bool SinkOutput::begin() {
    m_writtenFrames = 0;
    m_writeFailed = false;
    m_io = m_sink->start();
    // A returned device alone does not count as success. Clearing m_io makes the other calls act
    // as if no run had begun.
    if (!m_io || m_sink->error() == QAudio::OpenError || m_sink->error() == QAudio::FatalError) {
        m_sink->stop();
        m_io = nullptr;
        return false;
    }
    return true;
}

void SinkOutput::end() {
    if (m_io)
        m_sink->stop();
    m_io = nullptr;
}

void SinkOutput::pause() {
    if (m_io)
        m_sink->suspend();
}

void SinkOutput::resume() {
    if (m_io)
        m_sink->resume();
}

int64_t SinkOutput::framesFree() {
    if (!m_io)
        return 0;
    return m_sink->bytesFree() / m_bytesPerFrame;
}

int64_t SinkOutput::write(const uint8_t *data, int64_t frames) {
    if (!m_io)
        return 0;
    const qint64 bytes = m_io->write(reinterpret_cast<const char *>(data), frames * m_bytesPerFrame);
    if (bytes < 0) {
        m_writeFailed = true;
        return 0;
    }
    // The sink may take fewer bytes than offered, so only what it took is counted.
    m_writtenFrames += bytes / m_bytesPerFrame;
    return bytes / m_bytesPerFrame;
}

// Qt's PulseAudio sink computes processedUSecs() from the server's read index minus the sink's latency, so it
// already is the time heard (measured against the null sink's monitor: within 10 ms). Taking the sink's
// queued bytes off again would report the position a whole buffer early.
int64_t SinkOutput::heardUs() {
    if (!m_io)
        return 0;
    return std::min<int64_t>(m_sink->processedUSecs(), av_rescale(m_writtenFrames, 1000000, m_sampleRate));
}

bool SinkOutput::failed() {
    // This test comes first because end() leaves the sink stopped, which the last test would
    // report as a failure.
    if (!m_io)
        return false;
    if (m_writeFailed)
        return true;
    const QAudio::Error error = m_sink->error();
    // An underrun is not in the list: a late writer does not count as a lost device.
    return error == QAudio::FatalError || error == QAudio::IOError || error == QAudio::OpenError ||
           m_sink->state() == QAudio::StoppedState;
}

} // namespace quavix::player
