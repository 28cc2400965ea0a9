// Heap memory of the library. Every allocation the library makes goes
// through here, so that a test build can make any one of them fail and show
// that the library survives it with nothing changed.
#ifndef CHANBASE_MEMORY_H_
#define CHANBASE_MEMORY_H_

#include <cstddef>

namespace chanbase {

// Returns size bytes of uninitialised memory, or null when none is left.
void* AllocBytes(std::size_t size);

// Frees memory from AllocBytes; null is ignored.
void FreeBytes(void* p);

#ifdef CHANBASE_TEST_HOOKS
// Makes the allocation numbered n from now on (0 = the next one) fail, and
// every later one succeed again; -1 turns failing off.
void FailAllocationForTesting(long n);
// Allocations made since the process started.
long AllocationCountForTesting();
#endif

}  // namespace chanbase

#endif  // CHANBASE_MEMORY_H_
