// The export job: checks the output path, converts the segment into a ringtone on a worker thread
// with its progress shown on an overlay, puts the ringtone at the output path and reports the
// result.
#pragma once

#include "session/session.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QTimer;
class QWidget;

class TRdVclEdit;
class TRdVclImageButton;

namespace quavix {

class PreviewPort;
class ConversionJob;

// The widgets the export acts on.
struct ExportWidgets {
    QWidget *window = nullptr; // owner of the export's message boxes
    TRdVclImageButton *Btn_start = nullptr;
    TRdVclImageButton *Btn_Finish = nullptr;
    // Off from the start of an export until its result is dismissed: Save as, Add File, Play, the
    // four step buttons, the time boxes and the fade grips.
    QList<QWidget *> lockList;
    // The export overlay over the waveform.
    QWidget *Cutimage = nullptr;
    QWidget *Cut_lbltitle1 = nullptr;
    QWidget *Cut_lbltitle2 = nullptr;
    QWidget *cut_lbltitle3 = nullptr;
    QLabel *Cut_lblInpath = nullptr;
    QLabel *Cut_lbloutpath = nullptr;
    QWidget *Cut_processbar1 = nullptr;         // the progress track
    QWidget *Cut_processbar2 = nullptr;         // the fill; its width shows progress()
    TRdVclImageButton *Btn_CutCancel = nullptr; // stops the export
    QWidget *Label1 = nullptr;
    QWidget *Label2 = nullptr;
    // The result panel.
    QWidget *Finish_main = nullptr;
    QWidget *success_icon = nullptr;
    QWidget *lbl_success_information = nullptr;
    QWidget *fail_icon = nullptr;
    QWidget *lbl_fail_information = nullptr;
    QLabel *lbl_Fail_reason = nullptr;
};

class ExportJob : public QObject {
    Q_OBJECT
  public:
    // How long the full progress bar stays on screen after the work is done.
    static constexpr int FullBarPauseMs = 200;

    // The source, the segment and the output path are the session's, read when an export starts;
    // a ringtone put under another name than asked is written back to the session's output path.
    ExportJob(const ExportWidgets &widgets, Session &session, PreviewPort &preview,
              QObject *parent = nullptr);
    ~ExportJob() override;

    // The folder of the export's intermediate file, ending in "/"; empty when there is no private
    // temporary folder.
    void setTempDir(const QString &dir) { m_tempDir = dir; }
    [[nodiscard]] const QString &TempDir() const { return m_tempDir; }
    // Removes what an export that was interrupted (the program killed, the machine stopped) left
    // in the temporary folder. Called once at start-up.
    void removeStaleFiles();

    // The conversion library's handle of the running export; 0 when none runs.
    [[nodiscard]] int ExportHandle() const;
    [[nodiscard]] QTimer *cutTimer() const { return m_cutTimer; }
    // Idle, converting, or showing the result of the last export until OK.
    enum class State { Idle, Converting, ShowingResult };
    Q_ENUM(State)
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isRunning() const { return m_state == State::Converting; }
    // How much of the running export is done, 0 .. 100: it follows the conversion at each tick of
    // Cut_Timer, is 100 once the work is over and back at 0 when the progress panel hides.
    [[nodiscard]] int progress() const { return m_progress; }

    // Make Ringtone: checks the output path, then runs StartM4R.
    void Btn_startClick();
    // Runs one export from the current state: the conversion on a worker thread with the overlay,
    // the move to the output path, and the result panel.
    void StartM4R();
    // Tick of Cut_Timer: progress() follows the conversion's progress.
    void Cut_TimerTimer();
    // OK on the result panel: back to the waveform, the controls enabled again.
    void Btn_FinishClick();

    // Cancel on the progress panel (or Escape): the running conversion stops, nothing is put at the
    // output path, and the result panel says that the ringtone was not made. A ringtone already
    // complete and in place when the stop comes stays, and is reported as made.
    void cancel();

    // The window is closing: a running conversion is cancelled, and the export ends without
    // putting anything at the output path or showing a result.
    void stopForClose();

  Q_SIGNALS:
    // The output path cannot be used as it is: the user is asked for another (the save dialog).
    void outputChoiceNeeded();
    void stateChanged(quavix::ExportJob::State state);
    void progressChanged(int percent);

  private:
    void setState(State state);
    // Sets progress(), shown as the fill's share of the progress track.
    void setProgress(int percent);
    // False, after a message, when the output's folder cannot be had: it is missing and so is the
    // folder it would be made in (an unplugged drive). A missing folder whose parent is there is made.
    [[nodiscard]] bool outputFolderReady(const QString &output);
    void showOverlay(bool on);
    void showResult(bool success, const QString &reason);
    // Waits ms milliseconds while the window keeps handling its events.
    static void pauseResponsive(int ms);

    ExportWidgets m_w;
    Session &m_session;
    PreviewPort &m_preview;
    QString m_tempDir;
    QTimer *m_cutTimer = nullptr;
    std::unique_ptr<ConversionJob> m_conversion;
    // Whether the ringtone may replace the file at the output path (the user said so).
    bool m_replaceExisting = false;
    State m_state = State::Idle;
    int m_progress = 0;
    bool m_closing = false;
    // The user stopped the running export.
    bool m_stopped = false;
};

} // namespace quavix
