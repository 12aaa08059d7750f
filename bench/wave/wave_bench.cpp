// Measures the waveform load: the peak scan of a WAV file (reader and generator alone), or the whole
// view's LoadWaveFile with its fit and first picture; and takes a picture of the view.
//
//   wave_bench peaks FILE [RUNS]     one line per run: seconds and GB/s of the scan; then peak RSS
//   wave_bench view FILE [RUNS]      the same for TKORVELMMWaveEditX::LoadWaveFile + fit + first paint
//   wave_bench shot FILE OUT.png X1 X2 [SCALE]   a grab of the fitted view with columns X1..X2 selected
#include "source/mmwaveeditx.h"
#include "source/scale_search.h"
#include "source/wave_file_reader.h"
#include "source/wave_peak_generator.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

namespace {

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

int report(const char *what, const std::vector<double> &seconds, double bytes) {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("%s: bytes=%.0f runs=%zu median_s=%.4f best_s=%.4f median_GBps=%.2f best_GBps=%.2f "
                "peak_rss_MiB=%.1f\n",
                what, bytes, seconds.size(), median, sorted.front(), bytes / median / 1e9,
                bytes / sorted.front() / 1e9, peakRssMiB());
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s peaks|view|shot FILE [...]\n", argv[0]);
        return 2;
    }
    const char *mode = argv[1];
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 && std::strcmp(mode, "shot") != 0 ? std::max(1, std::atoi(argv[3])) : 1;
    using Clock = std::chrono::steady_clock;

    if (std::strcmp(mode, "peaks") == 0) {
        std::vector<double> seconds;
        double bytes = 0;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = Clock::now();
            WaveFileReader reader;
            if (!reader.open(file)) {
                std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
                return 1;
            }
            WavePeakGenerator generator;
            if (reader.read(generator) != WaveFileReader::Result::Ok) {
                std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
                return 1;
            }
            const WavePeaks peaks = generator.takePeaks();
            seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            bytes = double(peaks.frameCount()) * reader.info().blockAlign;
            if (i == 0)
                std::printf("frames=%llu bins=%zu frames_per_bin=%d peaks_MiB=%.1f\n",
                            static_cast<unsigned long long>(peaks.frameCount()), peaks.binCount(),
                            peaks.framesPerBin(), peaks.memoryBytes() / 1048576.0);
        }
        return report("peaks", seconds, bytes);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (std::strcmp(mode, "shot") == 0 && argc > 6)
        qputenv("QT_SCALE_FACTOR", argv[6]);
    QApplication app(argc, argv);

    if (std::strcmp(mode, "view") == 0) {
        std::vector<double> seconds;
        double bytes = 0;
        for (int i = 0; i < runs; ++i) {
            TKORVELMMWaveEditX view;
            const auto t0 = Clock::now();
            if (!view.LoadWaveFile(file)) {
                std::fprintf(stderr, "%s\n", qPrintable(view.errorString()));
                return 1;
            }
            (void)quavix::searchFitScale(view);
            view.setSelection(0, 168);
            view.grab();
            seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            bytes = double(view.peaks().frameCount()) * view.peaks().channels() * 2;
        }
        return report("view", seconds, bytes);
    }

    if (std::strcmp(mode, "shot") == 0 && argc > 5) {
        TKORVELMMWaveEditX view;
        if (!view.LoadWaveFile(file)) {
            std::fprintf(stderr, "%s\n", qPrintable(view.errorString()));
            return 1;
        }
        (void)quavix::searchFitScale(view);
        view.setSelection(std::atoi(argv[4]), std::atoi(argv[5]));
        return view.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}
