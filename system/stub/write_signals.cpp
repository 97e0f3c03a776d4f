// A system whose writes end no program by a signal: a failed write says so by its error alone.
#include "system/write_signals.h"

namespace r462xe {

void let_writes_fail_without_signals() {}

}  // namespace r462xe
