#include "frame_prefetch.h"

#include "KorvelAVTool.h"
#include "audio_reader.h"

namespace quavix::korvel {

namespace {

// Frames are handed over in batches so that the two threads meet a few thousand times in an hour of
// audio, not once per frame; two batches ahead keep both busy while the decoded samples are still in
// the CPU's cache when they are converted (a batch of AAC frames is about 128 KiB).
constexpr size_t BatchFrames = 16;
constexpr size_t BatchesAhead = 2;

} // namespace

FramePrefetch::FramePrefetch(AudioReader &reader) : m_reader(reader) {
    m_thread = std::thread([this] { decodeAhead(); });
}

FramePrefetch::~FramePrefetch() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FramePrefetch::decodeAhead() {
    try {
        decodeBatches();
    } catch (...) {
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_changed.notify_all();
    }
}

// Frames are given back to the thread that decoded them, and their buffers are released there: freed
// on the other thread, every buffer reference would move between the two threads' allocator caches and
// the allocator's locks would cost more than a tenth of the decode.
FramePrefetch::Batch FramePrefetch::reuseOrMakeBatch() {
    Batch batch;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spent.empty()) {
            batch = std::move(m_spent.back());
            m_spent.pop_back();
        }
    }
    for (Item &item : batch) {
        if (item.frame)
            av_frame_unref(item.frame.get());
    }
    batch.resize(BatchFrames);
    return batch;
}

void FramePrefetch::decodeBatches() {
    for (bool last = false; !last;) {
        Batch batch = reuseOrMakeBatch();
        size_t used = 0;
        while (used < batch.size() && !last) {
            if (m_stop.load(std::memory_order_relaxed))
                return;
            Item &item = batch[used++];
            if (!item.frame)
                item.frame = libav::makeFrame();
            item.result =
                item.frame ? m_reader.next(item.frame.get(), &item.position) : KORVEL_ERROR_NO_MEMORY;
            item.fraction = m_reader.bytesFraction();
            last = item.result != 0;
        }
        batch.resize(used);

        std::unique_lock lock(m_mutex);
        m_producerWaits = true;
        m_changed.wait(lock, [this] { return m_stop || m_ready.size() < BatchesAhead; });
        m_producerWaits = false;
        if (m_stop)
            return;
        m_ready.push_back(std::move(batch));
        if (m_consumerWaits) {
            lock.unlock();
            m_changed.notify_all();
        }
    }
}

int FramePrefetch::next(AVFrame **frame, int64_t *position, double *bytesFraction) {
    if (m_ended)
        return AVERROR_EOF;
    if (m_taken == m_current.size()) {
        std::unique_lock lock(m_mutex);
        if (!m_current.empty())
            m_spent.push_back(std::move(m_current));
        m_consumerWaits = true;
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_failed; });
        m_consumerWaits = false;
        if (m_ready.empty()) {
            m_ended = true;
            return KORVEL_ERROR_NO_MEMORY;
        }
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_taken = 0;
        if (m_producerWaits) {
            lock.unlock();
            m_changed.notify_all();
        }
    }
    Item &item = m_current[m_taken++];
    *position = item.position;
    *bytesFraction = item.fraction;
    if (item.result != 0) {
        m_ended = true;
        return item.result;
    }
    *frame = item.frame.get();
    return 0;
}

} // namespace quavix::korvel
