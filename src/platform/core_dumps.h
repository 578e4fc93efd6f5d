#pragma once
// The station holds the keys and the station password in its memory; a core
// file of the process, or another process of the same user reading its memory,
// would hold them too.

namespace platform {

// Marks the process not dumpable: the system writes no core file of it, and
// only root may attach to it or read its memory. True when the system then
// reports the process not dumpable; false (errno set) when it refused.
bool keepOutOfCoreDumps();

}  // namespace platform
