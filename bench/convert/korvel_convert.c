/* Runs one conversion through libKorvelAVTool, as the program does, for the benchmark:
 *   korvel_convert wav INPUT OUTPUT
 *   korvel_convert m4r INPUT OUTPUT START_SEC LENGTH_SEC
 * KORVEL_BENCH_SPLIT_PARTS=n decodes a long source's WAV in n parts (1: on one core).
 * QUAVIX_KORVEL_ENCODE_HALVES=0 makes the ringtone with one encoder.
 * Written in C: it also shows that the header and the library serve a C program. */
#include "KorvelAVTool.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void korvelBenchSplitParts(int parts);     /* split_plan.cpp */
void korvelBenchEncodeHalves(int allowed); /* split_plan.cpp */

int main(int argc, char **argv) {
    const char *parts = getenv("KORVEL_BENCH_SPLIT_PARTS");
    if (parts && *parts)
        korvelBenchSplitParts(atoi(parts));
    const char *halves = getenv("QUAVIX_KORVEL_ENCODE_HALVES");
    if (halves && *halves)
        korvelBenchEncodeHalves(atoi(halves));
    const int m4r = argc == 6 && strcmp(argv[1], "m4r") == 0;
    if (!m4r && !(argc == 4 && strcmp(argv[1], "wav") == 0)) {
        fprintf(stderr, "usage: %s wav INPUT OUTPUT | m4r INPUT OUTPUT START_SEC LENGTH_SEC\n", argv[0]);
        return 2;
    }
    int32_t h = AV_Open();
    if (!AV_SetInputpath(h, argv[2])) {
        fprintf(stderr, "input refused (error %d)\n", (int)AV_GetLastError(h));
        AV_Close(h);
        return 1;
    }
    AudioAttr attr;
    memset(&attr, 0, sizeof attr);
    if (m4r) {
        strcpy(attr.CodecName, "mpeg4AAc");
        attr.Channels = 2;
        attr.SampleRate = 48000;
        attr.BitRate = 128000;
        AV_SetOutputFormatEx(h, KORVEL_FORMAT_M4R);
        AV_SetAudioAttr(h, attr);
        AV_SetCutTime(h, atoi(argv[4]), atoi(argv[5]));
    } else {
        strcpy(attr.CodecName, "pcm_s16le");
        attr.Channels = 2;
        attr.SampleRate = 44100;
        attr.BitRate = 16000;
        AV_SetOutputFormatEx(h, KORVEL_FORMAT_WAV);
        AV_SetAudioAttr(h, attr);
    }
    AV_SetOutputPath(h, argv[3]);
    const int ok = AV_Convert(h);
    if (!ok)
        fprintf(stderr, "conversion failed (error %d)\n", (int)AV_GetLastError(h));
    AV_Close(h);
    return ok ? 0 : 1;
}
