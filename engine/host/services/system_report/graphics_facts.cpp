// The driver's own words for the report, read once at start-up through the render core.

#include "engine/host/services/system_report/system_report.h"
#include "engine/render/api/render_api.h"

GraphicsFacts ReadGraphicsFacts()
{
    GraphicsFacts facts;
    facts.vendor = getDriverString(DRIVER_VENDOR);
    facts.renderer = getDriverString(DRIVER_RENDERER);
    facts.version = getDriverString(DRIVER_VERSION);
    facts.has_extension = hasDriverExtension;
    return facts;
}
