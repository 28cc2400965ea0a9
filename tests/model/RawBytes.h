// The model's and the harness's own byte copies, fills and compares. In the
// fuzz targets' build (CHANBASE_MODEL_RAW_BYTES) they call the C library's
// functions directly, past the address sanitizer's interceptors: the model
// and the harness are the reference, not what is fuzzed, and having the
// sanitizer check their own copies of records and images took a third of
// each input. What the library itself copies is checked as before.
#ifndef CHANBASE_TESTS_MODEL_RAWBYTES_H_
#define CHANBASE_TESTS_MODEL_RAWBYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace chanbase_model {

#ifdef CHANBASE_MODEL_RAW_BYTES
void* RawCopy(void* to, const void* from, size_t n);
void* RawFill(void* to, int value, size_t n);
int RawCompare(const void* a, const void* b, size_t n);
#else
inline void* RawCopy(void* to, const void* from, size_t n) {
  return std::memcpy(to, from, n);
}
inline void* RawFill(void* to, int value, size_t n) {
  return std::memset(to, value, n);
}
inline int RawCompare(const void* a, const void* b, size_t n) {
  return std::memcmp(a, b, n);
}
#endif

// A 64-bit digest of n bytes, for telling images apart.
uint64_t RawDigest(const void* bytes, size_t n);

// Equal sizes and bytes.
template <class A, class B>
bool SameContents(const A& a, const B& b) {
  return a.size() == b.size() &&
         (a.size() == 0 || RawCompare(a.data(), b.data(), a.size()) == 0);
}

}  // namespace chanbase_model

#endif  // CHANBASE_TESTS_MODEL_RAWBYTES_H_
