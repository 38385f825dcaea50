// Pipeline files and the sizes of their render targets.

#include "engine/render/formats/pipeline_xml.h"
#include "render_formats/fixture_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace formats;

namespace
{

// samplesOption limits the sample count a render target gets; tests that do not look at samples
// leave it at 0. The size includes the NUL at the end of the text, as in a loader's block.
bool read(const std::string& text, PipelineDesc& pipeline, FormatError& error, int samplesOption = 0)
{
    return readPipelineXml(text.c_str(), text.size() + 1, samplesOption, pipeline, error);
}

// The params of a command written as text, so that a whole list compares in one line.
std::string params(const PipelineCommandDesc& command)
{
    std::string out;
    for (const PipelineParamDesc& param : command.params)
    {
        // Puts a space before a param unless it is the first. Testing for empty text works because
        // a param of these kinds writes at least one character: even an empty TEXT leaves its two
        // quotes.
        if (!out.empty())
            out += " ";
        // The kind says which value field counts. The written forms keep the kinds apart, so that
        // a param stored with the wrong kind fails the comparison even when its value looks right:
        // zero is 0 as INT, 0.00f as FLOAT and off as BOOL.
        switch (param.kind)
        {
        case PipelineParamDesc::TEXT:
            out += "'" + param.text + "'";
            break;
        case PipelineParamDesc::INT:
            out += std::to_string(param.intValue);
            break;
        case PipelineParamDesc::FLOAT:
            // std::to_string writes six decimals, so 0.25 becomes "0.250000" and the first four
            // characters leave "0.25". This cuts and does not round, and two decimals remain for
            // values from 0 up to just under 10.
            out += std::to_string(param.floatValue).substr(0, 4) + "f";
            break;
        case PipelineParamDesc::BOOL:
            out += param.boolValue ? "on" : "off";
            break;
        }
    }
    return out;
}

} // namespace

TEST(PipelineXml, FixtureFileReadsWhole)
{
    PipelineDesc pipeline;
    FormatError error;
    // The option of 8 lies above the 4 samples expected for GBUFFER, so the limit in the file
    // decides and not the option.
    ASSERT_TRUE(read(readGpuFixture("pipelines/forward.epi"), pipeline, error, 8)) << error.message;

    ASSERT_EQ(2u, pipeline.renderTargets.size()); // numColBufs 5 is dropped without a message
    const PipelineRenderTargetDesc& gbuffer = pipeline.renderTargets[0];
    EXPECT_EQ("GBUFFER", gbuffer.id);
    EXPECT_TRUE(gbuffer.depthBuf);
    EXPECT_EQ(4, gbuffer.numColBufs);
    EXPECT_EQ(RENDER_TARGET_RGBA16F, gbuffer.format);
    EXPECT_EQ(4, gbuffer.samples);
    const PipelineRenderTargetDesc& bloom = pipeline.renderTargets[1];
    EXPECT_FALSE(bloom.depthBuf); // "1" is not "true" here
    EXPECT_EQ(RENDER_TARGET_RGBA8, bloom.format);
    // A width of 0 is a valid entry, not a missing one. In renderTargetSide a size of 0 follows
    // the viewport, so with the scale of 0.5 this target is half the viewport wide, while its
    // height is 256 * 0.5 = 128.
    EXPECT_EQ(0u, bloom.width);
    EXPECT_EQ(256u, bloom.height);
    EXPECT_FLOAT_EQ(0.5f, bloom.scale);
    EXPECT_EQ(0, bloom.samples);

    ASSERT_EQ(2u, pipeline.stages.size());
    const PipelineStageDesc& geometry = pipeline.stages[0];
    EXPECT_EQ("Geometry", geometry.id);
    EXPECT_TRUE(geometry.enabled);
    EXPECT_EQ("materials/stage.ema", geometry.link);
    ASSERT_EQ(4u, geometry.commands.size()); // <drawgeometry> differs in case and is skipped
    EXPECT_EQ(PIPELINE_SWITCH_TARGET, geometry.commands[0].command);
    // A target is kept as a number, not by its id; 0 fits GBUFFER, the first entry of
    // renderTargets.
    EXPECT_EQ(std::vector<int>{0}, geometry.commands[0].targets);
    EXPECT_EQ(PIPELINE_CLEAR_TARGET, geometry.commands[1].command);
    // Six switches come first, then four floats. The position in the list carries the meaning,
    // since a param has no name, so a change of order would break whoever reads it.
    EXPECT_EQ("on on off on off 0.25f 0.00f 0.00f 1.00f", params(geometry.commands[1]));
    // The tilde stays in the text as written; the reader does not split it off.
    EXPECT_EQ("'AMBIENT' '~Translucent' 1", params(geometry.commands[2]));
    EXPECT_EQ(PIPELINE_DO_FORWARD_LIGHT_LOOP, geometry.commands[3].command);
    // The empty first text shows that a light loop may go without a context, while the
    // DrawGeometry commands are refused without one.
    EXPECT_EQ("'' 'Solid' off 0", params(geometry.commands[3])); // "1" is not "true"; order keeps its case

    const PipelineStageDesc& post = pipeline.stages[1];
    EXPECT_FALSE(post.enabled);
    EXPECT_TRUE(post.link.empty());
    const PipelineCommandId ids[] = {
        PIPELINE_SWITCH_TARGET,  PIPELINE_BIND_BUFFER,        PIPELINE_DRAW_QUAD,
        PIPELINE_SET_UNIFORM,    PIPELINE_UNBIND_BUFFERS,     PIPELINE_DO_DEFERRED_LIGHT_LOOP,
        PIPELINE_DRAW_OVERLAYS,  PIPELINE_DRAW_OVERLAYS_BACK, PIPELINE_DRAW_OVERLAYS_FRONT,
        PIPELINE_DRAW_GEOMETRY2, PIPELINE_DRAW_GEOMETRY3};
    // Has to be an ASSERT: with more commands than ids, the loop below would read past the end of
    // the array, and the fixed indexes further down need the full list.
    ASSERT_EQ(sizeof(ids) / sizeof(ids[0]), post.commands.size());
    for (size_t i = 0; i < post.commands.size(); ++i)
        EXPECT_EQ(ids[i], post.commands[i].command) << i;
    EXPECT_EQ(std::vector<int>{kBackBufferTarget}, post.commands[0].targets);
    EXPECT_EQ(std::vector<int>{0}, post.commands[1].targets);
    // The source target is held in targets, so the params carry just the sampler name and a
    // number.
    EXPECT_EQ("'buf0' 32", params(post.commands[1]));
    EXPECT_EQ("'COPY'", params(post.commands[2]));
    // The material goes into its own list and not among the params, so that the resources a
    // command needs can be found without knowing the layout of its params.
    EXPECT_EQ(std::vector<std::string>{"materials/post.ema"}, post.commands[2].materials);
    EXPECT_EQ("'strength' 2.00f 0.00f 0.00f 4.00f", params(post.commands[3]));
    EXPECT_EQ(std::vector<std::string>{"materials/post.ema"}, post.commands[3].materials);
    EXPECT_EQ("'' off", params(post.commands[5]));
    EXPECT_EQ("'OVERLAY'", params(post.commands[6]));
    EXPECT_EQ("'A' '' 0", params(post.commands[9]));
    EXPECT_EQ("'B' '' 3", params(post.commands[10]));
    // These are UnbindBuffers, DrawOverlaysBack and DrawOverlaysFront, which take no params.
    for (size_t i : {4, 7, 8})
        EXPECT_TRUE(post.commands[i].params.empty()) << i;
}

