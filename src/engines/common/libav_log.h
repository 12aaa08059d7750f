// FFmpeg's own log lines go through one callback instead of straight to the host program's stderr.
// It is quiet by default; QUAVIX_LIBAV_LOG=error or QUAVIX_LIBAV_LOG=warning lets those levels (and
// worse) through to stderr, each line marked "libav: ".
#pragma once

namespace quavix::engines {

// Installs the callback, once per process; later calls do nothing. The environment is read then.
void routeLibavLog();

} // namespace quavix::engines
