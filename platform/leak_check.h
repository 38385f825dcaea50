#pragma once

// Builds with the address sanitizer check for leaks when the process ends, from an exit handler. By then the
// GL driver's own exit handlers have told its worker threads to end, and a thread that is still ending while
// the leak checker stops every thread to read its stack crashes the checker ("Tracer caught signal 11"): a run
// that leaked nothing fails now and then. Checking once the program's own work is over, while the driver's
// threads still sit waiting for work, sees the same leaks without that race; the check at exit is then
// skipped. Does nothing in other builds. (The crash at "addr=0x10d0" is a different one, the runtime's guess of
// a dynamic TLS block's bounds: scripts/test.sh turns that guess off.)

namespace platform
{

void CheckLeaksBeforeExit();

} // namespace platform
