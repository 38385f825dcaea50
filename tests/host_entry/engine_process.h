#pragma once

// Runs the real engine program in a scratch folder of its own, with the test hook's trace lines on, and
// drives it with xdotool (XTest keys and mouse, as a player's would reach it). Needs an X display (the tests
// run under Xvfb); without one, IsDisplayAvailable is false and the tests skip. Every step waits for the
// event it stands for (the trace line of the frame that saw a key, a window mapped, a file written, the
// process ended), never for a fixed time; the time-outs only fail.

#include <functional>
#include <set>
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

// Waits until the toolkit of a top-level window (a dialog's) has handled the input sent to it so far: it
// answers a ping after the events before it. False when it does not answer within the time-out.
bool ToolkitHandledInput(const std::string& window, int timeout_ms = 10000);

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
    // Unless the folder has a "DataPC" of its own or LeaveOutCorePacks was called, the core packs are added
    // to it first: without them the engine refuses to start.
    void Start(const std::vector<std::string>& arguments, bool dialogs = false);
    // The build tree's core packs and loading image, linked into "DataPC/packs" below folder (the folder of
    // a build that is played from elsewhere than the scratch folder).
    static void AddCorePacks(const std::string& folder);
    void LeaveOutCorePacks() { core_packs_ = false; }

    // Waits for the process to end; -1 when it is still running after timeout_ms (it is then killed).
    int WaitForExit(int timeout_ms);

    // What the engine wrote to standard error so far.
    std::string Errors() const;

    // The end of the standard error text so far: later waits look from here.
    size_t Now() const { return Errors().size(); }

    // Waits for a "trace: " line containing text at or after offset in the standard error text; returns the
    // offset just after that line, or std::string::npos on timeout.
    size_t WaitForTrace(const std::string& text, size_t offset = 0, int timeout_ms = 10000) const;
    // Waits for a frame's input trace line at or after offset whose text of this kind ("keys", "buttons" or
    // "mouse") has one of the words; the offset after that line, or npos.
    size_t WaitForInput(const std::string& kind, const std::vector<std::string>& words, size_t offset,
                        int timeout_ms = 10000) const;
    // Waits until ready() holds, checking it after every write below the scratch folder.
    bool WaitForFiles(const std::function<bool()>& ready, int timeout_ms = 10000) const;

    // Keys and buttons as a player presses them (xdotool's key names: "ctrl", "a", "Return", "F7"; buttons
    // 1 left, 2 middle, 3 right), each waiting for the frame whose input shows it. A release is seen as UP or
    // as DOUBLE_CLICK. Each returns the offset just after that frame's trace line, npos when it never came.
    size_t KeyDown(const std::string& key, size_t offset) const;
    size_t KeyUp(const std::string& key, size_t offset) const;
    size_t ButtonDown(int button, size_t offset) const;
    size_t ButtonUp(int button, size_t offset) const;
    // Only sends the release: for a key whose press the engine's devices may not have seen.
    void KeyUpUnseen(const std::string& key) const;

    // The developer keys: Ctrl held (seen in two frames, since they want it held, not just pressed), then a
    // key pressed and released on it, then the frame after the release, in which they act on it.
    size_t HoldCtrl(size_t offset) const;
    size_t TapWithCtrl(const std::string& key, size_t offset) const;
    size_t ReleaseCtrl(size_t offset) const;
    // All three, from now.
    size_t DeveloperKey(const std::string& key) const;
    // Ctrl+F12 ends the loop; the keys are released again once the program is gone. Its exit code, -1 when it
    // did not end.
    int ExitWithCtrlF12();

    // The engine's window, or another of its windows by title ("" when none shows within the timeout).
    std::string FindWindow(int timeout_ms = 10000, const std::string& title = "Fennrow") const;

    // Finds the window, gives it the focus and waits until the world runs with it.
    std::string FocusWindow();

    // The trace lines of the frames' input after offset, in order.
    std::vector<std::string> InputTraces(size_t offset) const;

  private:
    // The xdotool commands that release what is still held; the end sends them, so that a test that stops
    // half-way leaves no key or button down on the X server for the next one.
    void Pressed(const std::string& release) const;
    void Released(const std::string& release) const;

    std::string folder_;
    int pid_;
    bool core_packs_ = true;
    mutable std::set<std::string> releases_;
};

} // namespace engine_test
