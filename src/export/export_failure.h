// Why an export failed, as the language file's text key shown under the failure panel.
#pragma once

#include "conversion/conversion_job.h"
#include "export/ringtone_publisher.h"

#include <QString>

namespace quavix {

// The key (section "information") of the reason for a conversion that failed.
[[nodiscard]] QString conversionFailureKey(ConversionJob::Failure failure);

// The key (section "information") of the reason for a finished ringtone that could not be put at
// its destination.
[[nodiscard]] QString publishFailureKey(PublishFailure failure);

} // namespace quavix
