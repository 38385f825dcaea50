// The window and the driver as the engine host asks for them.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/device/render_device.h"
#include "engine/render/device/window_output.h"
#include "engine/render/gl/gl_extensions.h"

namespace
{

// The running core's device found them; without one, nothing beyond OpenGL 1.1 is known.
GlFeatures coreGlFeatures()
{
    const RenderDevice* device = renderCore() != nullptr ? renderCore()->device.get() : nullptr;
    return device != nullptr ? device->features : GlFeatures();
}

} // namespace

int getFeatureLevel()
{
    return coreGlFeatures().featureLevel;
}

int getSupportedLevel()
{
    return coreGlFeatures().supportedLevel;
}

void clearWindow(float r, float g, float b, float a)
{
    window_output::clearColorAndDepth(r, g, b, a);
}

void enableMultisample()
{
    window_output::enableMultisample();
}

bool readWindowPixels(int width, int height, void* pixels, int bufferSize)
{
    return bufferSize > 0 &&
           window_output::readBackBuffer(width, height, pixels, static_cast<size_t>(bufferSize));
}

const char* getDriverString(int which)
{
    return window_output::driverString(which);
}

bool hasDriverExtension(const char* name)
{
    return hasGlExtension(name);
}