TEST(PipelineXml, SamplesFollowTheOption)
{
    const std::string text = "<Pipeline><Setup><RenderTarget id='t' depthBuf='true' numColBufs='1' "
                             "maxSamples='4'/></Setup></Pipeline>";
    // Options below and above the file's maxSamples of 4: 0 gives 0, 2 gives 2 and 8 is held at 4,
    // the smaller of the two numbers.
    for (int option : {0, 2, 8})
    {
        PipelineDesc pipeline;
        FormatError error;
        ASSERT_TRUE(read(text, pipeline, error, option));
        EXPECT_EQ(option < 4 ? option : 4, pipeline.renderTargets[0].samples);
    }
}

TEST(PipelineXml, EmptyPipelineHasNothing)
{
    PipelineDesc pipeline;
    FormatError error;
    // Setup and CommandQueue may both be missing; that is a valid pipeline and not an error.
    ASSERT_TRUE(read("<Pipeline/>", pipeline, error));
    EXPECT_TRUE(pipeline.renderTargets.empty());
    EXPECT_TRUE(pipeline.stages.empty());
}

TEST(PipelineXml, Errors)
{
    // RT is a target the commands can refer to. FIVE has more colour buffers than are accepted and
    // is dropped silently, so the fault shows up later, as an undefined target in the command that
    // names it.
    const std::string setup = "<Setup><RenderTarget id='RT' depthBuf='true' numColBufs='1'/>"
                              "<RenderTarget id='FIVE' depthBuf='true' numColBufs='5'/></Setup>";
    // Wraps the commands in a stage named S behind the setup, so that the references resolve
    // against RT and the messages begin with the stage's id.
    auto stage = [&](const std::string& commands)
    {
        return "<Pipeline>" + setup + "<CommandQueue><Stage id='S'>" + commands +
               "</Stage></CommandQueue></Pipeline>";
    };
    struct Case
    {
        std::string text;
        std::string message;
    };
    // Some rows also fix the order of the checks. With numColBufs 9 and format RGB8 the format is
    // reported, so it is looked at before the buffer count drops the target. DrawQuad and
    // SetUniform ask for the material first. A stage without an id is accepted and shows up as ''
    // in the message.
    const Case cases[] = {
        {"<Pipeline><Setup><RenderTarget depthBuf='1' numColBufs='1'/></Setup></Pipeline>",
         "Missing RenderTarget attribute 'id'"},
        {"<Pipeline><Setup><RenderTarget id='a' numColBufs='1'/></Setup></Pipeline>",
         "Missing RenderTarget attribute 'depthBuf'"},
        {"<Pipeline><Setup><RenderTarget id='a' depthBuf='1'/></Setup></Pipeline>",
         "Missing RenderTarget attribute 'numColBufs'"},
        {"<Pipeline><Setup><RenderTarget id='a' depthBuf='1' numColBufs='9' "
         "format='RGB8'/></Setup></Pipeline>",
         "Unknown RenderTarget format"},
        {stage("<SwitchTarget/>"), "Error in stage 'S': Missing SwitchTarget attribute 'target'"},
        {stage("<SwitchTarget target='FIVE'/>"),
         "Error in stage 'S': Reference to undefined render target in SwitchTarget"},
        {stage("<BindBuffer sampler='s' sourceRT='RT'/>"),
         "Error in stage 'S': Missing BindBuffer attribute"},
        {stage("<BindBuffer sampler='s' sourceRT='' bufIndex='0'/>"),
         "Error in stage 'S': Reference to undefined render target in BindBuffer"},
        {stage("<DrawGeometry/>"), "Error in stage 'S': Missing DrawGeometry attribute 'context'"},
        {stage("<DrawGeometry2/>"), "Error in stage 'S': Missing DrawGeometry2 attribute 'context'"},
        {stage("<DrawGeometry3/>"), "Error in stage 'S': Missing DrawGeometry3 attribute 'context'"},
        {stage("<DrawOverlays/>"), "Error in stage 'S': Missing DrawOverlays attribute 'context'"},
        {stage("<DrawQuad/>"), "Error in stage 'S': Missing DrawQuad attribute 'material'"},
        {stage("<DrawQuad material='m'/>"), "Error in stage 'S': Missing DrawQuad attribute 'context'"},
        {stage("<SetUniform/>"), "Error in stage 'S': Missing SetUniform attribute 'material'"},
        {stage("<SetUniform material='m'/>"), "Error in stage 'S': Missing SetUniform attribute 'uniform'"},
        {"<Pipeline><CommandQueue><Stage><DrawQuad/></Stage></CommandQueue></Pipeline>",
         "Error in stage '': Missing DrawQuad attribute 'material'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        PipelineDesc pipeline;
        FormatError error;
        EXPECT_FALSE(read(c.text, pipeline, error));
        EXPECT_EQ(c.message, error.message);
        // These faults lie in the content of well-formed XML, and such errors carry -1 in place of
        // a line.
        EXPECT_EQ(-1, error.line);
    }
    PipelineDesc pipeline;
    FormatError error;
    // A syntax error does carry its line: the wrong end tag stands after one line break, hence 2.
    // It also has no stage prefix.
    EXPECT_FALSE(read("<Pipeline>\n<Setup></Pipe>", pipeline, error));
    EXPECT_EQ("Error: Unmatched end tag", error.message);
    EXPECT_EQ(2, error.line);
}

TEST(PipelineXml, FailingStageKeepsWhatItNamedBefore)
{
    PipelineDesc pipeline;
    FormatError error;
    // The DrawQuad is complete; the SetUniform after it lacks its uniform, so the read fails in
    // the middle of the stage.
    EXPECT_FALSE(read("<Pipeline><CommandQueue><Stage id='A' link='L'><DrawQuad material='M' context='C'/>"
                      "<SetUniform material='N'/></Stage></CommandQueue></Pipeline>",
                      pipeline, error));
    ASSERT_EQ(1u, pipeline.stages.size());
    EXPECT_EQ("L", pipeline.stages[0].link);
    // The stage is in the list with its link and its finished command although it failed. The
    // SetUniform was not added, so its material N is not named.
    ASSERT_EQ(1u, pipeline.stages[0].commands.size());
    EXPECT_EQ(std::vector<std::string>{"M"}, pipeline.stages[0].commands[0].materials);
}

TEST(RenderTargetSide, ScalesRoundsAndFollowsTheViewport)
{
    struct Case
    {
        uint32_t size;
        float scale;
        uint32_t viewport;
        uint32_t side;
    };
    // A NaN compares false with any number, so a simple "less than 0" test would let it through to
    // the conversion.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last rows are products that a uint32_t cannot hold, where a plain conversion from float
    // would be undefined. A negative or NaN scale gives 0 and does not fall back to the viewport's
    // 640; 4000000000 * 4 is above the range and is held at the largest value.
    const Case cases[] = {
        {0, 0.5f, 1024, 512},   {256, 0.5f, 1024, 128},
        {256, 1.0f, 1024, 256}, {5, 0.5f, 1024, 2},
        {7, 0.5f, 1024, 4},   // halves go to the even neighbour
        {1, 0.1f, 1000, 100}, // a size that rounds to 0 follows the viewport
        {0, 1.0f, 0, 0},        {100, -1.0f, 640, 0},
        {100, nan, 640, 0},     {4000000000u, 4.0f, 640, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + " x " + std::to_string(c.scale));
        EXPECT_EQ(c.side, renderTargetSide(c.size, c.scale, c.viewport));
    }
}
