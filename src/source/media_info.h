// The result of the probe of a source file (SourceLoader::GetMediaInfo); the session keeps it.
#pragma once

#include "session/source_probe.h"
