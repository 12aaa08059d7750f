/*
 * Ties the level box and the loudness readout to the session, and measures the segment on a worker
 * thread. A pick in the box only sets the session's target; the session's signal then updates the
 * box and saves the choice. A settled segment change closes the running job and starts another,
 * whose result is posted back to the window's thread. The session and the members are therefore
 * touched on that thread alone, and the worker uses only its captured copies and the job.
 */
#include "export/level_controls.h"

#include "common/lang_text.h"
#include "common/level_choice.h"
#include "common/quavix_limits.h"
#include "conversion/conversion_job.h"
#include "skin/rdvclchoicebox.h"

#include <QLabel>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace quavix {

namespace {

// The position here is the index in the box, so setTexts() must list its items in this same order.
constexpr LevelChoice Choices[] = {LevelChoice::AsRecorded, LevelChoice::RingReady, LevelChoice::Loud};

QString mainText(const char *key, const char *fallback) {
    return langTextOr(QStringLiteral("Main"), QLatin1String(key), QString::fromUtf8(fallback));
}

} // namespace

LevelControls::LevelControls(const LevelWidgets &widgets, Session &session, QObject *parent)
    : QObject(parent), m_w(widgets), m_session(session) {
    setObjectName(QStringLiteral("level"));
    setTexts();
    connect(m_w.levelChoice, &TRdVclChoiceBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(std::size(Choices)))
            m_session.setTargetLoudness(targetLufs(Choices[index]));
    });
    // The setting follows the session's changes; showing the box at its start writes nothing, so the
    // remembered level is still there for the window to load.
    connect(&m_session, &Session::levelChanged, this, [this] {
        showLevel();
        (void)saveLevelChoice(levelChoiceOf(m_session.targetLoudness()));
    });
    connect(&m_session, &Session::segmentChanged, this, &LevelControls::segmentChanged);
    connect(&m_session, &Session::loudnessMeasured, this, &LevelControls::showLoudness);
    showLevel();
    showLoudness();
}

LevelControls::~LevelControls() {
    if (m_job)
        m_job->close();
    // Superseded workers also capture this, so every one still alive is waited for, not just the
    // latest.
    for (const QPointer<QThread> &worker : m_workers) {
        if (worker)
            worker->wait();
    }
}

void LevelControls::setTexts() {
    m_w.levelCaption->setText(mainText("LevelCaption", "Level:"));
    m_w.levelChoice->setItems({mainText("LevelAsRecorded", "As recorded"),
                               mainText("LevelRingReady", "Ring-ready (−14 LUFS)"),
                               mainText("LevelLoud", "Loud (−10 LUFS)")});
    showLevel();
}

void LevelControls::showLevel() {
    const LevelChoice choice = levelChoiceOf(m_session.targetLoudness());
    for (int i = 0; i < int(std::size(Choices)); ++i) {
        if (Choices[i] == choice)
            m_w.levelChoice->setCurrentIndex(i);
    }
}

void LevelControls::segmentChanged(Session::Change why) {
    // The old source's value is cleared first, as measure() may return without starting a new one.
    if (why == Session::Change::NewSource)
        m_session.setMeasuredLoudness(std::nullopt);
    if (Session::isDragging(why))
        return;
    measure();
}

void LevelControls::measure() {
    if (m_job)
        m_job->close();
    m_job.reset();
    const Session::Source &source = m_session.source();
    const Segment &segment = m_session.segment();
    if (!source.loaded() || segment.endSample <= segment.startSample) {
        m_measuring = false;
        showLoudness();
        return;
    }
    // The number tells results apart: if measure 5 starts while 4 runs, the result of 4 finds 5
    // here and leaves m_measuring and m_job, now those of 5, alone.
    const unsigned generation = ++m_generation;
    m_measuring = true;
    showLoudness();
    // Shared with the worker, so resetting m_job never destroys a job its thread still uses.
    auto job = std::make_shared<ConversionJob>();
    m_job = job;
    const QString path = source.path;
    const std::int64_t first = segment.startSample;
    const std::int64_t end =
        std::min(segment.endSample, first + std::int64_t{MaxRingtoneSec} * Segment::Rate);
    const std::int64_t fadeIn = segment.fadeInSamples;
    const std::int64_t fadeOut = segment.fadeOutSamples;
    // The destructor waits for the worker, so the window's side is there whenever the worker posts.
    QThread *worker = QThread::create([this, job, path, first, end, fadeIn, fadeOut, generation] {
        // Stays empty when the source cannot be opened, nothing is measured or the job was closed;
        // it is posted even so, to end the measuring state.
        std::optional<double> lufs;
        if (job->setInput(path)) {
            job->prepareRingtoneSamples(QString(), first, end);
            job->setFades(fadeIn, fadeOut);
            if (const auto loudness = job->measureLoudness(); loudness && !job->closed())
                lufs = loudness->lufs;
        }
        // The window hears of the result on its own thread; a superseded measure is dropped there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, lufs] {
                if (generation != m_generation)
                    return;
                // State is settled before measureFinished, so its receivers see isMeasuring()
                // false.
                m_measuring = false;
                m_job.reset();
                m_session.setMeasuredLoudness(lufs);
                showLoudness();
                Q_EMIT measureFinished();
            },
            Qt::QueuedConnection);
    });
    worker->setObjectName(QStringLiteral("loudness measure"));
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Finished threads delete themselves, which nulls their pointers; dropping those keeps the
    // list short.
    std::erase_if(m_workers, [](const QPointer<QThread> &w) { return w.isNull(); });
    m_workers.emplace_back(worker);
    worker->start();
}

QString LevelControls::loudnessText(double lufs) {
    if (!std::isfinite(lufs))
        return QStringLiteral("−∞ LUFS");
    // Rounded before the sign is chosen: −20.6 gives "−21 LUFS", while −0.3 gives "0 LUFS" without
    // a minus.
    const long rounded = std::lround(lufs);
    const QString number = rounded < 0 ? QStringLiteral("−%1").arg(-rounded) : QString::number(rounded);
    return number + QStringLiteral(" LUFS");
}

void LevelControls::showLoudness() {
    QString text;
    if (m_measuring)
        text = QStringLiteral("–");
    else if (m_session.source().loaded() && m_session.measuredLoudness())
        text = loudnessText(*m_session.measuredLoudness());
    m_w.lbl_loudness->setText(text);
}

} // namespace quavix
