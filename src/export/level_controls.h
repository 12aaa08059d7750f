// The ringtone's level: the choice under the output box, and the measured loudness of the segment
// beside its length. The choice writes to the session alone; the box, the remembered setting and the
// readout follow the session. The segment is measured on a worker once it settles (a release, a step,
// a typed time, a fade, a new source; not while a handle is dragged), a new measure superseding the
// one still running.
#pragma once

#include "session/session.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QThread;
class TRdVclChoiceBox;

namespace quavix {

class ConversionJob;

struct LevelWidgets {
    TRdVclChoiceBox *levelChoice = nullptr;
    QLabel *levelCaption = nullptr;
    QLabel *lbl_loudness = nullptr;
};

class LevelControls : public QObject {
    Q_OBJECT
  public:
    LevelControls(const LevelWidgets &widgets, Session &session, QObject *parent = nullptr);
    // Stops the measure that runs and waits for its worker.
    ~LevelControls() override;

    // The choice's caption and items from the language file.
    void setTexts();
    // True while a measure runs on a worker.
    [[nodiscard]] bool isMeasuring() const { return m_measuring; }
    // The readout of a loudness: "−21 LUFS", "−∞ LUFS" for silence.
    [[nodiscard]] static QString loudnessText(double lufs);

  Q_SIGNALS:
    // A measure ended (and its value, if any, is in the session).
    void measureFinished();

  private:
    void showLevel();
    void segmentChanged(Session::Change why);
    void measure();
    void showLoudness();

    LevelWidgets m_w;
    Session &m_session;
    bool m_measuring = false;
    unsigned m_generation = 0;
    // The job of the measure that runs now; an older one is closed (cancelled) when a new one starts.
    std::shared_ptr<ConversionJob> m_job;
    std::vector<QPointer<QThread>> m_workers;
};

} // namespace quavix
