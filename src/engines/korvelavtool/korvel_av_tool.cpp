// Placeholder until the conversion engine lands: every call fails cleanly.
#include "KorvelAVTool.h"

extern "C" {
int32_t AV_Open(void) { return 0; }
int32_t AV_SetInputpath(int32_t, const char *) { return 0; }
int32_t AV_GetInputFileAttr(int32_t, InputFileAttr *, AudioAttr *, void *) { return 0; }
int32_t AV_GetLastError(int32_t) { return 0; }
int32_t AV_SetOutputFormatEx(int32_t, int32_t) { return 0; }
int32_t AV_SetAudioAttr(int32_t, AudioAttr) { return 0; }
int32_t AV_SetCutTime(int32_t, int32_t, int32_t) { return 0; }
int32_t AV_SetOutputPath(int32_t, const char *) { return 0; }
int32_t AV_Convert(int32_t) { return 0; }
int32_t AV_GetProgress(int32_t) { return 0; }
int32_t AV_Close(int32_t) { return 0; }
}
