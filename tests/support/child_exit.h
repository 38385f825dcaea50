#pragma once

// Waits for a child process to end on its process file descriptor: woken by the exit itself, not by polling.

#include <sys/types.h>

// Reaps the child once it has ended: true with its raw wait status in *status; false when it still runs after
// timeoutMs (it is left running).
bool waitForChildExit(pid_t pid, int timeoutMs, int* status);
