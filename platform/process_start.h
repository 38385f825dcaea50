#pragma once

// Starting another program without waiting for it (the launcher's play command and the browser opener), in a
// way that still learns whether it could be started at all.

#include <string>
#include <vector>

namespace platform
{

// Starts words[0] with the words as its arguments, in the current folder and with the current environment; a
// first word without a '/' is looked up in PATH. The program runs on its own: it is never waited for and
// leaves no process behind to be collected when it ends. Returns false, with the cause in *failure (the
// system's text, "No such file or directory" and the like), when it could not be started: no words, no new
// process, or a program that the system refused to run. The call returns as soon as the program runs (or
// failed to), not when it ends. *missing (when given) tells a program that is not there at all from one that
// is there and cannot run.
bool StartProgram(const std::vector<std::string>& words, std::string* failure, bool* missing = nullptr);

} // namespace platform
