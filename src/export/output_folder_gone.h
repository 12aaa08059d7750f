// The message for an output folder that cannot be had because the folder it belongs in is gone (a
// drive that was unplugged): it follows the folder's quoted path.
#pragma once

#include "common/lang_text.h"

namespace quavix {

[[nodiscard]] inline QString outputFolderGoneText() {
    return langTextOr(QStringLiteral("information"), QStringLiteral("strOutputFolderGone"),
                      QStringLiteral(" cannot be found: the drive or folder it is on may have been removed. "
                                     "Connect it again, or choose another place for the ringtone."));
}

} // namespace quavix
