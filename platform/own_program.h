#pragma once

// The running program's own file, as the Windows module look-up of a file name would find it.

namespace platform
{

// Whether a module file name such as "Fennrow.exe" names the running program: its file name equals the
// program's without regard to ASCII letter case, with or without a trailing ".exe".
bool IsOwnProgramName(const char* moduleFileName);

} // namespace platform
