// How long a preview takes from Play to its first audio handed to the sound output: the player's decoder is
// opened on a file, moved to a start and asked for its first 10 ms at the output's rate, as the player does
// when the program sends Open, Play and Seek at once. Prints one line of JSON: the median, best and worst
// of the runs in milliseconds.
//
//   bench_player_start FILE START_SECONDS RUNS
#include "player_testing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE START_SECONDS RUNS\n", argv[0]);
        return 2;
    }
    const double startSeconds = std::atof(argv[2]);
    const int runs = std::max(1, std::atoi(argv[3]));
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto began = std::chrono::steady_clock::now();
        const std::vector<float> audio =
            quavix::player::testing::previewAudio(argv[1], static_cast<int64_t>(startSeconds * 1e6), 480);
        const auto ended = std::chrono::steady_clock::now();
        if (audio.size() != 960) {
            std::fprintf(stderr, "no audio from %s at %s s\n", argv[1], argv[2]);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(ended - began).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("{\"median_ms\": %.1f, \"best_ms\": %.1f, \"worst_ms\": %.1f}\n", ms[ms.size() / 2],
                ms.front(), ms.back());
    return 0;
}
