// The driver's own words for the report. The one place outside the render core's device that asks OpenGL
// anything: three strings, read once at start-up.

#include "engine/host/system_report/system_report.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/gl/gl_headers.h"

namespace
{

const char* DriverText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

GraphicsFacts ReadGraphicsFacts()
{
    GraphicsFacts facts;
    facts.vendor = DriverText(GL_VENDOR);
    facts.renderer = DriverText(GL_RENDERER);
    facts.version = DriverText(GL_VERSION);
    facts.has_extension = hasGlExtension;
    return facts;
}
