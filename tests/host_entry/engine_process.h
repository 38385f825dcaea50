#pragma once

// Runs the real engine program in a scratch folder of its own, with the test hook's trace lines on, and
// drives it with xdotool (XTest keys and mouse, as a player's would reach it). Needs an X display (the tests
// run under Xvfb); without one, IsDisplayAvailable is false and the tests skip.

#include <string>
#include <vector>

namespace engine_test
{

bool IsDisplayAvailable();

// Runs xdotool with the arguments (split at blanks) and returns its standard output, trimmed.
std::string Xdo(const std::string& arguments);

// Writes text to a file below the folder.
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);

// Runs a command line through the shell and returns its standard output.
std::string RunCommand(const std::string& command);

void SleepMs(int ms);

// The width and height of the first image of a window's _NET_WM_ICON; false when it has none.
bool GetWindowIconSize(const std::string& window, int* width, int* height);

// A small window of the test's own on the same display, to take the focus away from the engine.
class OtherWindow
{
  public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Gives this window the focus and waits until it has it.
    void TakeFocus() const;

  private:
    void* display_;
    unsigned long window_;
};

class EngineProcess
{
  public:
    // A fresh scratch folder below the test's working directory; nothing is started yet.
    explicit EngineProcess(const std::string& name);
    ~EngineProcess();

    const std::string& Folder() const { return folder_; }

    // Starts the engine in the scratch folder with these arguments, dialogs switched off unless asked for.
    void Start(const std::vector<std::string>& arguments, bool dialogs = false);

    // Waits for the process to end; -1 when it is still running after timeout_ms (it is then killed).
    int WaitForExit(int timeout_ms);

    // What the engine wrote to standard error so far.
    std::string Errors() const;

    // Waits for a "trace: " line containing text at or after offset in the standard error text; returns the
    // offset just after that line, or std::string::npos on timeout.
    size_t WaitForTrace(const std::string& text, size_t offset = 0, int timeout_ms = 10000) const;

    // The engine's window, or another of its windows by title ("" when none shows within the timeout).
    std::string FindWindow(int timeout_ms = 10000, const std::string& title = "Fennrow") const;

    // Finds the window, gives it the focus and waits until the world runs with it.
    std::string FocusWindow();

    // The trace lines of the frames' input after offset, in order.
    std::vector<std::string> InputTraces(size_t offset) const;

  private:
    std::string folder_;
    int pid_;
};

} // namespace engine_test
