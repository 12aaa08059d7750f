// The player's log category: debug messages are off unless QT_LOGGING_RULES="quavix.player.debug=true".
#pragma once

#include <QLoggingCategory>

namespace quavix::player {
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
}
