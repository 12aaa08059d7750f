// Where the last ringtone made in this process was joined, when it was encoded in two halves at once.
// For the tests and the benchmark.
#pragma once

#include <cstdint>

namespace quavix::korvel {

// In samples from the cut's start: where the second encoder was meant to take over, and where it did
// (-1: one encoder made the whole file). Both -1 when the ringtone was not encoded in two halves.
struct RingtoneJoin {
    int64_t nominal = -1;
    int64_t actual = -1;
};
__attribute__((visibility("default"))) RingtoneJoin lastRingtoneJoin();
// Whether a long enough cut may be encoded in two halves at once (the default); false makes every
// ringtone with one encoder. Only the library's testing build exports it.
__attribute__((visibility("default"))) void setEncodeInHalves(bool allowed);
// Forgets it, when a ringtone is not encoded in two halves.
void forgetRingtoneJoin();

} // namespace quavix::korvel
