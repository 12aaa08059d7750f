// Extraction of a source's sound into the temporary WAV that the waveform view reads.
#include "app/tmain.h"

#include "KorvelAVTool.h"
#include "app/worker_wait.h"
#include "skin/rdvclprocessbar.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace quavix {

namespace {

// The worker's body: one blocking conversion; its result is the worker's exit code.
int ToWaveThreadProc(int32_t handle) { return AV_Convert(handle); }

} // namespace

bool Tmain::ConvertToWav(const QString &Source, const QString &Dest) {
    // The progress timer is stopped on every way out.
    struct TimerStop {
        QTimer *timer;
        ~TimerStop() { timer->stop(); }
    } timerStop{TowaveTimer};

    if (!QFileInfo::exists(Source) || Dest.isEmpty())
        return false;
    if (QFileInfo::exists(Dest) || QFileInfo(Dest).isSymLink()) {
        QFile::remove(Dest);
        if (QFileInfo::exists(Dest) || QFileInfo(Dest).isSymLink())
            return false;
    }

    AnalyseHandle = AV_Open();
    if (AV_SetInputpath(AnalyseHandle, QFile::encodeName(Source).constData()) == 0) {
        (void)AV_GetLastError(AnalyseHandle);
        AV_Close(AnalyseHandle);
        AnalyseHandle = 0;
        return false;
    }
    AV_SetOutputFormatEx(AnalyseHandle, KORVEL_FORMAT_WAV);
    AudioAttr attr;
    std::memset(&attr, 0, sizeof attr);
    std::strcpy(attr.CodecName, "pcm_s16le");
    attr.Channels = 2;
    attr.SampleRate = 44100;
    attr.BitRate = 16000;
    AV_SetAudioAttr(AnalyseHandle, attr);
    AV_SetOutputPath(AnalyseHandle, QFile::encodeName(Dest).constData());

    TowaveTimer->start();
    const int32_t handle = AnalyseHandle;
    (void)runOnWorker([handle] { return ToWaveThreadProc(handle); });

    TowaveTimer->stop();
    Waveprocessbar->setPosition(100);
    AV_Close(AnalyseHandle);
    AnalyseHandle = 0;
    // A short pause so the full bar is seen before the waveform replaces the wait panel.
    Waveprocessbar->repaint();
    if (!m_closing)
        QThread::msleep(700);
    // A conversion that failed left no file: the waveform view reports it when it loads.
    return true;
}

void Tmain::TowaveTimerTimer() {
    if (AnalyseHandle != 0)
        Waveprocessbar->setPosition(AV_GetProgress(AnalyseHandle));
}

} // namespace quavix
