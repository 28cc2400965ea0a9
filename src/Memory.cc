/*
 * Wraps malloc and free, and in test builds counts requests and can fail one.
 */
#include "Memory.h"

#include <cstdlib>

namespace chanbase {

#ifdef CHANBASE_TEST_HOOKS
namespace {
long g_failCountdown = -1;
long g_allocations = 0;
}  // namespace

void FailAllocationForTesting(long n) { g_failCountdown = n; }
long AllocationCountForTesting() { return g_allocations; }
#endif

void* AllocBytes(std::size_t size) {
#ifdef CHANBASE_TEST_HOOKS
  ++g_allocations;
  // A countdown of 2 lets two calls pass, fails the third and stays at -1.
  if (g_failCountdown >= 0 && g_failCountdown-- == 0) return nullptr;
#endif
  // malloc(0) may return null, which would read as a failure.
  return std::malloc(size == 0 ? 1 : size);
}

void FreeBytes(void* p) { std::free(p); }

}  // namespace chanbase
