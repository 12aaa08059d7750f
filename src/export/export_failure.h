// Why an export failed, as the language file's text key shown under the failure panel.
#pragma once

#include "export/ringtone_publisher.h"

#include <QString>

namespace quavix {

// The key (section "information") of the reason for a conversion that failed with the conversion
// library's error code.
[[nodiscard]] QString conversionFailureKey(int libraryError);

// The key (section "information") of the reason for a finished ringtone that could not be put at
// its destination.
[[nodiscard]] QString publishFailureKey(PublishFailure failure);

} // namespace quavix
