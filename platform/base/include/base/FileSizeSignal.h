#pragma once

namespace base {

// Lets a write past the file-size limit (RLIMIT_FSIZE) fail with an error (EFBIG), which the
// store reports as a full disk, instead of the operating system ending the process with
// SIGXFSZ. For a program's main, before it writes any file; the setting is process-wide.
// Does nothing where the signal does not exist.
void ignoreFileSizeSignal();

} // namespace base
