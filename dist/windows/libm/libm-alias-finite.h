/* For glibc's dbl-64 sources: the public names come from choose.c. */
#pragma once
#define libm_alias_finite(from, to)
