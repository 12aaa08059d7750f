// Helpers for the conversion-library tests: making real media with the ffmpeg command, reading outputs
// back with ffprobe and ffmpeg (never with the library under test), and driving one library job.
#pragma once

#include "KorvelAVTool.h"
#include "media_tools.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <cmath>
#include <cstring>

namespace korveltest {

using namespace mediatools;

// The four-letter types of the file's top-level MP4 boxes, in order.
inline QStringList topLevelBoxes(const QString &path) {
    QFile f(path);
    QStringList boxes;
    if (!f.open(QIODevice::ReadOnly))
        return boxes;
    qint64 at = 0;
    while (at + 8 <= f.size()) {
        f.seek(at);
        const QByteArray h = f.read(16);
        quint64 size = (quint64(quint8(h[0])) << 24) | (quint64(quint8(h[1])) << 16) |
                       (quint64(quint8(h[2])) << 8) | quint64(quint8(h[3]));
        if (size == 1 && h.size() >= 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(h[i]);
        }
        boxes << QString::fromLatin1(h.mid(4, 4));
        if (size < 8)
            break;
        at += static_cast<qint64>(size);
    }
    return boxes;
}

inline AudioAttr audioAttr(const char *codec, int channels, int rate, int bitRate) {
    AudioAttr a;
    std::memset(&a, 0, sizeof a);
    std::strncpy(a.CodecName, codec, sizeof a.CodecName - 1);
    a.Channels = channels;
    a.SampleRate = rate;
    a.BitRate = bitRate;
    return a;
}

// One library job, closed when it goes out of scope.
class Job {
  public:
    Job() : m_handle(AV_Open()) {}
    ~Job() { AV_Close(m_handle); }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    [[nodiscard]] int32_t handle() const { return m_handle; }

    bool setInput(const QString &path) {
        return AV_SetInputpath(m_handle, QFile::encodeName(path).constData()) != 0;
    }

    // The program's call order for the waveform WAV.
    void prepareWav(const QString &output) {
        AV_SetOutputFormatEx(m_handle, KORVEL_FORMAT_WAV);
        AV_SetAudioAttr(m_handle, audioAttr("pcm_s16le", 2, 44100, 16000));
        AV_SetOutputPath(m_handle, QFile::encodeName(output).constData());
    }
    // The program's call order for the ringtone.
    void prepareRingtone(const QString &output, int startSec, int lengthSec) {
        AV_SetOutputFormatEx(m_handle, KORVEL_FORMAT_M4R);
        AV_SetAudioAttr(m_handle, audioAttr("mpeg4AAc", 2, 48000, 128000));
        AV_SetCutTime(m_handle, startSec, lengthSec);
        AV_SetOutputPath(m_handle, QFile::encodeName(output).constData());
    }
    bool convert() { return AV_Convert(m_handle) != 0; }
    [[nodiscard]] int lastError() const { return AV_GetLastError(m_handle); }

  private:
    int32_t m_handle;
};

inline bool convertWav(const QString &source, const QString &output) {
    Job job;
    if (!job.setInput(source))
        return false;
    job.prepareWav(output);
    return job.convert();
}

inline bool convertRingtone(const QString &source, const QString &output, int startSec, int lengthSec) {
    Job job;
    if (!job.setInput(source))
        return false;
    job.prepareRingtone(output, startSec, lengthSec);
    return job.convert();
}

} // namespace korveltest
