#include "suggestion/suggestions.h"

#include "common/lang_text.h"
#include "hook_finder.h"

#include <QFile>
#include <QThread>

#include <algorithm>

namespace quavix {

using Change = Session::Change;

struct Suggestions::Job {
    std::atomic<bool> cancel{false};
    hooks::SongAnalysis result;
    QThread *thread = nullptr;
};

Suggestions::Suggestions(Session &session, QObject *parent) : QObject(parent), m_session(session) {
    setObjectName(QStringLiteral("suggestions"));
    m_analyse = [](const std::string &path, const std::atomic<bool> *cancel) {
        return hooks::analyseSong(path, cancel);
    };
    m_rank = [](const hooks::SongAnalysis &song, std::int64_t lengthSamples) {
        return hooks::suggest(song, lengthSamples, Segment::Rate, MaxParts);
    };
    connect(&m_session, &Session::sourceChanged, this, &Suggestions::sourceChanged);
    connect(&m_session, &Session::segmentChanged, this, &Suggestions::segmentChanged);
}

Suggestions::~Suggestions() {
    cancelRunning();
    for (const std::shared_ptr<Job> &job : m_running) {
        job->thread->disconnect(this);
        job->thread->wait();
        delete job->thread;
    }
}

bool Suggestions::canChoose() const {
    return !m_parts.isEmpty() && m_session.source().loaded() && !(m_otherWork && m_otherWork());
}

void Suggestions::cancelRunning() {
    for (const std::shared_ptr<Job> &job : m_running)
        job->cancel = true;
    m_job.reset();
}

void Suggestions::stop() {
    cancelRunning();
    if (m_state == State::Analysing) {
        m_state = State::Failed;
        Q_EMIT changed();
    }
}

void Suggestions::sourceChanged() {
    // The parts of the source before are gone; its analysis, if it still runs, is of no use.
    cancelRunning();
    m_song.reset();
    m_parts.clear();
    m_current = -1;
    m_touched = false;
    m_pickPending = false;
    m_rankedLength = 0;
    m_state = m_session.source().loaded() ? State::Analysing : State::NoSource;
    Q_EMIT changed();
    if (m_state == State::Analysing)
        startAnalysis(m_session.source().path);
}

void Suggestions::startAnalysis(const QString &path) {
    auto job = std::make_shared<Job>();
    m_job = job;
    m_running.push_back(job);
    const std::string file = QFile::encodeName(path).toStdString();
    job->thread = QThread::create(
        [job = job.get(), analyse = m_analyse, file] { job->result = analyse(file, &job->cancel); });
    job->thread->setObjectName(QStringLiteral("song analysis"));
    connect(job->thread, &QThread::finished, this, [this, job] { jobEnded(job); });
    // Below the window's thread, so that painting and the preview keep their pace on a busy machine.
    job->thread->start(QThread::LowPriority);
}

void Suggestions::jobEnded(const std::shared_ptr<Job> &job) {
    std::erase(m_running, job);
    job->thread->deleteLater();
    if (job != m_job)
        return; // cancelled: a newer source or the window closing replaced it
    m_job.reset();
    if (job->cancel || job->result.cancelled)
        return;
    analysed(std::make_shared<const hooks::SongAnalysis>(std::move(job->result)));
}

void Suggestions::analysed(std::shared_ptr<const hooks::SongAnalysis> song) {
    m_song = std::move(song);
    m_state = m_song->ok ? State::Ready : State::Failed;
    rank();
    // The first part, for a user who asked for it and has not moved the selection meanwhile.
    m_pickPending = m_session.pickFirstSuggestion() && !m_touched && !m_parts.isEmpty();
    takePendingPart();
}

void Suggestions::takePendingPart() {
    if (m_pickPending && canChoose()) {
        m_pickPending = false;
        (void)choose(0);
    }
}

void Suggestions::otherWorkEnded() {
    takePendingPart();
}

void Suggestions::selectionAccepted() {
    m_pickPending = false;
}

void Suggestions::rank() {
    m_parts.clear();
    m_current = -1;
    m_rankedLength = m_session.segment().lengthSamples();
    if (m_song && m_song->ok && m_rank) {
        const std::int64_t total = m_session.source().totalSamples;
        for (const hooks::Suggestion &found : m_rank(*m_song, m_rankedLength)) {
            // A part that would not fit the source as the session holds it is not proposed.
            if (found.startSample < 0 || found.startSample + m_rankedLength > total)
                continue;
            m_parts.append({found.startSample, found.startSample + m_rankedLength});
            if (m_parts.size() == MaxParts)
                break;
        }
    }
    Q_EMIT changed();
}

void Suggestions::segmentChanged(Change why) {
    // A new source's default segment comes with sourceChanged; a fade or a chosen part leaves the
    // selection as the user had it.
    if (why == Change::NewSource || why == Change::Fades || why == Change::Suggestion)
        return;
    m_touched = true;
    m_pickPending = false;
    // A length is ranked once the user has settled on it, not on every step of a drag.
    if (Session::isDragging(why) || m_state != State::Ready)
        return;
    if (m_session.segment().lengthSamples() != m_rankedLength)
        rank();
}

bool Suggestions::next() {
    if (!canChoose())
        return false;
    return choose((m_current + 1) % int(m_parts.size()));
}

bool Suggestions::choose(int index) {
    if (!canChoose() || index < 0 || index >= m_parts.size())
        return false;
    const SuggestedPart &part = m_parts[index];
    m_current = index;
    // The segment keeps its length; the parts were ranked for it.
    (void)m_session.setSegmentSamples(
        part.startSample, part.startSample + m_session.segment().lengthSamples(), Change::Suggestion);
    Q_EMIT changed();
    Q_EMIT chosen(index);
    return true;
}

QString Suggestions::spokenTime(qint64 milliseconds) {
    milliseconds = std::max<qint64>(milliseconds, 0);
    const qint64 seconds = milliseconds / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    QString text = h > 0 ? QStringLiteral("%1:%2:%3")
                               .arg(h)
                               .arg(m, 2, 10, QLatin1Char('0'))
                               .arg(s, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    if (milliseconds % 1000 != 0)
        text += u'.' + QString::number(milliseconds % 1000 / 100);
    return text;
}

QString Suggestions::describe(int index) const {
    if (index < 0 || index >= m_parts.size())
        return {};
    // The part chosen as the session holds it (an end in the source's last part of a second is its
    // true end).
    const SuggestedPart part =
        index == m_current ? SuggestedPart{m_session.segment().startSample, m_session.segment().endSample}
                           : m_parts[index];
    const auto ms = [](std::int64_t sample) { return qint64(sample * 1000 / Segment::Rate); };
    QString format = langText(QStringLiteral("Main"), QStringLiteral("SuggestionChosen"));
    if (!format.contains(QLatin1String("%4")))
        format = QStringLiteral("Suggestion %1 of %2, %3 to %4");
    return format.arg(index + 1)
        .arg(m_parts.size())
        .arg(spokenTime(ms(part.startSample)), spokenTime(ms(part.endSample)));
}

} // namespace quavix
