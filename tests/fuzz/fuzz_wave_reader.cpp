// The streaming WAV reader feeding the peak generator, on any file: a file the reader accepts gives
// every frame its header promises, and peaks equal to ones worked out sample by sample. Between the
// two, each chunk is handed on in pieces of varying sizes, so that bins split across pushes are
// exercised too. A violation aborts.
//
// Input: the WAV file's bytes, served from a memory file.
#include "source/wave_file_reader.h"
#include "source/wave_peak_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// Prints the failed condition with its place and aborts, which the fuzzer reports as a crash.
// Unlike assert, it stays active when NDEBUG is defined.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace {

// One descriptor serves the whole run: LLVMFuzzerInitialize opens it, and each input overwrites
// what the one before left.
int memoryFile = -1;

// Stands between reader and generator. It keeps its own copy of the samples for checkPeaks and
// aborts if init, process and done come out of order.
class SplittingRecorder final : public AudioProcessor {
  public:
    // The seed picks the first piece length, so inputs of different sizes split differently: a
    // 44-byte input starts at 44 % 8 = 4, a piece of 7 frames.
    SplittingRecorder(WavePeakGenerator &generator, std::size_t seed)
        : m_generator(generator), m_piece(seed) {}

    bool init(const AudioFormat &format, std::uint64_t expectedFrames) override {
        FUZZ_CHECK(!m_initialised);
        m_initialised = true;
        m_format = format;
        return m_generator.init(format, expectedFrames);
    }

    bool process(const std::int16_t *samples, std::size_t frameCount) override {
        FUZZ_CHECK(m_initialised && !m_done && frameCount > 0);
        const std::size_t channels = static_cast<std::size_t>(m_format.channels);
        // Samples are interleaved, so a chunk holds frameCount * channels values. They are copied
        // before the loop below moves the pointer.
        m_samples.insert(m_samples.end(), samples, samples + frameCount * channels);
        static constexpr std::array<std::size_t, 8> Pieces{1, 31, 32, 33, 7, 64, 255, 1000};
        while (frameCount > 0) {
            // The index runs on across chunks. Starting at 0, a chunk of 40 frames goes out as 1,
            // 31 and the remaining 8, and the next chunk begins with 33.
            const std::size_t piece = std::min(frameCount, Pieces[m_piece++ % Pieces.size()]);
            if (!m_generator.process(samples, piece))
                return false;
            samples += piece * channels;
            frameCount -= piece;
        }
        return true;
    }

    void done() override {
        FUZZ_CHECK(m_initialised && !m_done);
        m_done = true;
        m_generator.done();
    }

    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] const std::vector<std::int16_t> &samples() const { return m_samples; }

  private:
    WavePeakGenerator &m_generator;
    std::size_t m_piece;
    bool m_initialised = false;
    bool m_done = false;
    AudioFormat m_format;
    std::vector<std::int16_t> m_samples;
};

// The peaks of the recorded samples, one sample at a time.
void checkPeaks(const WavePeaks &peaks, const std::vector<std::int16_t> &samples, int channels) {
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const std::size_t framesPerBin = static_cast<std::size_t>(peaks.framesPerBin());
    FUZZ_CHECK(framesPerBin > 0);
    FUZZ_CHECK(peaks.frameCount() == frames);
    // Rounded up, so a partly filled last bin counts: 65 frames at 32 per bin give (65 + 31) / 32
    // = 3 bins, and no frames give none.
    FUZZ_CHECK(peaks.binCount() == (frames + framesPerBin - 1) / framesPerBin);
    for (std::size_t bin = 0; bin < peaks.binCount(); ++bin) {
        for (int c = 0; c < channels; ++c) {
            // An inverted range, so the first sample replaces both ends. The bin count checked
            // above leaves no bin without a frame.
            WavePeaks::Range expected{32767, -32768};
            for (std::size_t f = bin * framesPerBin; f < std::min(frames, (bin + 1) * framesPerBin); ++f) {
                const std::int16_t s = samples[f * channels + c];
                expected.min = std::min(expected.min, s);
                expected.max = std::max(expected.max, s);
            }
            FUZZ_CHECK(peaks.bin(c, bin) == expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    memoryFile = memfd_create("fuzz-wave", MFD_CLOEXEC);
    if (memoryFile < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Truncating first drops the tail of a longer earlier input, which would otherwise follow a
    // shorter one.
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size)) {
        std::perror("memory file");
        std::abort();
    }
    WaveFileReader reader;
    // The reader takes a path, and this one names the open descriptor. A refused file is a normal
    // outcome, not a violation.
    if (!reader.open(QStringLiteral("/proc/self/fd/%1").arg(memoryFile)))
        return 0;
    const WaveFileReader::Info info = reader.info();
    FUZZ_CHECK(info.format.channels >= 1 && info.blockAlign > 0);
    FUZZ_CHECK(info.dataOffset + info.dataBytes <= size);

    WavePeakGenerator generator;
    SplittingRecorder recorder(generator, size);
    // Starts below 0 so that a first report of 0 percent passes; after that each report must be
    // higher than the last.
    int lastPercent = -1;
    const auto progress = [&](int percent) {
        FUZZ_CHECK(percent > lastPercent && percent <= 100);
        lastPercent = percent;
    };
    const WaveFileReader::Result result = reader.read(recorder, nullptr, progress);
    FUZZ_CHECK(result != WaveFileReader::Result::Cancelled);
    // done() must come exactly when the read succeeds; a failed read must leave the recorder
    // unfinished.
    FUZZ_CHECK(recorder.isDone() == (result == WaveFileReader::Result::Ok));
    if (result != WaveFileReader::Result::Ok)
        return 0;

    const int channels = info.format.channels;
    // A successful read has to deliver all the frames that follow from the header, no fewer and no
    // more.
    FUZZ_CHECK(recorder.samples().size() == info.expectedFrames() * static_cast<std::size_t>(channels));
    const WavePeaks peaks = generator.takePeaks();
    FUZZ_CHECK(peaks.channels() == channels && peaks.sampleRate() == info.format.sampleRate);
    checkPeaks(peaks, recorder.samples(), channels);
    return 0;
}
