/*
 * Hashes byte buffers in every build and, when CHANBASE_MODEL_RAW_BYTES is defined, also defines
 * the copy, fill and compare calls that the header otherwise supplies inline. Those forward to C
 * library functions found at run time through Next.
 */
#include "RawBytes.h"

namespace chanbase_model {

// FNV-1a over 8-byte words, then over the bytes left.
uint64_t RawDigest(const void* bytes, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint64_t h = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
    // Multiplying carries differences only towards higher bits; this folds the high bits back into
    // the low ones before the next word.
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h ^ n;
}

}  // namespace chanbase_model

#ifdef CHANBASE_MODEL_RAW_BYTES
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace chanbase_model {

namespace {

// The next definition after the program's own, which is the sanitizer's.
void* Next(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == nullptr) {
    std::fprintf(stderr, "no %s in the C library\n", name);
    std::abort();
  }
  return f;
}

using CopyFn = void* (*)(void*, const void*, size_t);
using FillFn = void* (*)(void*, int, size_t);
using CompareFn = int (*)(const void*, const void*, size_t);

}  // namespace

void* RawCopy(void* to, const void* from, size_t n) {
  // Looked up on the first call and kept, so later copies skip dlsym; a missing symbol aborts
  // here.
  static const CopyFn copy = reinterpret_cast<CopyFn>(Next("memmove"));
  return copy(to, from, n);
}

void* RawFill(void* to, int value, size_t n) {
  static const FillFn fill = reinterpret_cast<FillFn>(Next("memset"));
  return fill(to, value, n);
}

int RawCompare(const void* a, const void* b, size_t n) {
  static const CompareFn compare = reinterpret_cast<CompareFn>(Next("memcmp"));
  return compare(a, b, n);
}

}  // namespace chanbase_model
#endif
