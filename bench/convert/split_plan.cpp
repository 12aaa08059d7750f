// Lets the C driver of the benchmark set how many parts a long source is decoded in, and whether a
// ringtone is encoded in two halves, through the library's internal interface (the program itself always
// decodes in one part per core).
#include "ringtone_join.h"
#include "split_extraction.h"

extern "C" void korvelBenchSplitParts(int parts) {
    quavix::korvel::setSplitPlan(0, parts);
}

extern "C" void korvelBenchEncodeHalves(int allowed) {
    quavix::korvel::setEncodeInHalves(allowed != 0);
}
