/* For glibc's dbl-64 sources: the programs never leave round-to-nearest. */
#pragma once
#define SET_RESTORE_ROUND(mode)
#define SET_RESTORE_ROUND_53BIT(mode)
