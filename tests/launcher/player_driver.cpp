#include "player_driver.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

LauncherProcess::LauncherProcess(const std::string& program, const std::string& folder,
                                 const std::vector<std::string>& arguments, const std::string& extraPath)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string path = extraPath.empty()
                                 ? std::string(std::getenv("PATH") ? std::getenv("PATH") : "")
                                 : extraPath + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    pid_ = fork();
    if (pid_ == 0)
    {
        if (chdir(folder.c_str()) != 0)
        {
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
    if (pid_ > 0 && status_ == -1)
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int LauncherProcess::WaitForExit(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && status_ == -1)
    {
        int raw = 0;
        const pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_)
        {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
            break;
        }
        if (std::chrono::steady_clock::now() > end)
        {
            return -1;
        }
        SleepMs(20);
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        const std::vector<std::string> windows = VisibleWindows();
        if (windows.size() == count)
        {
            // Give the toolkit a moment to lay out and draw what it just mapped.
            SleepMs(300);
            return count == 0 ? std::string() : windows.back();
        }
        SleepMs(50);
    }
    return std::string();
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

// The menu reads the pointer's state when it handles a motion event, not the state the event carried: each
// step waits long enough for the program (slow under the sanitizers) to handle the events of the previous
// one.
const int kStepMs = 150;

void MovePointer(int x, int y)
{
    RunCommand("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    SleepMs(kStepMs);
}

void PressLeft()
{
    RunCommand("xdotool mousedown 1");
    SleepMs(kStepMs);
}

void ReleaseLeft()
{
    RunCommand("xdotool mouseup 1");
    SleepMs(kStepMs);
}

void ClickAt(int x, int y)
{
    MovePointer(x, y);
    SleepMs(100);
    RunCommand("xdotool click 1");
    SleepMs(100);
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Geometry PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    Geometry g;
    if (in.gcount() == 24 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G')
    {
        g.width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
        g.height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    }
    return g;
}
