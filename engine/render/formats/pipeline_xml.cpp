/*
 * Turns the XML text of a pipeline into a PipelineDesc: first the render targets under Setup, then
 * the stages under CommandQueue with their commands. That order is needed because commands name
 * targets by id, and findTarget resolves an id against the list built so far. Each command element
 * is looked up in kCommands, whose row supplies the function that fills a PipelineCommandDesc
 * through a CommandRead. Parameters carry a kind but no name, so the order in which a reader
 * appends them is their only identification. A reader's error text goes into CommandRead::message,
 * and readStage puts the stage id in front of it.
 */
#include "engine/render/formats/pipeline_xml.h"

#include "engine/render/formats/xml_values.h"
#include "platform/text_case.h"

#include <cmath>
#include <cstring>

namespace formats
{

namespace
{

// readRenderTarget passes the number of rows as a literal 3, so a new row needs that number raised
// as well.
const NamedValue kTargetFormats[] = {
    {"RGBA8", RENDER_TARGET_RGBA8},
    {"RGBA16F", RENDER_TARGET_RGBA16F},
    {"RGBA32F", RENDER_TARGET_RGBA32F},
};

// CommandRead::order() passes the number of rows as a literal 3, so a new row needs that number
// raised as well.
const NamedValue kOrders[] = {
    {"FRONT_TO_BACK", RENDERING_ORDER_FRONT_TO_BACK},
    {"BACK_TO_FRONT", RENDERING_ORDER_BACK_TO_FRONT},
    {"STATECHANGES", RENDERING_ORDER_STATECHANGES},
};

const int kMaxColorBuffers = 4;
// Must differ from kBackBufferTarget (-1), which is a valid target in a command.
const int kNoTarget = -2; // an id that names no target

// The comparison is case-sensitive and the first of several equal ids wins. A null or empty id
// gives kNoTarget, so a render target whose id is empty cannot be named by a command.
int findTarget(const PipelineDesc& pipeline, const char* id)
{
    if (!id || !*id)
        return kNoTarget;
    for (size_t i = 0; i < pipeline.renderTargets.size(); ++i)
    {
        if (pipeline.renderTargets[i].id == id)
            return static_cast<int>(i);
    }
    return kNoTarget;
}

// What a command reader has at hand: its element, the pipeline so far (for target ids) and the command to
// fill.
struct CommandRead
{
    // The reference members are bound to locals of readStage, so a CommandRead is good for one
    // reader call and must not be kept.
    const XmlNode& node;
    // Taken from the kCommands row; it lets a reader shared by several elements name the right one
    // in its message.
    const char* element;
    const PipelineDesc& pipeline;
    PipelineCommandDesc& command;
    std::string& message;

    // Returns false so that a reader can store the message and leave in one statement.
    bool fail(const std::string& text)
    {
        message = text;
        return false;
    }
    // With element "DrawGeometry2" and attribute "context" the text is "Missing DrawGeometry2
    // attribute 'context'".
    bool missing(const char* attribute)
    {
        return fail(std::string("Missing ") + element + " attribute '" + attribute + "'");
    }

