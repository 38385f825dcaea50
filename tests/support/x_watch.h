#pragma once

// Waits for what happens on the X server's screen (a window mapped, named, moved) without polling: the root
// window's structure events and the structure and property events of every top-level window wake the wait,
// and the condition is checked again after each. Its own connection to the display named by DISPLAY.
//
//   XWatch watch;
//   ASSERT_TRUE(watch.waitUntil([&] { return !FindTheWindow().empty(); }, 10000));

#include <functional>
#include <vector>

// A window's pixels as the X server holds them, as grey levels from 0 (black) to 255 (white), row by row.
struct GreyImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;

    int at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

class XWatch
{
  public:
    XWatch();
    ~XWatch();
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool ok() const { return display_ != nullptr; }

    // Whether ready() held, now or after an event, before timeoutMs passed.
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs);

    // Sends the toolkit of a top-level window a ping (_NET_WM_PING) and waits for its answer. The toolkit
    // answers when it reads the ping from its connection, after the events the server gave it before: the
    // pointer and key events sent so far have reached it and those before have been handled. A window that
    // is unmapped or destroyed meanwhile has nothing left to handle: true as well. False when neither comes
    // before timeoutMs.
    bool ping(unsigned long window, int timeoutMs);

    // Whether ready() held for the window's contents, now or after the window was drawn on again (the X
    // Damage extension tells), before timeoutMs passed. For a toolkit whose state shows only in what it
    // draws (a button drawn sensitive), so that a test waits for that drawing instead of for a fixed time.
    bool waitUntilDrawn(unsigned long window, const std::function<bool(const GreyImage&)>& ready,
                        int timeoutMs);

  private:
    // Takes every queued event; a new top-level window is watched from then on. True when one of them is
    // the answer to the ping with this stamp, or tells that the pinged window went.
    bool drain(long pingStamp, unsigned long pinged);
    // Structure and property events of a top-level window.
    void watchWindow(unsigned long window);
    // Sends what is queued and waits at most remainingMs for an event; false when none came.
    bool waitForEvents(int remainingMs);

    void* display_ = nullptr;
    long pingStamp_ = 0;
};
