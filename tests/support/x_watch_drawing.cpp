#include "support/deadline.h"
#include "support/x_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace
{

// One channel of a true-colour pixel (the test server's visuals are), 0 to 255: its mask gives its place.
unsigned long channelLevel(unsigned long pixel, unsigned long mask)
{
    unsigned long value = pixel & mask;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        value >>= 1;
    }
    return mask == 0 ? 0 : value * 255 / mask;
}

// The window's whole contents; an empty image when it cannot be read (gone, or not viewable).
GreyImage readWindow(Display* display, Window window)
{
    GreyImage image;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return image;
    XImage* pixels =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.grey.resize(static_cast<size_t>(image.width) * image.height);
    const Visual* visual = attributes.visual;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            const unsigned long grey =
                (channelLevel(pixel, visual->red_mask) * 299 + channelLevel(pixel, visual->green_mask) * 587 +
                 channelLevel(pixel, visual->blue_mask) * 114) /
                1000;
            image.grey[static_cast<size_t>(y) * image.width + x] = static_cast<unsigned char>(grey);
        }
    }
    XDestroyImage(pixels);
    return image;
}

} // namespace

bool XWatch::waitUntilDrawn(unsigned long window, const std::function<bool(const GreyImage&)>& ready,
                            int timeoutMs)
{
    Display* display = static_cast<Display*>(display_);
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase))
        return false;
    // One notice whenever the window goes from drawn-as-read to drawn-on again.
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    const Deadline deadline(timeoutMs);
    bool held = false;
    while (true)
    {
        // Cleared before the contents are read: drawing after the read is told, none is missed.
        XDamageSubtract(display, damage, None, None);
        if (ready(readWindow(display, window)))
        {
            held = true;
            break;
        }
        if (deadline.passed())
            break;
        if (waitForEvents(deadline.remainingMs()))
            drain(0, 0);
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    return held;
}
