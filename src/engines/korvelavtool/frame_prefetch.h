// Decodes ahead of the conversion on a thread of its own: while the caller's thread resamples, encodes
// and writes one batch of frames, the next batch is being decoded, so the two halves of the work share
// two cores instead of taking turns on one. The frames and their order are exactly the reader's.
#pragma once

#include "libav_ptr.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quavix::korvel {

class AudioReader;

class FramePrefetch {
  public:
    // Starts decoding from wherever `reader` stands; nothing else may use the reader until this is gone.
    explicit FramePrefetch(AudioReader &reader);
    // Stops the decoding thread (it finishes the frame it is on) and waits for it.
    ~FramePrefetch();
    FramePrefetch(const FramePrefetch &) = delete;
    FramePrefetch &operator=(const FramePrefetch &) = delete;

    // The reader's next frame, as AudioReader::next gives it, and how much of the file had been read
    // when it was decoded (AudioReader::bytesFraction). On 0 `*frame` is the frame, which the caller may
    // change; it stays valid until the next call.
    int next(AVFrame **frame, int64_t *position, double *bytesFraction);

  private:
    struct Item {
        libav::FramePtr frame;
        int64_t position = 0;
        double fraction = -1;
        int result = 0;
    };
    using Batch = std::vector<Item>;

    void decodeAhead();
    void decodeBatches();
    Batch reuseOrMakeBatch();

    AudioReader &m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;  // decoded, not yet taken
    std::vector<Batch> m_spent; // taken and done with: their frames go back to the decoding thread
    std::atomic<bool> m_stop{false};
    bool m_failed = false; // the decoding thread ran out of memory
    bool m_consumerWaits = false;
    bool m_producerWaits = false;

    Batch m_current; // the batch the caller is taking frames from
    size_t m_taken = 0;
    bool m_ended = false; // the last item (end or failure) has been handed out

    std::thread m_thread;
};

} // namespace quavix::korvel
