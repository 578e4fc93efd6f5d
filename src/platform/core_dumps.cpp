#include "platform/core_dumps.h"

#include <sys/prctl.h>

#include <cerrno>

namespace platform {

bool keepOutOfCoreDumps() {
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return false;
  const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  if (dumpable == 0) return true;
  // Still dumpable although the system took the request: no errno says why.
  if (dumpable > 0) errno = EPERM;
  return false;
}

}  // namespace platform