    // Here and in the other appenders only the value member that matches kind is set; the rest
    // keep their defaults.
    void text(const std::string& value)
    {
        PipelineParamDesc param;
        param.kind = PipelineParamDesc::TEXT;
        param.text = value;
        command.params.push_back(param);
    }
    // An absent attribute still appends an empty text, so the parameters after it keep their
    // positions.
    void textAttribute(const char* name) { text(node.GetAttributeOr(name, "")); }
    void integer(int value)
    {
        PipelineParamDesc param;
        param.kind = PipelineParamDesc::INT;
        param.intValue = value;
        command.params.push_back(param);
    }
    void order()
    {
        integer(lookupNamedValue(attributeValue(node, "order"), kOrders, 3, false, RENDERING_ORDER_NONE));
    }
    // An absent attribute appends 0, which keeps the parameter count of the command fixed.
    void real(const char* name)
    {
        PipelineParamDesc param;
        param.kind = PipelineParamDesc::FLOAT;
        param.floatValue = floatValue(node, name, "0");
        command.params.push_back(param);
    }
    void boolean(bool value)
    {
        PipelineParamDesc param;
        param.kind = PipelineParamDesc::BOOL;
        param.boolValue = value;
        command.params.push_back(param);
    }
};

// For elements that carry no values: success still makes readStage append the command, with its
// lists empty.
bool readNothing(CommandRead&)
{
    return true;
}

bool readSwitchTarget(CommandRead& read)
{
    const char* target = attributeValue(read.node, "target");
    if (!target)
        return read.missing("target");
    // An absent target was refused above, but an empty one is valid and selects the back buffer.
    // It has to be caught here because findTarget would report it as kNoTarget.
    const int index = *target ? findTarget(read.pipeline, target) : kBackBufferTarget;
    if (index == kNoTarget)
        return read.fail("Reference to undefined render target in SwitchTarget");
    read.command.targets.push_back(index);
    return true;
}

bool readBindBuffer(CommandRead& read)
{
    const char* sampler = attributeValue(read.node, "sampler");
    const char* source = attributeValue(read.node, "sourceRT");
    if (!sampler || !source || !attributeValue(read.node, "bufIndex"))
        return read.fail("Missing BindBuffer attribute");
    // An empty sourceRT is an error here, unlike in SwitchTarget: the back buffer cannot be bound
    // as a source.
    const int index = findTarget(read.pipeline, source);
    if (index == kNoTarget)
        return read.fail("Reference to undefined render target in BindBuffer");
    read.command.targets.push_back(index);
    read.text(sampler);
    read.integer(intValue(read.node, "bufIndex", "0"));
    return true;
}

// Appends nine parameters: bools 0 to 4 for depth and colour buffers 0 to 3, then floats 5 to 8
// for R, G, B and A. No attribute is required, so this reader cannot fail.
bool readClearTarget(CommandRead& read)
{
    const char* switches[] = {"depthBuf", "colBuf0", "colBuf1", "colBuf2", "colBuf3"};
    for (const char* name : switches)
        read.boolean(switchTrueOr1(read.node, name));
    const char* colours[] = {"col_R", "col_G", "col_B", "col_A"};
    for (const char* name : colours)
        read.real(name);
    return true;
}

// Serves three rows of kCommands. Parameters: 0 context, 1 class, 2 order; only the context is
// required.
bool readDrawGeometry(CommandRead& read)
{
    const char* context = attributeValue(read.node, "context");
    if (!context)
        return read.missing("context");
    read.text(context);
    read.textAttribute("class");
    read.order();
    return true;
}

bool readDrawOverlays(CommandRead& read)
{
    const char* context = attributeValue(read.node, "context");
    if (!context)
        return read.missing("context");
    read.text(context);
    return true;
}

bool readDrawQuad(CommandRead& read)
{
    // Checked before the context, so an element lacking both reports the material. The material
    // goes into the command's materials list, leaving the context as the only parameter.
    const char* material = attributeValue(read.node, "material");
    if (!material)
        return read.missing("material");
    const char* context = attributeValue(read.node, "context");
    if (!context)
        return read.missing("context");
    read.text(context);
    read.command.materials.push_back(material);
    return true;
}

// Parameters: 0 context, 1 class, 2 noShadows, 3 order. A missing context is stored as an empty
// text, not refused as in DrawGeometry.
bool readForwardLightLoop(CommandRead& read)
{
    read.textAttribute("context");
    read.textAttribute("class");
    read.boolean(switchTrueOnly(read.node, "noShadows"));
    read.order();
    return true;
}

bool readDeferredLightLoop(CommandRead& read)
{
    read.textAttribute("context");
    read.boolean(switchTrueOnly(read.node, "noShadows"));
    return true;
}

// Parameters: 0 the uniform's name, 1 to 4 the components a to d, with 0 for an absent one. The
// material is kept in the materials list.
bool readSetUniform(CommandRead& read)
{
    const char* material = attributeValue(read.node, "material");
    if (!material)
        return read.missing("material");
    const char* uniform = attributeValue(read.node, "uniform");
    if (!uniform)
        return read.missing("uniform");
    read.text(uniform);
    const char* components[] = {"a", "b", "c", "d"};
    for (const char* name : components)
        read.real(name);
    read.command.materials.push_back(material);
    return true;
}

struct CommandKind
{
    const char* element; // compared with its case
    PipelineCommandId id;
    // Fills the command and returns true, or sets the message and returns false.
    bool (*read)(CommandRead&);
};

// findCommand searches by name and the id comes from the row, so parsing does not depend on the
// order of the rows.
const CommandKind kCommands[] = {
    {"SwitchTarget", PIPELINE_SWITCH_TARGET, readSwitchTarget},
    {"BindBuffer", PIPELINE_BIND_BUFFER, readBindBuffer},
    {"UnbindBuffers", PIPELINE_UNBIND_BUFFERS, readNothing},
    {"ClearTarget", PIPELINE_CLEAR_TARGET, readClearTarget},
    {"DrawGeometry", PIPELINE_DRAW_GEOMETRY, readDrawGeometry},
    {"DrawGeometry2", PIPELINE_DRAW_GEOMETRY2, readDrawGeometry},
    {"DrawGeometry3", PIPELINE_DRAW_GEOMETRY3, readDrawGeometry},
    {"DrawOverlays", PIPELINE_DRAW_OVERLAYS, readDrawOverlays},
    {"DrawOverlaysBack", PIPELINE_DRAW_OVERLAYS_BACK, readNothing},
    {"DrawOverlaysFront", PIPELINE_DRAW_OVERLAYS_FRONT, readNothing},
    {"DrawQuad", PIPELINE_DRAW_QUAD, readDrawQuad},
    {"DoForwardLightLoop", PIPELINE_DO_FORWARD_LIGHT_LOOP, readForwardLightLoop},
    {"DoDeferredLightLoop", PIPELINE_DO_DEFERRED_LIGHT_LOOP, readDeferredLightLoop},
    {"SetUniform", PIPELINE_SET_UNIFORM, readSetUniform},
};

const CommandKind* findCommand(const char* element)
{
    if (!element)
        return nullptr;
    for (const CommandKind& kind : kCommands)
    {
        if (std::strcmp(kind.element, element) == 0)
            return &kind;
    }
    return nullptr;
}

bool readRenderTarget(const XmlNode& node, int renderTargetSamples, PipelineDesc& pipeline,
                      FormatError& error)
{
    const char* id = attributeValue(node, "id");
    if (!id)
        return error.set("Missing RenderTarget attribute 'id'");
    const char* depthBuf = attributeValue(node, "depthBuf");
    if (!depthBuf)
        return error.set("Missing RenderTarget attribute 'depthBuf'");
    // Only presence is tested here; the later intValue call has a fallback of "0" and would hide a
    // missing attribute.
    if (!attributeValue(node, "numColBufs"))
        return error.set("Missing RenderTarget attribute 'numColBufs'");
    const char* formatName = attributeValue(node, "format");
    // No format attribute means RGBA8, while a name that is not in the table gives -1 and is
    // refused below.
    const int format =
        formatName ? lookupNamedValue(formatName, kTargetFormats, 3, false, -1) : RENDER_TARGET_RGBA8;
    if (format < 0)
        return error.set("Unknown RenderTarget format");
    const int numColBufs = intValue(node, "numColBufs", "0");
    // The unsigned comparison covers both ends of the range: 0 to 4 pass, and -1 becomes
    // 4294967295 and is dropped like 5. A command that names a dropped target then fails as a
    // reference to an undefined one.
    if (static_cast<unsigned>(numColBufs) > static_cast<unsigned>(kMaxColorBuffers))
        return true; // dropped without a message
    PipelineRenderTargetDesc target;
    target.id = id;
    // Any other text, "1" included, means no depth buffer.
    target.depthBuf = platform::EqualsIgnoringAsciiCase(depthBuf, "true");
    target.numColBufs = numColBufs;
    target.format = static_cast<RenderTargetFormat>(format);
    const int maxSamples = intValue(node, "maxSamples", "0");
    // With a cap of 4, a maxSamples of 8 gives 4 and a maxSamples of 2 stays 2.
    target.samples = maxSamples < renderTargetSamples ? maxSamples : renderTargetSamples;
    target.width = static_cast<uint32_t>(intValue(node, "width", "0"));
    target.height = static_cast<uint32_t>(intValue(node, "height", "0"));
    target.scale = floatValue(node, "scale", "1");
    pipeline.renderTargets.push_back(std::move(target));
    return true;
}

// Fills the stage appended last; on an error the stage keeps the commands read before the failing one.
bool readStage(const XmlNode& node, PipelineDesc& pipeline, FormatError& error)
{
    // The caller must have appended the stage. The reference stays valid because nothing is added
    // to pipeline.stages while the commands are read.
    PipelineStageDesc& stage = pipeline.stages.back();
    stage.id = node.GetAttributeOr("id", "");
    stage.enabled = switchDefaultOn(node, "enabled");
    stage.link = node.GetAttributeOr("link", "");
    const int children = node.GetChildCount();
    for (int i = 0; i < children; ++i)
    {
        const XmlNode child = node.GetChildNode(i);
        const CommandKind* kind = findCommand(child.GetName());
        // Unknown elements are skipped without an error.
        if (!kind)
            continue;
        PipelineCommandDesc command;
        command.command = kind->id;
        std::string message;
        // The initialisers follow the member order of CommandRead. command is a local that joins
        // the stage only on success, so a half-filled command never reaches the description.
        CommandRead read = {child, kind->element, pipeline, command, message};
        if (!kind->read(read))
            return error.set("Error in stage '" + stage.id + "': " + message);
        stage.commands.push_back(std::move(command));
    }
    return true;
}

} // namespace

bool readPipelineXml(const char* data, uint64_t size, int renderTargetSamples, PipelineDesc& pipeline,
                     FormatError& error)
{
    pipeline = PipelineDesc();
    XmlNode root;
    if (!parseXmlBlock(data, size, "Pipeline", root, error))
        return false;
    const XmlNode setup = root.GetChildNode("Setup");
    // The search position that GetChildNode moves on with each match; it is set back to 0 before
    // the stages because they are searched in another element.
    int index = 0;
    for (XmlNode node = setup.GetChildNode("RenderTarget", &index); !node.IsEmpty();
         node = setup.GetChildNode("RenderTarget", &index))
    {
        if (!readRenderTarget(node, renderTargetSamples, pipeline, error))
            return false;
    }
    const XmlNode queue = root.GetChildNode("CommandQueue");
    index = 0;
    for (XmlNode node = queue.GetChildNode("Stage", &index); !node.IsEmpty();
         node = queue.GetChildNode("Stage", &index))
    {
        // Appended before it is read, so a failing stage stays in the description with the
        // commands it already has.
        pipeline.stages.emplace_back();
        if (!readStage(node, pipeline, error))
            return false;
    }
    return true;
}

uint32_t renderTargetSide(uint32_t size, float scale, uint32_t viewport)
{
    auto side = [scale](uint32_t base)
    {
        const double scaled = std::nearbyint(static_cast<double>(base) * static_cast<double>(scale));
        if (!(scaled > 0.0)) // also not a number
            return 0u;
        // Converting a double beyond the range of uint32_t is undefined in C++, so the limit is
        // applied before the cast.
        if (scaled >= 4294967295.0)
            return 0xFFFFFFFFu;
        return static_cast<uint32_t>(scaled);
    };
    // The fallback tests the scaled result, not size itself. A size of 1 at scale 0.25 rounds to
    // 0, so a viewport of 800 gives 200; a size of 5 at scale 0.5 is 2.5 and rounds to 2.
    const uint32_t scaled = side(size);
    return scaled != 0 ? scaled : side(viewport);
}

} // namespace formats
