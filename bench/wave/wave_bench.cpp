// Measures the waveform load: the peak scan of a WAV file (reader and generator alone), or the whole
// view's LoadWaveFile with its fit and first picture; and takes a picture of the view.
//
//   wave_bench peaks FILE [RUNS]     one line per run: seconds and GB/s of the scan; then peak RSS
//   wave_bench view FILE [RUNS]      the same for TKORVELMMWaveEditX::LoadWaveFile + fit + first paint
//   wave_bench shot FILE OUT.png X1 X2 [SCALE]   a grab of the fitted view with columns X1..X2 selected
//   wave_bench zoom FILE [RUNS]      each zoom step (wheel in from the whole file to the deepest level
//                                    around the middle column, then out) and each scroll of a zoomed view
//                                    by a tenth of its width, with its repaint: median and longest, ms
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
#include <time.h>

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
        std::fprintf(stderr, "usage: %s peaks|view|shot|zoom FILE [...]\n", argv[0]);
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

    if (std::strcmp(mode, "zoom") == 0) {
        TKORVELMMWaveEditX view;
        if (!view.LoadWaveFile(file)) {
            std::fprintf(stderr, "%s\n", qPrintable(view.errorString()));
            return 1;
        }
        (void)quavix::searchFitScale(view);
        view.setSelection(200, 202);
        (void)view.grab();
        // Wall time, and the thread's own processor time: on a shared machine the wall time also holds
        // the waits for a processor, the processor time only the step's work.
        std::vector<double> zoomMs, zoomCpuMs;
        std::vector<double> scrollMs, scrollCpuMs;
        int levels = 0;
        const auto threadMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
        };
        const auto timed = [&](std::vector<double> &into, std::vector<double> &intoCpu, auto step) {
            const auto t0 = Clock::now();
            const double c0 = threadMs();
            const bool changed = step();
            (void)view.grab(); // the paint that follows the step, pictures rebuilt
            if (changed) {
                into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                intoCpu.push_back(threadMs() - c0);
            }
            return changed;
        };
        const double middle = view.width() / 2.0;
        for (int i = 0; i < runs; ++i) {
            int in = 0;
            while (timed(zoomMs, zoomCpuMs, [&] { return view.zoomIn(middle); }))
                ++in;
            levels = in;
            for (int k = 0; k < 20; ++k) {
                timed(scrollMs, scrollCpuMs, [&] {
                    view.scrollToSecond(view.firstVisibleSecond() + view.visibleSeconds() / 10);
                    return true;
                });
            }
            while (timed(zoomMs, zoomCpuMs, [&] { return view.zoomOut(middle); })) {
            }
        }
        const auto line = [](const char *what, std::vector<double> ms) {
            std::sort(ms.begin(), ms.end());
            std::printf("%s: steps=%zu median_ms=%.2f max_ms=%.2f\n", what, ms.size(), ms[ms.size() / 2],
                        ms.back());
        };
        std::printf("zoom: seconds=%.0f levels_in=%d deepest_view_s=%.2f peaks_MiB=%.1f peak_rss_MiB=%.1f\n",
                    view.peaks().durationSeconds(), levels,
                    view.peaks().durationSeconds() / double(1 << std::min(levels, 30)),
                    view.peaks().memoryBytes() / 1048576.0, peakRssMiB());
        line("zoom step + repaint, wall", zoomMs);
        line("zoom step + repaint, thread cpu", zoomCpuMs);
        line("scroll step + repaint, wall", scrollMs);
        line("scroll step + repaint, thread cpu", scrollCpuMs);
        return 0;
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
