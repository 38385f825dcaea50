#include "host_entry/engine_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>

namespace engine_test
{

bool IsDisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return output;
    }
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        output.append(buffer, n);
    }
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
    {
        output.pop_back();
    }
    return output;
}

std::string Xdo(const std::string& arguments)
{
    return RunCommand("xdotool " + arguments + " 2>/dev/null");
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GetWindowIconSize(const std::string& window, int* width, int* height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return false;
    }
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, std::stoul(window), icon, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 2)
    {
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        *width = static_cast<int>(values[0]);
        *height = static_cast<int>(values[1]);
        found = true;
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

OtherWindow::OtherWindow() : display_(XOpenDisplay(nullptr)), window_(0)
{
    Display* display = static_cast<Display*>(display_);
    if (display == nullptr)
    {
        return;
    }
    window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 1100, 900, 60, 40, 0, 0, 0);
    XStoreName(display, window_, "focus thief");
    XSelectInput(display, window_, StructureNotifyMask);
    XMapWindow(display, window_);
    // Mapped before anyone gives it the focus.
    XEvent event;
    do
    {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
}

OtherWindow::~OtherWindow()
{
    if (display_ != nullptr)
    {
        XDestroyWindow(static_cast<Display*>(display_), window_);
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

void OtherWindow::TakeFocus() const
{
    Xdo("windowfocus --sync " + std::to_string(window_));
}

EngineProcess::EngineProcess(const std::string& name) : pid_(-1)
{
    char cwd[4096];
    folder_ = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/run_" + name;
    RunCommand("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "'");
}

EngineProcess::~EngineProcess()
{
    if (pid_ > 0)
    {
        WaitForExit(0);
    }
}

void EngineProcess::Start(const std::vector<std::string>& arguments, bool dialogs)
{
    std::string program = VELMOTH_ENGINE_PROGRAM;
    std::string errors = folder_ + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0)
    {
        if (chdir(folder_.c_str()) != 0)
        {
            _exit(127);
        }
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
        setenv("VELMOTH_TRACE", "1", 1);
        if (dialogs)
        {
            unsetenv("VELMOTH_NO_DIALOGS");
            setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus under the test server
        }
        else
        {
            setenv("VELMOTH_NO_DIALOGS", "1", 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
        {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
}

int EngineProcess::WaitForExit(int timeout_ms)
{
    if (pid_ <= 0)
    {
        return -1;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (true)
    {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
        {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= end)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        SleepMs(20);
    }
}

std::string EngineProcess::Errors() const
{
    return ReadFile(folder_ + "/stderr.txt");
}

size_t EngineProcess::WaitForTrace(const std::string& text, size_t offset, int timeout_ms) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do
    {
        std::string errors = Errors();
        size_t at = offset;
        while (at < errors.size())
        {
            size_t line_end = errors.find('\n', at);
            if (line_end == std::string::npos)
            {
                break; // a line still being written
            }
            std::string line = errors.substr(at, line_end - at);
            if (line.compare(0, 7, "trace: ") == 0 && line.find(text) != std::string::npos)
            {
                return line_end + 1;
            }
            at = line_end + 1;
        }
        SleepMs(20);
    } while (std::chrono::steady_clock::now() < end);
    return std::string::npos;
}

std::string EngineProcess::FindWindow(int timeout_ms, const std::string& title) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do
    {
        std::string found =
            Xdo("search --all --onlyvisible --pid " + std::to_string(pid_) + " --name '^" + title + "$'");
        if (!found.empty())
        {
            return found.substr(0, found.find('\n'));
        }
        SleepMs(50);
    } while (std::chrono::steady_clock::now() < end);
    return "";
}

std::string EngineProcess::FocusWindow()
{
    std::string window = FindWindow();
    if (!window.empty())
    {
        Xdo("windowfocus --sync " + window);
    }
    return window;
}

std::vector<std::string> EngineProcess::InputTraces(size_t offset) const
{
    std::vector<std::string> lines;
    std::string errors = Errors();
    std::istringstream in(errors.substr(offset < errors.size() ? offset : errors.size()));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 13, "trace: input ") == 0)
        {
            lines.push_back(line.substr(13));
        }
    }
    return lines;
}

} // namespace engine_test
