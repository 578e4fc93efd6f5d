#include "platform/core_dumps.h"

#include <sys/prctl.h>

namespace platform {

bool keepOutOfCoreDumps() {
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace platform
