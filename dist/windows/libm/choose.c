/* sin, cos, sincos and atan2 for the Windows programs: glibc's own code, so
   that the game computes the very same doubles as on Linux (MinGW's differ
   in the last bit, and a rotated picture or a soul's path with them). Like
   glibc on x86-64, the variant compiled for FMA runs where the processor
   has FMA and AVX2, the FMA4 one where it has FMA4, else the plain one. */
double __sin_fma(double), __cos_fma(double), __atan2_fma(double, double);
double __sin_fma4(double), __cos_fma4(double), __atan2_fma4(double, double);
double __sin_sse2(double), __cos_sse2(double), __atan2_sse2(double, double);
void __sincos_fma(double, double*, double*), __sincos_fma4(double, double*, double*);
void __sincos_sse2(double, double*, double*);

enum { kPlain, kFma, kFma4 };

static int variant(void) {
  static int chosen = -1;
  if (chosen < 0) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) {
      chosen = kFma;
    } else if (__builtin_cpu_supports("fma4")) {
      chosen = kFma4;
    } else {
      chosen = kPlain;
    }
  }
  return chosen;
}

double sin(double x) {
  const int v = variant();
  return v == kFma ? __sin_fma(x) : v == kFma4 ? __sin_fma4(x) : __sin_sse2(x);
}

double cos(double x) {
  const int v = variant();
  return v == kFma ? __cos_fma(x) : v == kFma4 ? __cos_fma4(x) : __cos_sse2(x);
}

void sincos(double x, double* s, double* c) {
  const int v = variant();
  if (v == kFma) {
    __sincos_fma(x, s, c);
  } else if (v == kFma4) {
    __sincos_fma4(x, s, c);
  } else {
    __sincos_sse2(x, s, c);
  }
}

double atan2(double y, double x) {
  const int v = variant();
  return v == kFma ? __atan2_fma(y, x) : v == kFma4 ? __atan2_fma4(y, x) : __atan2_sse2(y, x);
}

/* MinGW keeps sincos in one file with sincosf and sincosl, which others
   may use; these keep that file out. The game uses neither. */
void sincosf(float x, float* s, float* c) {
  *s = __builtin_sinf(x);
  *c = __builtin_cosf(x);
}

void sincosl(long double x, long double* s, long double* c) {
  *s = __builtin_sinl(x);
  *c = __builtin_cosl(x);
}
