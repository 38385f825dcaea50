#pragma once

// Pipeline files (".epi"): the render targets a camera's frame needs and the stages of commands that draw it.
// Commands name targets by their index in the description; the Material resources that commands and stage
// links name are listed by name for the Pipeline resource to add.

#include "engine/render/formats/format_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

enum RenderTargetFormat
{
    RENDER_TARGET_RGBA8 = 0,
    RENDER_TARGET_RGBA16F = 1,
    RENDER_TARGET_RGBA32F = 2,
};

enum RenderingOrder
{
    RENDERING_ORDER_NONE = 0,
    RENDERING_ORDER_FRONT_TO_BACK = 1,
    RENDERING_ORDER_BACK_TO_FRONT = 2,
    RENDERING_ORDER_STATECHANGES = 3,
};

// The command's position in the file format's table of command elements.
enum PipelineCommandId
{
    PIPELINE_SWITCH_TARGET = 0,
    PIPELINE_BIND_BUFFER = 1,
    PIPELINE_UNBIND_BUFFERS = 2,
    PIPELINE_CLEAR_TARGET = 3,
    PIPELINE_DRAW_GEOMETRY = 4,
    PIPELINE_DRAW_GEOMETRY2 = 5,
    PIPELINE_DRAW_GEOMETRY3 = 6,
    PIPELINE_DRAW_OVERLAYS = 7,
    PIPELINE_DRAW_OVERLAYS_BACK = 8,
    PIPELINE_DRAW_OVERLAYS_FRONT = 9,
    PIPELINE_DRAW_QUAD = 10,
    PIPELINE_DO_FORWARD_LIGHT_LOOP = 11,
    PIPELINE_DO_DEFERRED_LIGHT_LOOP = 12,
    PIPELINE_SET_UNIFORM = 13,
};

struct PipelineRenderTargetDesc
{
    std::string id;
    bool depthBuf = false;
    int numColBufs = 0; // 0 to 4
    RenderTargetFormat format = RENDER_TARGET_RGBA8;
    uint32_t width = 0; // 0: follow the viewport
    uint32_t height = 0;
    int samples = 0; // the smaller of maxSamples and the render-target samples option
    float scale = 1.0f;
};

// One value of a command: a text, or a 4-byte value read as an int, a float or a bool.
struct PipelineParamDesc
{
    enum Kind
    {
        TEXT,
        INT,
        FLOAT,
        BOOL,
    };
    Kind kind = TEXT;
    std::string text;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
};

const int kBackBufferTarget = -1;

struct PipelineCommandDesc
{
    PipelineCommandId command = PIPELINE_SWITCH_TARGET;
    std::vector<int>
        targets; // indices into the render targets; kBackBufferTarget for the window's back buffer
    std::vector<PipelineParamDesc> params;
    std::vector<std::string> materials; // Material resources the command holds
};

struct PipelineStageDesc
{
    std::string id;
    bool enabled = true;
    std::string link; // Material resource merged into the stage's materials; empty: none
    std::vector<PipelineCommandDesc> commands;
};

struct PipelineDesc
{
    std::vector<PipelineRenderTargetDesc> renderTargets;
    std::vector<PipelineStageDesc> stages;
};

// data is the resource's block with its appended NUL; renderTargetSamples is the option that caps the
// targets' multisample counts. Errors: "Data block not NULL-terminated", the XML reader's text (with its
// line), "Missing RenderTarget attribute 'id'" ('depthBuf', 'numColBufs'), "Unknown RenderTarget format", and
// "Error in stage '<id>': " followed by the command's message. On an error the description holds what was
// read before it (the failing stage with the commands before the failing one), so the resource can add the
// materials named so far.
bool readPipelineXml(const char* data, uint64_t size, int renderTargetSamples, PipelineDesc& pipeline,
                     FormatError& error);

// A target's side in pixels: size x scale, or viewport x scale for a size of 0, rounded to the nearest
// integer with halves to even. Negative, not-a-number and oversized results are held at 0 and 0xFFFFFFFF.
uint32_t renderTargetSide(uint32_t size, float scale, uint32_t viewport);

} // namespace formats
