#include "support/x_watch.h"

#include "support/deadline.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace
{

Display* asDisplay(void* display)
{
    return static_cast<Display*>(display);
}

// A window that goes while it is being watched makes its request fail: that is no fault of the test. (The
// handler is the process's: the test's other X calls get it too.)
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XWatch::XWatch() : display_(XOpenDisplay(nullptr))
{
    Display* display = asDisplay(display_);
    if (display == nullptr)
        return;
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            watchWindow(children[i]);
        if (children != nullptr)
            XFree(children);
    }
    XSync(display, False);
}

XWatch::~XWatch()
{
    if (display_ != nullptr)
        XCloseDisplay(asDisplay(display_));
}

void XWatch::watchWindow(unsigned long window)
{
    XSelectInput(asDisplay(display_), window, StructureNotifyMask | PropertyChangeMask);
}

bool XWatch::drain(long pingStamp, unsigned long pinged)
{
    Display* display = asDisplay(display_);
    const Atom pingAtom = XInternAtom(display, "_NET_WM_PING", False);
    bool over = false;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display))
            watchWindow(event.xcreatewindow.window);
        else if (event.type == ClientMessage && pingStamp != 0 && event.xclient.format == 32 &&
                 static_cast<Atom>(event.xclient.data.l[0]) == pingAtom &&
                 event.xclient.data.l[1] == pingStamp)
            over = true;
        else if ((event.type == UnmapNotify && event.xunmap.window == pinged) ||
                 (event.type == DestroyNotify && event.xdestroywindow.window == pinged))
            over = pinged != 0;
    }
    return over;
}

bool XWatch::waitForEvents(int remainingMs)
{
    // Events that came in with the reply to a request made since the last drain (a window's contents read,
    // its attributes asked) already wait in the connection's queue, and the socket has nothing more to
    // tell: waiting on it would sleep through them until the deadline.
    if (XEventsQueued(asDisplay(display_), QueuedAfterFlush) > 0)
        return true;
    pollfd watched = {ConnectionNumber(asDisplay(display_)), POLLIN, 0};
    return poll(&watched, 1, remainingMs) > 0;
}

bool XWatch::waitUntil(const std::function<bool()>& ready, int timeoutMs)
{
    if (display_ == nullptr)
        return ready();
    const Deadline deadline(timeoutMs);
    drain(0, 0);
    while (!ready())
    {
        if (deadline.passed())
            return false;
        if (waitForEvents(deadline.remainingMs()))
            drain(0, 0);
    }
    return true;
}

bool XWatch::ping(unsigned long window, int timeoutMs)
{
    Display* display = asDisplay(display_);
    if (display == nullptr)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
    event.xclient.data.l[1] = ++pingStamp_;
    event.xclient.data.l[2] = static_cast<long>(window);
    // Watched before the ping goes, so that its going is seen too.
    watchWindow(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    // A window gone before the watch began sends no event of its going.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return true;
    const Deadline deadline(timeoutMs);
    while (!drain(pingStamp_, window))
    {
        if (deadline.passed())
            return false;
        waitForEvents(deadline.remainingMs());
    }
    return true;
}
