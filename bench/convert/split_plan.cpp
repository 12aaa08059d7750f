// Lets the C driver of the benchmark set how many parts a long source is decoded in, through the
// library's internal interface (the program itself always decodes in one part per core).
#include "split_extraction.h"

extern "C" void korvelBenchSplitParts(int parts) {
    quavix::korvel::setSplitPlan(0, parts);
}
