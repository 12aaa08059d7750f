// The shipped library: no test drives it, so nothing is forced.
#include "player_hooks.h"

namespace quavix::player {

bool silentClockForced() {
    return false;
}

} // namespace quavix::player
