// Minimum and maximum sample of every channel over consecutive bins of framesPerBin frames: the waveform
// of a whole file in a few megabytes, from which any zoom is drawn without reading the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class WavePeaks {
  public:
    struct Range {
        std::int16_t min = 0;
        std::int16_t max = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    WavePeaks() = default;
    WavePeaks(int channels, int sampleRate, int framesPerBin);

    [[nodiscard]] bool isEmpty() const { return m_frameCount == 0; }
    [[nodiscard]] int channels() const { return m_channels; }
    [[nodiscard]] int sampleRate() const { return m_sampleRate; }
    [[nodiscard]] int framesPerBin() const { return m_framesPerBin; }
    // Frames summarised; the last bin may hold fewer than framesPerBin of them.
    [[nodiscard]] std::uint64_t frameCount() const { return m_frameCount; }
    [[nodiscard]] std::size_t binCount() const { return m_channels > 0 ? m_min[0].size() : 0; }
    [[nodiscard]] double durationSeconds() const;

    [[nodiscard]] Range bin(int channel, std::size_t index) const;
    // The extremes of bins [first, end) of a channel, clipped to the bins there are; {0, 0} when none.
    [[nodiscard]] Range range(int channel, std::size_t first, std::size_t end) const;

    // Bytes held by the bins.
    [[nodiscard]] std::size_t memoryBytes() const;

    // Building: room for bins, then bins added to every channel at once.
    void reserve(std::size_t bins);
    // Adds count bins (zeroed) to every channel for a kernel to fill; returns the index of the first.
    std::size_t growBins(std::size_t count);
    // Adds one bin: mins[c] and maxs[c] for every channel c.
    void appendBin(const std::int16_t *mins, const std::int16_t *maxs);
    void setFrameCount(std::uint64_t frames) { m_frameCount = frames; }
    [[nodiscard]] std::int16_t *minData(int channel) { return m_min[channel].data(); }
    [[nodiscard]] std::int16_t *maxData(int channel) { return m_max[channel].data(); }
    [[nodiscard]] const std::int16_t *minData(int channel) const { return m_min[channel].data(); }
    [[nodiscard]] const std::int16_t *maxData(int channel) const { return m_max[channel].data(); }

  private:
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_framesPerBin = 0;
    std::uint64_t m_frameCount = 0;
    std::vector<std::vector<std::int16_t>> m_min; // per channel, per bin
    std::vector<std::vector<std::int16_t>> m_max;
};
