#include "libav_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quavix::engines {

namespace {

std::mutex g_mutex;
int g_level = AV_LOG_QUIET; // the least severe level let through; set once, before the callback is installed
int g_printPrefix = 1;      // av_log_format_line2's state: whether the next text starts a line

int levelFromEnvironment() {
    const char *value = std::getenv("QUAVIX_LIBAV_LOG");
    if (value && std::strcmp(value, "warning") == 0)
        return AV_LOG_WARNING;
    if (value && std::strcmp(value, "error") == 0)
        return AV_LOG_ERROR;
    return AV_LOG_QUIET;
}

void writeLine(void *context, int level, const char *format, va_list args) {
    if (level > g_level)
        return;
    char line[1024];
    std::lock_guard lock(g_mutex);
    const bool lineStart = g_printPrefix != 0;
    av_log_format_line2(context, level, format, args, line, sizeof line, &g_printPrefix);
    if (lineStart)
        std::fputs("libav: ", stderr);
    std::fputs(line, stderr);
}

} // namespace

void routeLibavLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_level = levelFromEnvironment();
        av_log_set_callback(writeLine);
    });
}

} // namespace quavix::engines
