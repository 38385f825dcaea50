/*
 * Runs a program as a child process and steers it from outside through xdotool command lines,
 * whose printed output is read back as text. The constructor forks; from then on pid_ is the key
 * both for finding the program's windows and for waiting on its exit, and status_ stays -1 until
 * that exit has been collected. The pointer steps share one shape: run xdotool, then Settle, which
 * pings the visible windows so that the next step meets a program that has caught up.
 */
#include "player_driver.h"

#include "support/child_exit.h"
#include "support/x_watch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

LauncherProcess::LauncherProcess(const std::string& program, const std::string& folder,
                                 const std::vector<std::string>& arguments, const std::string& extraPath)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Put together before the fork, so the child only has to set it. With extraPath "/a" and PATH
    // "/usr/bin" it is "/a:/usr/bin"; an unset PATH counts as empty.
    const std::string path = extraPath.empty()
                                 ? std::string(std::getenv("PATH") ? std::getenv("PATH") : "")
                                 : extraPath + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    pid_ = fork();
    if (pid_ == 0)
    {
        if (chdir(folder.c_str()) != 0)
        {
            // _exit skips the exit handlers and stdio flushing inherited from the test process.
            // WaitForExit sees 126 when the folder could not be entered and 127 when execv failed.
            _exit(126);
        }
        setenv("PATH", path.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& word : words)
        {
            argv.push_back(&word[0]);
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

LauncherProcess::~LauncherProcess()
{
    // Once the exit has been collected the system may give the process id to another program, so
    // only an uncollected child is killed; waitpid then removes its zombie.
    if (pid_ > 0 && status_ == -1)
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int LauncherProcess::WaitForExit(int timeoutMs)
{
    int raw = 0;
    if (pid_ > 0 && status_ == -1)
    {
        if (!waitForChildExit(pid_, timeoutMs, &raw))
        {
            return -1;
        }
        // An end by signal is kept as 1000 plus the signal number, 1009 for SIGKILL. That differs
        // from the uncollected -1, so a later call does not wait again.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
    }
    return status_ >= 1000 ? -1 : status_;
}

std::vector<std::string> LauncherProcess::VisibleWindows() const
{
    std::vector<std::string> windows;
    std::istringstream lines(
        RunCommand("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty())
        {
            windows.push_back(line);
        }
    }
    return windows;
}

std::string LauncherProcess::WaitForWindows(size_t count, int timeoutMs) const
{
    std::vector<std::string> windows;
    if (!XWatch().waitUntil(
            [&]
            {
                windows = VisibleWindows();
                return windows.size() == count;
            },
            timeoutMs))
    {
        return std::string();
    }
    // The toolkit lays out and draws what it has just shown before it takes the pointer's events.
    Settle();
    // back() needs a non-empty list, so waiting for 0 windows also answers "".
    return count == 0 ? std::string() : windows.back();
}

void LauncherProcess::Settle() const
{
    XWatch watch;
    for (const std::string& window : VisibleWindows())
    {
        watch.ping(std::stoul(window), 10000);
    }
}

void LauncherProcess::MovePointer(int x, int y) const
{
    RunCommand("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    Settle();
}

void LauncherProcess::PressLeft() const
{
    RunCommand("xdotool mousedown 1");
    Settle();
}

void LauncherProcess::ReleaseLeft() const
{
    RunCommand("xdotool mouseup 1");
    Settle();
}

void LauncherProcess::ClickAt(int x, int y) const
{
    MovePointer(x, y);
    RunCommand("xdotool click 1");
    Settle();
}

Geometry LauncherProcess::WaitForPlace(const std::string& window, int x, int y, int timeoutMs, int slack) const
{
    Geometry geometry;
    // The lambda stores every reading in geometry, so after a time-out the caller gets the place
    // last seen. With x 100 and slack 2, 98 to 102 pass.
    XWatch().waitUntil(
        [&]
        {
            geometry = WindowGeometry(window);
            return std::abs(geometry.x - x) <= slack && std::abs(geometry.y - y) <= slack;
        },
        timeoutMs);
    return geometry;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return output;
    }
    char buffer[256];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        output.append(buffer, read);
    }
    pclose(pipe);
    return output;
}

namespace
{

int ShellValue(const std::string& shell, const std::string& key)
{
    // In "X=12\nY=7" the key "X" is found at 0, two characters are skipped and atoi stops at the
    // line end, giving 12.
    const size_t at = shell.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
}

} // namespace

Geometry WindowGeometry(const std::string& window)
{
    const std::string shell = RunCommand("xdotool getwindowgeometry --shell " + window);
    Geometry g;
    g.x = ShellValue(shell, "X");
    g.y = ShellValue(shell, "Y");
    g.width = ShellValue(shell, "WIDTH");
    g.height = ShellValue(shell, "HEIGHT");
    return g;
}

std::string WindowName(const std::string& window)
{
    std::string name = RunCommand("xdotool getwindowname " + window);
    while (!name.empty() && name.back() == '\n')
    {
        name.pop_back();
    }
    return name;
}

Geometry ScreenGeometry()
{
    Geometry g;
    std::istringstream(RunCommand("xdotool getdisplaygeometry")) >> g.width >> g.height;
    return g;
}

void FocusWindow(const std::string& window)
{
    RunCommand("xdotool windowfocus --sync " + window);
}

Geometry PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    Geometry g;
    // A missing or short file fails the count and leaves 0, 0. The sizes are big-endian: bytes 0,
    // 0, 2, 128 give 640.
    if (in.gcount() == 24 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G')
    {
        g.width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
        g.height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    }
    return g;
}
