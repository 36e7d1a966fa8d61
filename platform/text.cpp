// Placeholder until the font lands: text draws nothing.
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace kit::detail {
void closeText() {}
}  // namespace kit::detail

int DrawTextFormatted(int, int, int, const char*, ...) { return 0; }
int DrawTextLine(int, int, const char*, int, int) { return 0; }
