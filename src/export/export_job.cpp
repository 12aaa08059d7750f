#include "export/export_job.h"

#include "common/lang_text.h"
#include "common/quavix_limits.h"
#include "common/trimmed_text.h"
#include "common/worker_wait.h"
#include "conversion/conversion_job.h"
#include "export/export_failure.h"
#include "export/intermediate_file.h"
#include "export/output_folder_gone.h"
#include "export/output_naming.h"
#include "export/ringtone_publisher.h"
#include "export/same_file.h"
#include "session/preview_port.h"
#include "skin/control_hold.h"
#include "skin/rdvclimagebutton.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace quavix {

namespace {

QString info(const QString &key) {
    return langText(QStringLiteral("information"), key);
}
QString info(const char *key) {
    return info(QLatin1String(key));
}

QString folderOf(const QString &path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

// True when something other than a folder (a file, or a link even if it leads nowhere) holds path.
bool occupiedByFile(const QString &path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// True when a file in folder can be replaced: the folder can be written to and is not on a
// read-only file system.
bool canReplaceIn(const QString &folder) {
    return access(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                  W_OK | X_OK) == 0;
}

} // namespace

ExportJob::ExportJob(const ExportWidgets &widgets, Session &session, PreviewPort &preview, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session), m_preview(preview) {
    setObjectName(QStringLiteral("exportJob"));
    m_cutTimer = new QTimer(this);
    m_cutTimer->setObjectName(QStringLiteral("Cut_Timer"));
    m_cutTimer->setInterval(1000);
}

ExportJob::~ExportJob() = default;

void ExportJob::removeStaleFiles() {
    removeIntermediateFiles(m_tempDir);
}

int ExportJob::ExportHandle() const {
    return m_conversion ? m_conversion->handle() : 0;
}

void ExportJob::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void ExportJob::setProgress(int percent) {
    m_w.Cut_processbar2->resize(m_w.Cut_processbar1->width() * percent / 100, m_w.Cut_processbar2->height());
    if (percent == m_progress)
        return;
    m_progress = percent;
    Q_EMIT progressChanged(percent);
}

bool ExportJob::outputFolderReady(const QString &output) {
    const QString folder = folderOf(output);
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    // The folder is made where the folder it belongs in is there; a folder on a drive that is gone
    // is not made afresh on the disk beneath it.
    // Something there (even a file, which the export then reports as its failure) is not a gone drive.
    const QString parent = folderOf(folder.left(folder.size() - 1));
    if (parent.size() > 1 && !QFileInfo::exists(parent.left(parent.size() - 1))) {
        dialogs::message(m_w.window, QMessageBox::Warning, info("strInfo"),
                         u'"' + folder + u'"' + outputFolderGoneText());
        return false;
    }
    // A folder that cannot be created is reported when the ringtone is put there.
    QDir().mkpath(folder);
    return true;
}

void ExportJob::Btn_startClick() {
    if (m_state == State::Converting)
        return;
    const QString output = m_session.outputPath();
    const QString source = m_session.source().path;

    // The source is never written over, whatever text names it: a link, another spelling of
    // its folder, a hard link.
    if (trimmedText(output) == trimmedText(source) || sameFile(output, source)) {
        dialogs::message(m_w.window, QMessageBox::Warning, info("strError"), info("strSourceDestError"));
        Q_EMIT outputChoiceNeeded();
        return;
    }

    // An existing file is only replaced once the new ringtone is complete, in one step; until
    // then it stays as it is, and a failed export leaves it so.
    m_replaceExisting = false;
    if (occupiedByFile(output)) {
        const auto answer =
            dialogs::message(m_w.window, QMessageBox::Warning, info("strInfo"), info("strDestFileExists"),
                             QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            Q_EMIT outputChoiceNeeded();
            return;
        }
        if (!canReplaceIn(folderOf(output))) {
            dialogs::message(m_w.window, QMessageBox::Warning, info("strError"), info("strDeleteError"));
            Q_EMIT outputChoiceNeeded();
            return;
        }
        m_replaceExisting = true;
    }

    if (!outputFolderReady(output)) {
        Q_EMIT outputChoiceNeeded();
        return;
    }
    ControlHold::setControlEnabled(m_w.Btn_start, false);
    if (m_preview.isActive())
        m_preview.stop();

    StartM4R();

    ControlHold::setControlEnabled(m_w.Btn_start, true);
}

void ExportJob::StartM4R() {
    const QString source = m_session.source().path;
    const QString output = m_session.outputPath();

    m_conversion = std::make_unique<ConversionJob>();
    // The library probes the source; a slow disk or network share never freezes the window.
    ConversionJob *probing = m_conversion.get();
    const bool usable =
        runOnWorker([probing, &source] { return probing->setInput(source) ? 1 : 0; }, UserInput::Waits) != 0;
    if (m_closing) {
        // The window was closed while the source was probed.
        m_conversion.reset();
        return;
    }
    if (!usable) {
        dialogs::message(m_w.window, QMessageBox::Information, info("strError"), info("strSourceError"));
        m_conversion.reset();
        return;
    }

    m_stopped = false;
    setState(State::Converting);
    m_cutTimer->start();
    for (QWidget *control : m_w.lockList)
        ControlHold::setControlEnabled(control, false);
    m_w.Cut_lblInpath->setText(source);
    m_w.Cut_lbloutpath->setText(output);
    showOverlay(true);
    QCoreApplication::processEvents();

    // The cut: never longer than the target allows; a cut that reaches past the end of the source
    // ends where the source does.
    const Segment &segment = m_session.segment();
    const std::int64_t firstSample = segment.startSample;
    const std::int64_t endSample = std::min(segment.endSample, firstSample + m_session.maxSegmentSamples());
    const QString intermediate = intermediatePath(m_tempDir);
    const QString fallback =
        withTargetExtension(fallbackRingtonePath(output, TimeStampText()), m_session.target());
    const bool replace = m_replaceExisting;

    bool converted = false;
    ConversionJob::Failure conversionError = ConversionJob::Failure::None;
    // Nothing is published until the worker has put the ringtone in place.
    PublishResult published{PublishFailure::Other, QString(), 0};
    QString reason;
    if (intermediate.isEmpty()) {
        reason = info("strFailNoTempFolder");
    } else if (endSample <= firstSample) {
        reason = info("strFailEmpty");
    } else {
        removeIntermediateFiles(m_tempDir);
        // An Android ringtone is titled by the name the user gave it.
        m_conversion->prepareTargetSamples(m_session.target(), intermediate, firstSample, endSample,
                                           QFileInfo(output).completeBaseName());
        m_conversion->setFades(segment.fadeInSamples, segment.fadeOutSamples);
        m_conversion->setTargetLoudness(m_session.targetLoudness());
        ConversionJob *conversion = m_conversion.get();
        // The conversion and the move both run on the worker, so that the window never waits for
        // the disk; the move is skipped when the window closed meanwhile.
        runOnWorker([&, conversion] {
            converted = conversion->run();
            conversionError = conversion->error();
            if (converted && !conversion->closed())
                published = publishRingtone(intermediate, output, replace, fallback);
            return 0;
        });
        if (!converted)
            reason = info(conversionFailureKey(conversionError));
        else if (!published.ok())
            reason = info(publishFailureKey(published.failure));
    }
    const bool success = converted && published.ok();
    if (!success && m_stopped)
        reason = info("strFailStopped");
    // Whatever happened, nothing of the intermediate file stays behind.
    removeIntermediateFiles(m_tempDir);

    m_cutTimer->stop();
    setProgress(100);
    m_conversion.reset();

    if (m_closing) {
        setState(State::Idle);
        return;
    }
    QCoreApplication::processEvents();
    pauseResponsive(FullBarPauseMs);
    showOverlay(false);
    QCoreApplication::processEvents();
    QApplication::beep();
    if (success && published.path != output)
        m_session.setOutputPath(published.path);
    showResult(success, reason);
    setState(State::ShowingResult);
}

void ExportJob::Cut_TimerTimer() {
    if (m_progress == 100 || !m_conversion)
        return;
    // The library reports the progress of the cut itself, so the progress tells the truth for any
    // segment.
    setProgress(std::clamp(m_conversion->progress(), 0, 100));
}

void ExportJob::Btn_FinishClick() {
    for (QWidget *w : {m_w.Finish_main, m_w.success_icon, m_w.lbl_success_information, m_w.fail_icon,
                       m_w.lbl_fail_information, static_cast<QWidget *>(m_w.lbl_Fail_reason),
                       static_cast<QWidget *>(m_w.Btn_Finish)})
        w->hide();
    for (QWidget *control : m_w.lockList)
        ControlHold::setControlEnabled(control, true);
    setState(State::Idle);
    QCoreApplication::processEvents();
}

void ExportJob::cancel() {
    if (m_state != State::Converting || m_stopped)
        return;
    m_stopped = true;
    ControlHold::setControlEnabled(m_w.Btn_CutCancel, false);
    if (m_conversion)
        m_conversion->close();
}

void ExportJob::stopForClose() {
    m_closing = true;
    if (m_conversion)
        m_conversion->close();
}

void ExportJob::showOverlay(bool on) {
    if (on) {
        // A result still shown from an earlier export gives way to this one.
        for (QWidget *w : {m_w.Finish_main, m_w.success_icon, m_w.lbl_success_information, m_w.fail_icon,
                           m_w.lbl_fail_information, static_cast<QWidget *>(m_w.lbl_Fail_reason),
                           static_cast<QWidget *>(m_w.Btn_Finish)})
            w->hide();
    }
    // Cancel is there before the bar shows, so that the panel's focus goes to it, and still there
    // as the bar hides, so that the focus goes back to where it was before the panel.
    ControlHold::setControlEnabled(m_w.Btn_CutCancel, on);
    (on ? static_cast<QWidget *>(m_w.Btn_CutCancel) : m_w.Cut_processbar1)->setVisible(on);
    for (QWidget *w : {m_w.Cutimage, m_w.Cut_lbltitle1, m_w.Cut_lbltitle2, m_w.cut_lbltitle3,
                       static_cast<QWidget *>(m_w.Cut_lblInpath), static_cast<QWidget *>(m_w.Cut_lbloutpath),
                       static_cast<QWidget *>(m_w.Btn_CutCancel), m_w.Cut_processbar1, m_w.Cut_processbar2,
                       m_w.Label1, m_w.Label2})
        w->setVisible(on);
    setProgress(0);
}

void ExportJob::showResult(bool success, const QString &reason) {
    m_w.Finish_main->show();
    m_w.success_icon->setVisible(success);
    m_w.lbl_success_information->setVisible(success);
    m_w.fail_icon->setVisible(!success);
    m_w.lbl_fail_information->setVisible(!success);
    m_w.lbl_Fail_reason->setText(success ? QString() : reason);
    m_w.lbl_Fail_reason->setVisible(!success);
    m_w.Btn_Finish->show();
}

void ExportJob::pauseResponsive(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace quavix
