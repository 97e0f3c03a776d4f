// The signals that end a program in the middle of a write: SIGPIPE when the reader of its output
// has gone, SIGXFSZ when a file reaches the file-size limit (`ulimit -f`). Ignored, the write
// fails instead with an error (EPIPE, EFBIG) that the program handles as it handles a full disk:
// the update goes on, and the loss is said.
#pragma once

namespace r462xe {

// From now on a write that would raise one of those signals fails with its error.
void let_writes_fail_without_signals();

}  // namespace r462xe
