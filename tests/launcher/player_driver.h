#pragma once

// Drives the real launcher program under an X server like a player would: starts it in a folder, finds its
// windows with xdotool, moves the pointer, presses and clicks. There is no window manager: windows sit where
// the program puts them, and the pointer reaches them through XTest. Each step waits for the event it stands
// for (the program's exit, its windows shown, its toolkit's answer once it has handled the input sent so
// far, a window moved), never for a fixed time; the time-outs only fail.

#include <string>
#include <vector>

struct Geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class LauncherProcess
{
  public:
    // Starts program with the arguments in folder; extraPath goes in front of PATH when not empty.
    LauncherProcess(const std::string& program, const std::string& folder,
                    const std::vector<std::string>& arguments, const std::string& extraPath = "");
    ~LauncherProcess(); // ends the program if it still runs
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The exit status (0 to 255) once the program ends, or -1 when it did not end in time or ended by a
    // signal.
    int WaitForExit(int timeoutMs);
    // The program's visible top-level windows now.
    std::vector<std::string> VisibleWindows() const;
    // Waits until the program shows exactly count visible windows and its toolkit has handled their showing;
    // the newest one, or "" on time-out.
    std::string WaitForWindows(size_t count, int timeoutMs) const;

    // The pointer and its left button, each step over once every visible window of the program has handled
    // it. The menu reads the pointer's state when it handles a motion event, not the state the event carried,
    // so a step sent before the last one was handled would be seen in its place.
    void MovePointer(int x, int y) const;
    void PressLeft() const;
    void ReleaseLeft() const;
    void ClickAt(int x, int y) const;

    // Waits until the window's top-left corner is at x, y; its geometry then.
    // Waits until the window stands at x, y, or within slack pixels of it on each axis.
    Geometry WaitForPlace(const std::string& window, int x, int y, int timeoutMs, int slack = 0) const;

  private:
    // Every visible window of the program has handled the input sent so far (or has gone).
    void Settle() const;

    int pid_ = -1;
    int status_ = -1;
};

// The output of a command line (test tool invocations only).
std::string RunCommand(const std::string& command);
Geometry WindowGeometry(const std::string& window);
std::string WindowName(const std::string& window);
Geometry ScreenGeometry();
void FocusWindow(const std::string& window);

// Width and height from a PNG file's header; 0, 0 when it is not a PNG.
Geometry PngSize(const std::string& path);
