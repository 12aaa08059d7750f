#include "hook_finder.h"

namespace quavix::hooks {

SongAnalysis analyseSong(const std::string &, const std::atomic<bool> *, void (*)(double, void *), void *) {
    SongAnalysis song;
    song.error = "not analysed";
    return song;
}

std::vector<Suggestion> suggest(const SongAnalysis &, std::int64_t, int, int) {
    return {};
}

} // namespace quavix::hooks
