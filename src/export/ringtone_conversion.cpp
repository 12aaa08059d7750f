/*
 * Takes one library job through setSource(), prepare() and run(), in that order. run() blocks its
 * thread, while progress() and cancel() may be called from another. The atomic members carry the
 * closed, cancelled and error state between them.
 */
#include "export/ringtone_conversion.h"

#include "KorvelAVTool.h"

#include <QFile>

#include <cstring>

namespace quavix {

RingtoneConversion::RingtoneConversion() : m_job(AV_Open()) {
}

RingtoneConversion::~RingtoneConversion() {
    close();
}

void RingtoneConversion::close() {
    // exchange() lets just the first caller through, so the destructor after cancel() does not
    // close the job twice.
    if (!m_closed.exchange(true))
        AV_Close(m_job);
}

bool RingtoneConversion::setSource(const QString &source) {
    if (AV_SetInputpath(handle(), QFile::encodeName(source).constData()) != 0)
        return true;
    m_error = AV_GetLastError(handle());
    return false;
}

void RingtoneConversion::prepare(const QString &output, int startSec, int lengthSec) {
    AV_SetOutputFormatEx(handle(), KORVEL_FORMAT_M4R);
    AudioAttr attr;
    std::memset(&attr, 0, sizeof attr);
    std::strcpy(attr.CodecName, "mpeg4AAc");
    attr.Channels = Channels;
    attr.SampleRate = SampleRate;
    attr.BitRate = BitRate;
    AV_SetAudioAttr(handle(), attr);
    AV_SetCutTime(handle(), startSec, lengthSec);
    AV_SetOutputPath(handle(), QFile::encodeName(output).constData());
}

bool RingtoneConversion::run() {
    // cancel() may close the job meanwhile; the library keeps it alive for this call until it
    // returns.
    if (AV_Convert(m_job) != 0)
        return true;
    // Asks through m_job because handle() is 0 once cancel() has closed the job.
    const int error = AV_GetLastError(m_job);
    m_error = m_cancelled ? int(KORVEL_ERROR_CANCELLED) : (error != 0 ? error : int(KORVEL_ERROR_WRITE));
    return false;
}

int RingtoneConversion::progress() const {
    return handle() != 0 ? AV_GetProgress(handle()) : 0;
}

void RingtoneConversion::cancel() {
    // Set before close(), so that a run() stopped by the closing already finds it and reports
    // KORVEL_ERROR_CANCELLED.
    m_cancelled = true;
    close();
}

} // namespace quavix
