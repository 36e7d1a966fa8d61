/* What glibc's own build gives its dbl-64 sources, for tools/build-windows,
   which compiles glibc's sin, cos, sincos and atan2 for Windows. */
#pragma once
#define attribute_hidden
#define __glibc_likely(c) __builtin_expect(!!(c), 1)
#define __glibc_unlikely(c) __builtin_expect(!!(c), 0)
#ifndef __always_inline
#define __always_inline __inline __attribute__((__always_inline__))
#endif
/* The game never reads errno after these functions. */
#define __set_errno(e) ((void)0)
