/*
 * Maps numeric option ids to typed fields and back, with a float as the common form for every
 * value. setOption rounds the value for integer options and tests it against zero for switches,
 * while getOption turns the field into a float again. The shadow map size alone takes a longer
 * path: setShadowMapSize checks it and has the installed resizer accept it before the field
 * changes.
 */
#include "engine/render/core/engine_config.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/core/option_rounding.h"

namespace
{

// Powers of two from 128 to 2048 pass, so 1000 and 4096 are refused.
bool IsShadowMapSize(int size)
{
    return size == 128 || size == 256 || size == 512 || size == 1024 || size == 2048;
}

} // namespace

bool EngineConfig::setOption(int id, float value, MessageQueue* warnings)
{
    const int asInt = RoundToInt(value);
    // 0.25 and -1 switch an option on, while 0 and -0 switch it off.
    const bool asBool = value != 0.0f; // NaN counts as on

    switch (id)
    {
    case OptLogLevelLimit:
        logLevelLimit = asInt;
        return true;
    case OptMessageQueueSize:
        messageQueueSize = asInt;
        return true;
    case OptTrilinearMipmaps:
        trilinearMipmaps = asBool;
        return true;
    case OptAnisotropyLimit:
        anisotropyLimit = asInt;
        return true;
    case OptReserved5:
        reserved5 = asBool;
        return true;
    case OptTextureLoading:
        textureLoading = asBool;
        return true;
    case OptNoFrameInterpolation:
        noFrameInterpolation = asBool;
        return true;
    case OptShadowMapSize:
        // False here means a size outside the list or a failed resize, and the old size stays in
        // both cases.
        return setShadowMapSize(asInt, warnings);
    case OptRenderTargetSamples:
        renderTargetSamples = asInt;
        return true;
    case OptWireframe:
        wireframe = asBool;
        return true;
    case OptDebugView:
        debugView = asBool;
        return true;
    case OptShaderDumpOnError:
        shaderDumpOnError = asBool;
        return true;
    default:
        return false;
    }
}

// A switch reads back as exactly 1 or 0, so one set with 0.25 returns 1. An unknown id gives 0,
// the same as a switch that is off, whereas setOption reports such an id with false.
float EngineConfig::getOption(int id) const
{
    switch (id)
    {
    case OptLogLevelLimit:
        return static_cast<float>(logLevelLimit);
    case OptMessageQueueSize:
        return static_cast<float>(messageQueueSize);
    case OptTrilinearMipmaps:
        return trilinearMipmaps ? 1.0f : 0.0f;
    case OptAnisotropyLimit:
        return static_cast<float>(anisotropyLimit);
    case OptReserved5:
        return reserved5 ? 1.0f : 0.0f;
    case OptTextureLoading:
        return textureLoading ? 1.0f : 0.0f;
    case OptNoFrameInterpolation:
        return noFrameInterpolation ? 1.0f : 0.0f;
    case OptShadowMapSize:
        return static_cast<float>(shadowMapSize);
    case OptRenderTargetSamples:
        return static_cast<float>(renderTargetSamples);
    case OptWireframe:
        return wireframe ? 1.0f : 0.0f;
    case OptDebugView:
        return debugView ? 1.0f : 0.0f;
    case OptShaderDumpOnError:
        return shaderDumpOnError ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

bool EngineConfig::setShadowMapSize(int size, MessageQueue* warnings)
{
    // Setting the current size again succeeds without calling the resizer.
    if (size == shadowMapSize)
        return true;
    if (!IsShadowMapSize(size))
        return false;
    // Without a resizer the size is simply stored.
    if (shadowMapResizer_ != nullptr && !shadowMapResizer_(shadowMapOwner_, size))
    {
        // The warning passes the level limit of this same config, so a low logLevelLimit drops it.
        if (warnings != nullptr)
            queueMessageTo(*warnings, *this, MessageWarning, "Failed to create shadow map");
        // shadowMapSize still holds the old value here. If going from 512 to 2048 fails, the
        // resizer is called again with 512 and the field remains 512.
        shadowMapResizer_(shadowMapOwner_, shadowMapSize);
        return false;
    }
    shadowMapSize = size;
    return true;
}
