// One ringtone conversion through the conversion library: a cut of the source encoded as AAC-LC,
// 2 channels, 48000 Hz, 128000 bit/s, into an MPEG-4 file.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

namespace quavix {

class RingtoneConversion {
  public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int BitRate = 128000;

    // Opens a job of the library.
    RingtoneConversion();
    // Closes the job; a conversion still running stops and removes what it wrote.
    ~RingtoneConversion();
    RingtoneConversion(const RingtoneConversion &) = delete;
    RingtoneConversion &operator=(const RingtoneConversion &) = delete;

    // The library's handle of the job; 0 once closed.
    [[nodiscard]] int32_t handle() const { return m_closed ? 0 : m_job; }

    // Hands the source to the library, which probes it. False when it cannot be used.
    [[nodiscard]] bool setSource(const QString &source);

    // Sets the ringtone format and the cut from startSec for lengthSec seconds, written to output.
    // A cut that reaches past the end of the source ends where the source does.
    void prepare(const QString &output, int startSec, int lengthSec);

    // Runs the whole conversion; blocks until it is done. Meant for a worker thread while the
    // user-interface thread reads progress() and may cancel(). True on success: the output is
    // complete. On failure nothing is left at the output and error() tells why.
    bool run();

    // Progress of the running conversion, 0 to 100, for the cut itself.
    [[nodiscard]] int progress() const;

    // The library's error code of the failed step (KORVEL_ERROR_*), 0 when none failed.
    [[nodiscard]] int error() const { return m_error.load(); }

    // Closes the job at once, from the user-interface thread: a running conversion stops at its
    // next frame and removes its output, and run() then returns false.
    void cancel();
    [[nodiscard]] bool cancelled() const { return m_cancelled.load(); }

  private:
    void close();

    const int32_t m_job;
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_error{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace quavix
