/*
 * Runs the engine program as a child process in a scratch folder, drives it with xdotool and
 * follows it through the "trace: " lines that it writes to stderr.txt there. Positions in that log
 * are byte offsets: a wait starts at one and returns the offset just after the line it matched, so
 * nested calls make each step look only past the step before. A failed step gives npos, which no
 * later wait can match, so one check at the end of a chain is enough. Presses note their release
 * command in releases_ until it is sent, since the X server would otherwise keep a key down after
 * the test.
 */
#include "host_entry/engine_process.h"

#include "support/child_exit.h"
#include "support/folder_watch.h"
#include "support/x_watch.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace engine_test
{

// Looks only at the variable and opens no connection; set but empty counts as no display.
bool IsDisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// The shell parses the command, so callers quote their paths. The exit status is dropped, and a
// pipe that can't be opened gives the same empty string as a command without output.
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
    // Trimmed so that a single printed line, such as a window id, can go straight into another
    // command.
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

// A file that doesn't exist yet reads as empty, so a wait may begin before the child has created
// its log.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// std::stoul throws on an empty id, so the window must have been found before this is called.
bool ToolkitHandledInput(const std::string& window, int timeout_ms)
{
    return XWatch().ping(std::stoul(window), timeout_ms);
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
    // Asks for two 32-bit items, the width and height that precede the first icon's pixels. A
    // window without the property still gives Success, but with format 0 and no items, hence the
    // further checks.
    if (XGetWindowProperty(display, std::stoul(window), icon, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 2)
    {
        // Xlib hands out format 32 items as longs, which are 8 bytes each on 64-bit Linux; read as
        // 32-bit integers, the second value would be the upper half of the width.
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
    // Selected before the window is mapped: otherwise no MapNotify would arrive and the loop below
    // would block for good.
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

// The folder is emptied first, so no log of an earlier run can satisfy a wait. Its path is made
// from the working directory because the child opens stderr.txt by it after its own chdir.
EngineProcess::EngineProcess(const std::string& name) : pid_(-1)
{
    char cwd[4096];
    folder_ = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/run_" + name;
    RunCommand("rm -rf '" + folder_ + "' && mkdir -p '" + folder_ + "'");
}

// A child still running gets no time to end by itself. The releases follow for whatever a test
// that stopped early left pressed.
EngineProcess::~EngineProcess()
{
    if (pid_ > 0)
    {
        WaitForExit(0);
    }
    for (const std::string& release : releases_)
    {
        Xdo(release);
    }
}

// Called before the press is sent, so that the release is on record whatever happens next.
void EngineProcess::Pressed(const std::string& release) const
{
    releases_.insert(release);
}

void EngineProcess::Released(const std::string& release) const
{
    releases_.erase(release);
    Xdo(release);
}

// Links the packs instead of copying them; -f replaces links already there.
void EngineProcess::AddCorePacks(const std::string& folder)
{
    const std::string core = std::string(VELMOTH_CORE_DATA) + "/packs/";
    const std::string packs = folder + "/DataPC/packs/";
    RunCommand("mkdir -p '" + packs + "' && ln -sf '" + core + "core.erp' '" + core + "core2.erp' '" + core +
               "Loading.eim' '" + packs + "'");
}

// Returns in the parent right after the fork, without waiting for the program to come up. A failed
// chdir or exec shows only later, as exit code 127 from WaitForExit.
void EngineProcess::Start(const std::vector<std::string>& arguments, bool dialogs)
{
    // A DataPC already in the folder is left as it is.
    if (core_packs_ && !FileExists(folder_ + "/DataPC"))
    {
        AddCorePacks(folder_);
    }
    std::string program = VELMOTH_ENGINE_PROGRAM;
    std::string errors = folder_ + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0)
    {
        // The child leaves with _exit on failure, so it neither flushes its copy of the test
        // program's output buffers nor runs that program's exit handlers.
        if (chdir(folder_.c_str()) != 0)
        {
            _exit(127);
        }
        // Truncates the log, so offsets taken before a second Start no longer hold.
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
        setenv("VELMOTH_TRACE", "1", 1);
        if (dialogs)
        {
            // The variable may be inherited from the environment of the tests; these changes touch
            // the child alone.
            unsetenv("VELMOTH_NO_DIALOGS");
            setenv("NO_AT_BRIDGE", "1", 1); // no accessibility bus under the test server
            // The toolkit's recent files and settings stay in the scratch folder: the file chooser opens on
            // the files earlier runs chose otherwise, and the settings store would look for a session bus.
            setenv("XDG_DATA_HOME", (folder_ + "/toolkit_data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder_ + "/toolkit_config").c_str(), 1);
            setenv("GSETTINGS_BACKEND", "memory", 1);
        }
        else
        {
            setenv("VELMOTH_NO_DIALOGS", "1", 1);
        }
        // The pointers refer to strings that live until execv, and the list must end with a null:
        // {"Test.eb5"} becomes program, "Test.eb5", null.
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

// Gives the exit code, or 128 plus the signal number for a child ended by a signal: 139 for
// SIGSEGV (11). -1 means no child, or one killed here after the timeout. Every path leaves pid_ at
// -1, so a reaped process is never waited for or signalled again.
int EngineProcess::WaitForExit(int timeout_ms)
{
    if (pid_ <= 0)
    {
        return -1;
    }
    int status = 0;
    if (!waitForChildExit(pid_, timeout_ms, &status))
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string EngineProcess::Errors() const
{
    return ReadFile(folder_ + "/stderr.txt");
}

namespace
{

// The offset just after the first whole "trace: " line at or after offset that matches, or npos.
size_t FindTraceLine(const std::string& errors, size_t offset,
                     const std::function<bool(const std::string&)>& matches)
{
    // For "trace: input keys=''" and its newline at offset 0, the line ends at 20 and the result
    // is 21, the start of the next line. An offset of npos skips the loop.
    size_t at = offset;
    while (at < errors.size())
    {
        size_t line_end = errors.find('\n', at);
        if (line_end == std::string::npos)
        {
            break; // a line still being written
        }
        std::string line = errors.substr(at, line_end - at);
        if (line.compare(0, 7, "trace: ") == 0 && matches(line.substr(7)))
        {
            return line_end + 1;
        }
        at = line_end + 1;
    }
    return std::string::npos;
}

// Whether the input trace's text of this kind has one of the words.
bool InputTextHas(const std::string& trace, const std::string& kind, const std::vector<std::string>& words)
{
    if (trace.compare(0, 6, "input ") != 0)
    {
        return false;
    }
    size_t start = trace.find(" " + kind + "='");
    if (start == std::string::npos)
    {
        return false;
    }
    // Steps over the blank, the kind, the equals sign and the quote: in "input keys=' A_DOWN'" the
    // match is at 5 and the text starts at 5 + 4 + 3 = 12.
    start += kind.size() + 3;
    std::istringstream text(trace.substr(start, trace.find('\'', start) - start));
    std::string word;
    while (text >> word)
    {
        for (const std::string& wanted : words)
        {
            // Whole words are compared, so MOUSEDX_3 isn't met by MOUSEDX_30.
            if (word == wanted)
            {
                return true;
            }
        }
    }
    return false;
}

// The engine's name of a key from xdotool's.
std::string EngineKeyName(const std::string& key)
{
    struct Named
    {
        const char* xdotool;
        const char* engine;
    };
    // Names that upper-casing alone would get wrong belong here: "ctrl" would become CTRL. Others
    // just change case, "w" to W, and "3" stays 3.
    static const Named names[] = {{"ctrl", "LCONTROL"}, {"Return", "RETURN"}, {"Tab", "TAB"}};
    for (const Named& named : names)
    {
        if (key == named.xdotool)
        {
            return named.engine;
        }
    }
    std::string name = key;
    for (char& c : name)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

std::string EngineButtonName(int button)
{
    return button == 1 ? "MOUSELEFT" : button == 2 ? "MOUSEMIDDLE" : "MOUSERIGHT";
}

} // namespace

// The text may stand anywhere in the line after "trace: ", and lines already logged past offset
// count too. Gives npos on timeout.
size_t EngineProcess::WaitForTrace(const std::string& text, size_t offset, int timeout_ms) const
{
    size_t found = std::string::npos;
    WaitForFiles(
        [&]
        {
            found =
                FindTraceLine(Errors(), offset,
                              [&](const std::string& line) { return line.find(text) != std::string::npos; });
            return found != std::string::npos;
        },
        timeout_ms);
    return found;
}

// One of the words is enough, which lets a release match as either _UP or _DOUBLE_CLICK.
size_t EngineProcess::WaitForInput(const std::string& kind, const std::vector<std::string>& words,
                                   size_t offset, int timeout_ms) const
{
    size_t found = std::string::npos;
    WaitForFiles(
        [&]
        {
            found = FindTraceLine(Errors(), offset,
                                  [&](const std::string& line) { return InputTextHas(line, kind, words); });
            return found != std::string::npos;
        },
        timeout_ms);
    return found;
}

bool EngineProcess::WaitForFiles(const std::function<bool()>& ready, int timeout_ms) const
{
    return FolderWatch(folder_).waitUntil(ready, timeout_ms);
}

size_t EngineProcess::KeyDown(const std::string& key, size_t offset) const
{
    Pressed("keyup " + key);
    Xdo("keydown " + key);
    return WaitForInput("keys", {EngineKeyName(key) + "_DOWN"}, offset);
}

// The release is sent even when offset is npos, so a failed press earlier in a chain doesn't leave
// the key down. A quick second release shows as a double click instead of _UP.
size_t EngineProcess::KeyUp(const std::string& key, size_t offset) const
{
    KeyUpUnseen(key);
    const std::string name = EngineKeyName(key);
    return WaitForInput("keys", {name + "_UP", name + "_DOUBLE_CLICK"}, offset);
}

void EngineProcess::KeyUpUnseen(const std::string& key) const
{
    Released("keyup " + key);
}

size_t EngineProcess::ButtonDown(int button, size_t offset) const
{
    Pressed("mouseup " + std::to_string(button));
    Xdo("mousedown " + std::to_string(button));
    return WaitForInput("buttons", {EngineButtonName(button) + "_DOWN"}, offset);
}

size_t EngineProcess::ButtonUp(int button, size_t offset) const
{
    Released("mouseup " + std::to_string(button));
    const std::string name = EngineButtonName(button);
    return WaitForInput("buttons", {name + "_UP", name + "_DOUBLE_CLICK"}, offset);
}

// Waits for two frames with Ctrl down, the second searched from the end of the first, before the
// caller sends another key.
size_t EngineProcess::HoldCtrl(size_t offset) const
{
    size_t pressed = KeyDown("ctrl", offset);
    return pressed == std::string::npos ? pressed : WaitForInput("keys", {"LCONTROL_DOWN"}, pressed);
}

// Expects Ctrl to be held already, and lets one more frame pass after the one that showed the
// release.
size_t EngineProcess::TapWithCtrl(const std::string& key, size_t offset) const
{
    size_t released = KeyUp(key, KeyDown(key, offset));
    return released == std::string::npos ? released : WaitForTrace("input ", released);
}

size_t EngineProcess::ReleaseCtrl(size_t offset) const
{
    return KeyUp("ctrl", offset);
}

size_t EngineProcess::DeveloperKey(const std::string& key) const
{
    return ReleaseCtrl(TapWithCtrl(key, HoldCtrl(Now())));
}

int EngineProcess::ExitWithCtrlF12()
{
    HoldCtrl(Now());
    // F12 doesn't go through KeyDown, which would wait for a frame showing it; the program's exit
    // is awaited instead.
    Pressed("keyup F12");
    Xdo("keydown F12");
    const int code = WaitForExit(10000);
    // The program is gone: nothing shows the releases any more.
    KeyUpUnseen("F12");
    KeyUpUnseen("ctrl");
    return code;
}

std::string EngineProcess::FindWindow(int timeout_ms, const std::string& title) const
{
    std::string window;
    XWatch().waitUntil(
        [&]
        {
            // With --all a window must match both the process and the title; xdotool's default
            // accepts either. The anchors demand the full title, which is read as a regular
            // expression.
            std::string found =
                Xdo("search --all --onlyvisible --pid " + std::to_string(pid_) + " --name '^" + title + "$'");
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        },
        timeout_ms);
    return window;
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
    // Clamped because substr throws for a start past the end; npos thus gives no lines.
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
