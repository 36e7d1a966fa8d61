/* For glibc's dbl-64 sources: floating-point exception flags are not read. */
#pragma once
#define math_check_force_underflow(x) ((void)0)
