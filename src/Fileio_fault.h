// Faults and power loss for the file layer, in the test build only: the
// unit wraps the platform shim's calls (UseFileCalls) and lets a test make
// any step fail or cut the power at any call. Each function below puts the
// wrapper in place when it is not yet; it passes every call through
// unchanged until a fault is armed.
#ifndef CHANBASE_FILEIO_FAULT_H_
#define CHANBASE_FILEIO_FAULT_H_

namespace chanbase {

// The steps of the file layer, each of which can be made to fail.
enum class FileStep { kOpenRead, kRead, kCreate, kWrite, kSync, kClose,
                      kRename };

// Makes the next run of step fail (a read or write then falls short).
void FailFileStepForTesting(FileStep step);
// Disarms every failure still armed, and ends a simulated power loss.
void ResetFileFaultsForTesting();

// Power loss: the system calls the file layer makes, counted from 0, and a
// cut at one of them. At the cut, and for every call after it until
// ResetFileFaultsForTesting, nothing reaches the disk any more; what the
// disk held at that moment is left as a power loss may leave it: every file
// written since it was last synced loses what it was not synced with (as
// if those writes never happened), and every rename, creation and removal
// since the directory was last synced is undone, or, with keepDirectory,
// kept (the disk may have written either). Then the disk is as the machine
// would find it on the next boot.
long FileCallCountForTesting();
void CutPowerAtFileCallForTesting(long n, bool keepDirectory);
bool PowerWasCutForTesting();

}  // namespace chanbase

#endif  // CHANBASE_FILEIO_FAULT_H_
