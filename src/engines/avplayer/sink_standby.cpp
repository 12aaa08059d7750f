#include "sink_standby.h"
#include "audio_output.h"

#include <QAudioSink>
#include <QMediaDevices>

namespace quavix::player {

std::unique_ptr<SinkStandby> SinkStandby::create() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    // The stream never plays, so any format the device takes will do.
    QAudioFormat format = device.preferredFormat();
    if (!format.isValid() || !device.isFormatSupported(format)) {
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
    }
    auto sink = std::make_unique<QAudioSink>(device, format);
    // The same buffer as a preview's stream: the server sets the output's latency from it.
    sink->setBufferSize(static_cast<qsizetype>(av_rescale(kOutputBufferUs, format.sampleRate(), 1000000) *
                                               format.bytesPerFrame()));
    if (!sink->start() || sink->error() != QAudio::NoError) {
        sink->stop();
        return nullptr;
    }
    sink->suspend();
    if (sink->state() != QAudio::SuspendedState) {
        sink->stop();
        return nullptr;
    }
    return std::unique_ptr<SinkStandby>(new SinkStandby(std::move(sink)));
}

SinkStandby::SinkStandby(std::unique_ptr<QAudioSink> sink) : m_sink(std::move(sink)) {
}

SinkStandby::~SinkStandby() {
    m_sink->stop();
}

bool SinkStandby::standing() const {
    return m_sink->state() == QAudio::SuspendedState && m_sink->error() == QAudio::NoError;
}

} // namespace quavix::player
