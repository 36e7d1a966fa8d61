/* For glibc's dbl-64 sources: x86-64 keeps a double's low word first. */
#pragma once
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
