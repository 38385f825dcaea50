// The core packs as the build writes them: read back with the engine's pack manager, every entry parsed by
// the render core's reader of its type, every resource that a core file names found in its pack or in the
// pack read before it, and the tools' images, fonts and models checked where a mistake would show on screen.

#include "core_packs.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_core.h"
#include "engine/render/formats/code_text.h"
#include "engine/render/formats/geometry_file.h"
#include "engine/render/formats/material_xml.h"
#include "engine/render/formats/pipeline_xml.h"
#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/formats/shader_fx.h"
#include "engine/render/formats/shader_sections.h"
#include "engine/render/formats/texture_file.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_manager.h"
#include "platform/temp_folder.h"
#include "tests/support/mip_level_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace
{

// Resource type numbers, used both to register the recording factories and to look entries up.
// Scene graph nodes have a numbering of their own: in NamedResources a node of type 3 names a
// material, although MATERIAL is 4.
const int SCENE_GRAPH = 1, GEOMETRY = 2, MATERIAL = 4, CODE = 5, SHADER = 6, TEXTURE = 7, PIPELINE = 9,
          EFO = 16;

// One resource as its load call received it, together with the pack that was being read at that
// moment. Type and name form the key by which the tests find it.
struct Entry
{
    std::string pack;
    int type = 0;
    std::string name;
    std::string bytes; // as the render core receives them: the file and one NUL
};

// The pack being read now. It is set before each ReadPackFile call, because load is not told which
// pack its bytes come from.
std::string gReadingPack;
// Grows in the order of the load calls while SetUpTestSuite reads the packs. The tests leave it
// unchanged, so pointers that Find returns into it stay valid.
std::vector<Entry> gEntries;

// Stands in for every resource type, so that the packs are read without a renderer and the bytes each
// resource receives can be looked at.
class RecordingResource : public Resource
{
  public:
    RecordingResource(int type, const char* name, int flags) : Resource(type, name, flags) {}
    bool load(const char* data, int size) override
    {
        // The bytes are copied, since the tests look at them long after this call has returned.
        // Building the string from pointer and size keeps the NULs inside binary files, which a
        // plain C string would end at.
        gEntries.push_back({gReadingPack, type, name, std::string(data, static_cast<size_t>(size))});
        return Resource::load(data, size);
    }
};

// A factory is given a name and flags but not the type it was registered for, so the type is fixed
// as a template argument and each registration below gets a function of its own.
template <int TYPE> Resource* CreateRecording(const char* name, int flags)
{
    return new RecordingResource(TYPE, name, flags);
}

// Reads both packs once for the whole suite and shares the outcome through static members and
// gEntries. The tests inspect that outcome without changing it, so they don't depend on the order
// they run in.
class CorePacksTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        log_folder_ = new TempFolder();
        ASSERT_TRUE(initRenderCoreWithoutRenderer());
        // The factories have to be registered before the packs are read: gEntries is filled by the
        // resources they make, and by nothing else.
        coreResourceManager()->registerType(SCENE_GRAPH, "SceneGraph", nullptr, nullptr,
                                            CreateRecording<SCENE_GRAPH>);
        coreResourceManager()->registerType(GEOMETRY, "Geometry", nullptr, nullptr,
                                            CreateRecording<GEOMETRY>);
        coreResourceManager()->registerType(MATERIAL, "Material", nullptr, nullptr,
                                            CreateRecording<MATERIAL>);
        coreResourceManager()->registerType(CODE, "Code", nullptr, nullptr, CreateRecording<CODE>);
        coreResourceManager()->registerType(SHADER, "Shader", nullptr, nullptr, CreateRecording<SHADER>);
        coreResourceManager()->registerType(TEXTURE, "Texture", nullptr, nullptr, CreateRecording<TEXTURE>);
        coreResourceManager()->registerType(PIPELINE, "Pipeline", nullptr, nullptr,
                                            CreateRecording<PIPELINE>);
        coreResourceManager()->registerType(EFO, "Efo", nullptr, nullptr, CreateRecording<EFO>);
        // The log is sent to the temporary folder before the packs are read, so that messages
        // about their entries end up in the text kept in log_.
        SetLogFolder(log_folder_->Path().c_str());
        SetLogLevel(LOG_CHANNEL_ENGINE, 2);
        QuietWorldServices host;
        TextRegistry texts;
        PackManager packs(&host, &texts, nullptr);
        // core comes first, because core2 may name resources of core while core has to do without
        // those of core2.
        for (const char* pack : {"core", "core2"})
        {
            gReadingPack = pack;
            read_[pack] = packs.ReadPackFile(CorePackPath(pack).c_str(), CORE_PACK_ID);
        }
        log_ = TempFolder::Read(*log_folder_ / "Engine.log");
    }
    // Undoes the setup. The logs are reset and their folder is unset before the TempFolder is
    // deleted, so that logging is not left aimed at it.
    static void TearDownTestSuite()
    {
        releaseRenderCore();
        ResetLogs();
        SetLogFolder(nullptr);
        delete log_folder_;
    }

    // Returns the first match in load order, or null when there is none. Names are compared byte
    // for byte, so case and the backslashes between folders must be as the pack has them.
    static const Entry* Find(int type, const std::string& name)
    {
        for (const Entry& entry : gEntries)
            if (entry.type == type && entry.name == name)
                return &entry;
        return nullptr;
    }
    static std::vector<const Entry*> OfType(int type)
    {
        std::vector<const Entry*> found;
        for (const Entry& entry : gEntries)
            if (entry.type == type)
                found.push_back(&entry);
        return found;
    }
    static const uint8_t* Bytes(const Entry& entry)
    {
        return reinterpret_cast<const uint8_t*>(entry.bytes.data());
    }

    // A pointer, so that the folder is made and deleted with the suite and not during static
    // initialisation and exit.
    static TempFolder* log_folder_;
    // ReadPackFile's result by pack name. A pack that was never reached, as when the setup stops
    // at its assertion, reads as false through operator[].
    static std::map<std::string, bool> read_;
    // The text of Engine.log after both packs were read.
    static std::string log_;
};

TempFolder* CorePacksTest::log_folder_ = nullptr;
std::map<std::string, bool> CorePacksTest::read_;
std::string CorePacksTest::log_;

// Checks the delivery as a whole: both packs read, no entry reported as skipped, the listed
// resources present, and no resource delivered twice. Content is left to the tests that follow.
TEST_F(CorePacksTest, EveryCoreResourceComesFromItsPackOnceWithTheCorePackId)
{
    ASSERT_TRUE(read_["core"]) << CorePackPath("core");
    ASSERT_TRUE(read_["core2"]) << CorePackPath("core2");
    EXPECT_EQ(log_.find("skipped"), std::string::npos) << log_;

    for (const CoreResource& resource : LOAD_SCREEN_RESOURCES)
    {
        const Entry* entry = Find(resource.type, resource.name);
        ASSERT_NE(entry, nullptr) << resource.name;
        EXPECT_EQ(entry->pack, "core") << resource.name << " is needed before the load screen";
    }
    for (const CoreResource& resource : CORE_RESOURCES)
        EXPECT_NE(Find(resource.type, resource.name), nullptr) << resource.name;

    // insert reports false for a pair that is already in the set. The type is part of the key, so
    // two resources may share a name when their types differ.
    std::set<std::pair<int, std::string>> seen;
    for (const Entry& entry : gEntries)
    {
        EXPECT_TRUE(seen.insert({entry.type, entry.name}).second) << entry.name << " is in both packs";
        ASSERT_FALSE(entry.bytes.empty());
        EXPECT_EQ(entry.bytes.back(), '\0') << entry.name;
        // This asks the resource manager instead of gEntries: the resource must be known there by
        // the hash of its name, with a single pack as its owner. The count is asserted first, so
        // that index 0 exists when its pack id is read.
        const ResourceHandle handle = findResourceByHash(entry.type, HashName(entry.name.c_str()));
        ASSERT_EQ(getResourcePackCount(handle), 1) << entry.name;
        EXPECT_EQ(getResourcePack(handle, 0), CORE_PACK_ID) << entry.name;
    }
}

// Runs each recorded entry through the reader for its type and, where an empty result would still
// parse, also demands some content, such as a shader context, a pipeline stage or a root node.
TEST_F(CorePacksTest, EveryEntryParsesWithTheReaderOfItsType)
{
    ASSERT_FALSE(gEntries.empty());
    for (const Entry& entry : gEntries)
    {
        SCOPED_TRACE(entry.name);
        formats::FormatError error;
        // Counts the trailing NUL. The text readers are given this size as it stands, while the
        // binary texture and geometry readers get one byte less.
        const uint64_t size = entry.bytes.size();
        switch (entry.type)
        {
        case SHADER:
        {
            formats::ShaderFileSections sections;
            ASSERT_TRUE(formats::scanShaderSections(entry.bytes.data(), size, sections, error))
                << error.message;
            ASSERT_TRUE(sections.hasFx);
            // The names are gathered before the FX part is parsed, because the callback passed to
            // parseShaderFx answers from this set whether a code section exists.
            std::set<std::string> names;
            for (const formats::ShaderSection& section : sections.code)
            {
                formats::CodeText code;
                EXPECT_TRUE(formats::readCodeText(section.text.data(), section.text.size(), code, error))
                    << section.name << ": " << error.message;
                names.insert(section.name);
            }
            formats::ShaderFx fx;
            EXPECT_TRUE(formats::parseShaderFx(
                sections.fx, [&](const std::string& section) { return names.count(section) != 0; }, fx,
                error))
                << error.message;
            EXPECT_FALSE(fx.contexts.empty());
            break;
        }
        case CODE:
        {
            formats::CodeText code;
            EXPECT_TRUE(formats::readCodeText(entry.bytes.data(), size, code, error)) << error.message;
            break;
        }
        case MATERIAL:
        {
            formats::MaterialDesc material;
            EXPECT_TRUE(formats::readMaterialXml(entry.bytes.data(), size, material, error)) << error.message;
            break;
        }
        case PIPELINE:
        {
            formats::PipelineDesc pipeline;
            EXPECT_TRUE(formats::readPipelineXml(entry.bytes.data(), size, 0, pipeline, error))
                << error.message;
            EXPECT_FALSE(pipeline.stages.empty());
            break;
        }
        case TEXTURE:
        {
            formats::TextureFile texture;
            // The reader takes the file without the loaders' NUL.
            EXPECT_TRUE(formats::readTextureFile(Bytes(entry), size - 1, texture, error)) << error.message;
            break;
        }
        case GEOMETRY:
        {
            formats::GeometryFileData geometry;
            EXPECT_TRUE(formats::readGeometryFile(Bytes(entry), size - 1, geometry, error)) << error.message;
            EXPECT_TRUE(geometry.warnings.empty());
            break;
        }
        case SCENE_GRAPH:
        {
            formats::SceneGraphFile graph;
            EXPECT_TRUE(formats::readSceneGraphFile(entry.bytes.data(), size, graph, error)) << error.message;
            EXPECT_TRUE(graph.hasRoot);
            EXPECT_TRUE(graph.warnings.empty());
            break;
        }
        // Just the four-byte mark at the start is compared here; the glyph records and the picture
        // behind them are checked in BitmapFontGlyphsLieOnItsPictureWithInk.
        case EFO:
            EXPECT_EQ(entry.bytes.compare(0, 4, "EFO "), 0);
            break;
        // A type without a case fails the test, so that a new kind of entry cannot pass without
        // being read.
        default:
            ADD_FAILURE() << "no reader for type " << entry.type;
        }
    }
}

// Every resource name a core file gives, with the type it is added as.
std::vector<std::pair<int, std::string>> NamedResources(const Entry& entry)
{
    // The readers' results are not looked at here, since EveryEntryParsesWithTheReaderOfItsType
    // asserts them. Entries of types without a branch below (texture, geometry, EFO) give an empty
    // list.
    std::vector<std::pair<int, std::string>> named;
    formats::FormatError error;
    if (entry.type == MATERIAL)
    {
        formats::MaterialDesc material;
        formats::readMaterialXml(entry.bytes.data(), entry.bytes.size(), material, error);
        if (!material.shaderSource.empty())
            named.push_back({SHADER, material.shaderSource});
        if (!material.link.empty())
            named.push_back({MATERIAL, material.link});
        // Unlike the shader and the link, a map is added without a test for empty text, so a
        // sampler that names no texture fails the lookup in the calling test.
        for (const formats::MaterialSamplerDesc& sampler : material.samplers)
            named.push_back({TEXTURE, sampler.map});
    }
    else if (entry.type == PIPELINE)
    {
        formats::PipelineDesc pipeline;
        formats::readPipelineXml(entry.bytes.data(), entry.bytes.size(), 0, pipeline, error);
        for (const formats::PipelineStageDesc& stage : pipeline.stages)
        {
            if (!stage.link.empty())
                named.push_back({MATERIAL, stage.link});
            for (const formats::PipelineCommandDesc& command : stage.commands)
                for (const std::string& material : command.materials)
                    named.push_back({MATERIAL, material});
        }
    }
    else if (entry.type == SHADER || entry.type == CODE)
    {
        // A code file is one text to search, while a shader file can have includes in any of its
        // code sections. Both are brought into one list here, so that the loop below handles them
        // alike.
        std::vector<std::string> texts;
        if (entry.type == CODE)
            texts.push_back(entry.bytes);
        formats::ShaderFileSections sections;
        if (entry.type == SHADER &&
            formats::scanShaderSections(entry.bytes.data(), entry.bytes.size(), sections, error))
            for (const formats::ShaderSection& section : sections.code)
                texts.push_back(section.text);
        for (const std::string& text : texts)
        {
            formats::CodeText code;
            formats::readCodeText(text.data(), text.size(), code, error);
            for (const formats::CodeIncludeRef& include : code.includes)
                named.push_back({CODE, include.name});
        }
    }
    else if (entry.type == SCENE_GRAPH)
    {
        formats::SceneGraphFile graph;
        formats::readSceneGraphFile(entry.bytes.data(), entry.bytes.size(), graph, error);
        // A depth-first walk with its own stack instead of recursion. The stack holds pointers
        // into graph, which stays unchanged while the walk runs.
        std::vector<const formats::SceneGraphNode*> nodes{&graph.root};
        while (!nodes.empty())
        {
            const formats::SceneGraphNode* node = nodes.back();
            nodes.pop_back();
            // Node type 2 names a geometry and type 3 a material. at() throws when the attribute
            // is absent, which ends the test with an error instead of passing the node over.
            if (node->type == 2)
                named.push_back({GEOMETRY, node->attributes.at("geometry")});
            if (node->type == 3)
                named.push_back({MATERIAL, node->attributes.at("material")});
            for (const formats::SceneGraphNode& child : node->children)
                nodes.push_back(&child);
        }
    }
    return named;
}

// Looks up the direct references of each entry. Chains need no extra step, because the target is
// an entry too and has its own names checked: a model leads to its material, the material to its
// shader, and the shader to its includes.
TEST_F(CorePacksTest, EveryNamedResourceIsInItsPackOrInThePackReadBefore)
{
    size_t checked = 0;
    for (const Entry& entry : gEntries)
    {
        for (const auto& named : NamedResources(entry))
        {
            const Entry* target = Find(named.first, named.second);
            ASSERT_NE(target, nullptr)
                << entry.name << " names " << named.second << " (type " << named.first << ")";
            // core.erp is read alone before the load screen: it must hold all it names.
            if (entry.pack == "core")
            {
                EXPECT_EQ(target->pack, "core") << entry.name << " names " << named.second;
            }
            ++checked;
        }
    }
    // Guards against an empty success: if the readers yielded no names, the loops above would have
    // nothing to fail on.
    EXPECT_GT(checked, 20u);
}

// Parses the FX part of a shader entry without checking that its code sections exist (the callback
// is null). If the sections cannot be scanned, the result is a default ShaderFx, in which
// HasContext finds nothing, so the caller's expectation fails.
formats::ShaderFx FxOf(const Entry& shader)
{
    formats::FormatError error;
    formats::ShaderFileSections sections;
    formats::ShaderFx fx;
    if (formats::scanShaderSections(shader.bytes.data(), shader.bytes.size(), sections, error))
        formats::parseShaderFx(sections.fx, nullptr, fx, error);
    return fx;
}

bool HasContext(const formats::ShaderFx& fx, const std::string& id)
{
    return std::any_of(fx.contexts.begin(), fx.contexts.end(),
                       [&](const formats::ShaderContextDesc& context) { return context.id == id; });
}

// Joins the commands of the stages into one sequence in drawing order, so that an order can be
// checked across the borders between stages.
std::vector<int> CommandsOf(const formats::PipelineDesc& pipeline)
{
    std::vector<int> commands;
    for (const formats::PipelineStageDesc& stage : pipeline.stages)
        for (const formats::PipelineCommandDesc& command : stage.commands)
            commands.push_back(command.command);
    return commands;
}

TEST_F(CorePacksTest, PipelinesDrawWhatTheCoreShadersCanDraw)
{
    struct Case
    {
        const char* pipeline;
        // Other commands may stand between these; only their relative order is fixed.
        std::vector<int> mustHaveInOrder;
    };
    const Case cases[] = {
        {"pipelines\\nocamera.epi",
         {formats::PIPELINE_SWITCH_TARGET, formats::PIPELINE_CLEAR_TARGET, formats::PIPELINE_DRAW_OVERLAYS}},
        {"pipelines\\adventure.epi",
         {formats::PIPELINE_SWITCH_TARGET, formats::PIPELINE_CLEAR_TARGET, formats::PIPELINE_DRAW_GEOMETRY,
          formats::PIPELINE_DO_FORWARD_LIGHT_LOOP, formats::PIPELINE_DRAW_OVERLAYS}},
    };
    const formats::ShaderFx overlay = FxOf(*Find(SHADER, "shaders\\overlay2.esh"));
    const formats::ShaderFx movie = FxOf(*Find(SHADER, "shaders\\movie.esh"));
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pipeline);
        const Entry* entry = Find(PIPELINE, test.pipeline);
        ASSERT_NE(entry, nullptr);
        formats::PipelineDesc pipeline;
        formats::FormatError error;
        ASSERT_TRUE(formats::readPipelineXml(entry->bytes.data(), entry->bytes.size(), 0, pipeline, error));
        const std::vector<int> commands = CommandsOf(pipeline);
        auto at = commands.begin();
        for (int wanted : test.mustHaveInOrder)
        {
            // The search resumes where the last hit was, so a command that occurs only before that
            // point counts as missing: with clear, switch, overlays, the switch is found at index
            // 1 and the clear is then not found. The iterator stays on the hit, which is enough
            // because no list above holds a command twice in a row.
            at = std::find(at, commands.end(), wanted);
            ASSERT_NE(at, commands.end()) << "command " << wanted << " missing or out of order";
        }
        // The last thing drawn is the overlay queue (load screen, texts), with the overlay and film shaders'
        // context; the back buffer is the output.
        const formats::PipelineCommandDesc& last = pipeline.stages.back().commands.back();
        ASSERT_EQ(last.command, formats::PIPELINE_DRAW_OVERLAYS);
        EXPECT_TRUE(HasContext(overlay, last.params.at(0).text));
        EXPECT_TRUE(HasContext(movie, last.params.at(0).text));
        EXPECT_EQ(pipeline.stages.front().commands.front().targets,
                  std::vector<int>{formats::kBackBufferTarget});
        // The positions are part of the expectation: the first stage opens with the target switch
        // and goes on with the clear, whose first two parameters are the depth and colour flags.
        const formats::PipelineCommandDesc& clear = pipeline.stages.front().commands.at(1);
        EXPECT_TRUE(clear.params.at(0).boolValue && clear.params.at(1).boolValue)
            << "depth and colour cleared";
    }
}

// Goes from the material to the shader it names, since the contexts belong to the shader, and then
// checks that the two fit together.
TEST_F(CorePacksTest, CoreMaterialsHaveTheContextsTheirPassesAsk)
{
    struct Case
    {
        const char* material;
        // Contexts that the shader must offer; it may have more.
        std::vector<std::string> contexts;
    };
    const Case cases[] = {
        {"core\\font2.ema", {"OVERLAY"}},
        {"core\\Checker.ema", {"AMBIENT", "LIGHTING", "SHADOWMAP"}},
        {"core\\NotLoaded.ema", {"AMBIENT", "LIGHTING", "SHADOWMAP"}},
        {"materials\\proxy.ema", {"AMBIENT", "SHADOWMAP"}},
        {"materials\\proxyWithShadow.ema", {"AMBIENT", "LIGHTING"}},
        {"materials\\spot.ema", {"AMBIENT"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.material);
        const Entry* entry = Find(MATERIAL, test.material);
        ASSERT_NE(entry, nullptr);
        formats::MaterialDesc material;
        formats::FormatError error;
        ASSERT_TRUE(formats::readMaterialXml(entry->bytes.data(), entry->bytes.size(), material, error));
        const Entry* shader = Find(SHADER, material.shaderSource);
        ASSERT_NE(shader, nullptr);
        const formats::ShaderFx fx = FxOf(*shader);
        for (const std::string& context : test.contexts)
            EXPECT_TRUE(HasContext(fx, context)) << context;
        // Every sampler the material fills is one its shader reads.
        for (const formats::MaterialSamplerDesc& sampler : material.samplers)
            EXPECT_TRUE(std::any_of(fx.samplers.begin(), fx.samplers.end(),
                                    [&](const formats::ShaderSamplerDesc& s)
                                    { return s.id == sampler.name; }))
                << sampler.name;
    }
    // Ctrl+F6 swaps the proxy material's shader: both must draw the same passes.
    const formats::ShaderFx hidden = FxOf(*Find(SHADER, "shaders\\proxy.esh"));
    const formats::ShaderFx shown = FxOf(*Find(SHADER, "shaders\\proxyVisible.esh"));
    // The comparison goes one way: proxyVisible.esh must have the contexts of proxy.esh and may
    // have others besides.
    for (const formats::ShaderContextDesc& context : hidden.contexts)
        EXPECT_TRUE(HasContext(shown, context.id)) << context.id;
    EXPECT_FALSE(hidden.contexts.at(0).writeColor) << "hidden proxies write depth only";
}

// The levels of the returned texture point into bytes, so that string has to outlive the result;
// the callers pass an entry's bytes or a named local. A failed read is recorded with EXPECT,
// because an ASSERT cannot be used in a function that returns a value.
formats::TextureFile ReadTexture(const std::string& bytes)
{
    formats::TextureFile texture;
    formats::FormatError error;
    EXPECT_TRUE(formats::readTextureFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                         texture, error))
        << error.message;
    return texture;
}

// Rows of texture memory (v = row / height) that hold ink of the overlay glyph of byte c, as alpha above
// half.
std::vector<uint32_t> InkRows(const formats::TextureFile& font, int c)
{
    // The sheet is 16 cells wide. With a width of 256 a cell is 16 texels; 'A' is 65 = 4 * 16 + 1,
    // so its rows start at 256 - 5 * 16 = 176 and its columns run from 16 to 31.
    const uint32_t cell = font.width / 16;
    // drawOverlayText: row c / 16 from v = 1 down, column c mod 16.
    const uint32_t firstRow = font.height - (c / 16 + 1) * cell;
    const uint8_t* texels = font.levelBytes(font.levels.at(0));
    std::vector<uint32_t> rows;
    // Goes through the cell row by row and leaves a row at its first inked texel, so a row is
    // listed once. The result is in ascending order and relative to the cell, with row 0 at the
    // lowest texture row. Offset 3 is the alpha byte of a four-byte texel.
    for (uint32_t y = firstRow; y < firstRow + cell; ++y)
        for (uint32_t x = (c % 16) * cell; x < (c % 16 + 1) * cell; ++x)
            if (texels[(static_cast<size_t>(y) * font.width + x) * 4 + 3] > 128)
            {
                rows.push_back(y - firstRow);
                break;
            }
    return rows;
}

TEST_F(CorePacksTest, OverlayFontCellsAreWhereOverlayTextLooksForThem)
{
    const formats::TextureFile font = ReadTexture(Find(TEXTURE, "core\\font2.dds")->bytes);
    // InkRows divides the sheet by its width alone and reads four bytes per texel, so a square
    // size, a width divisible by 16 and the BGRA8 format are asserted before it is called.
    ASSERT_EQ(font.width, font.height);
    ASSERT_EQ(font.width % 16, 0u);
    ASSERT_EQ(font.format, formats::TEXTURE_FORMAT_BGRA8);
    const uint32_t cell = font.width / 16;
    // The control codes, the space and 127 must leave their cells blank. In the next list 0xE9
    // reaches into the upper half of the codes: 233 is row 14, column 9.
    for (int c : {0, 10, 31, 32, 127})
        EXPECT_TRUE(InkRows(font, c).empty()) << c;
    for (int c : {int('0'), int('A'), int('g'), int('~'), 0xE9})
        EXPECT_FALSE(InkRows(font, c).empty()) << c;
    // Texture rows grow with v, and v falls from the top of a cell to its bottom: an underscore lies in the
    // low rows of its cell, a caret in the high ones.
    const std::vector<uint32_t> underscore = InkRows(font, '_');
    const std::vector<uint32_t> caret = InkRows(font, '^');
    ASSERT_FALSE(underscore.empty());
    ASSERT_FALSE(caret.empty());
    // The rows ascend, so back() is the underscore's highest inked row and front() the caret's
    // lowest. In a cell of 32 texels the first must be below 12 and the second above 18.
    EXPECT_LT(underscore.back(), cell * 3 / 8);
    EXPECT_GT(caret.front(), cell * 9 / 16);
}

TEST_F(CorePacksTest, PlaceholderImagesAndTheAmbientMap)
{
    for (const char* name : {"core\\NoResource.dds", "core\\NotLoaded.dds"})
    {
        SCOPED_TRACE(name);
        const formats::TextureFile texture = ReadTexture(Find(TEXTURE, name)->bytes);
        EXPECT_EQ(texture.kind, formats::TEXTURE_KIND_2D);
        EXPECT_EQ(texture.width, 64u);
        // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1, which is seven levels.
        EXPECT_EQ(texture.levels.size(), 7u) << "a whole mipmap chain";
        EXPECT_EQ(texture.levels.back().width, 1u);
    }
    const formats::TextureFile ambient = ReadTexture(Find(TEXTURE, "core\\ambientMap.eim")->bytes);
    EXPECT_TRUE(ambient.hasEimHeader);
    ASSERT_EQ(ambient.kind, formats::TEXTURE_KIND_CUBE);
    // Six levels for a cube mean one per face, so the level index below is also the face index.
    // One byte of each face's first texel stands for its brightness, and the margin of 50 keeps
    // near-equal faces from passing.
    ASSERT_EQ(ambient.levels.size(), 6u);
    // Sky above (+Y, face 2) is brighter than the ground below (-Y, face 3).
    EXPECT_GT(ambient.levelBytes(ambient.levels[2])[1], ambient.levelBytes(ambient.levels[3])[1] + 50);
}

TEST_F(CorePacksTest, LoadingPictureIsALooseImageOfItsHeaderSize)
{
    // This picture is a file of its own beside the packs. It is read straight from the folder, so
    // no NUL follows the bytes and the length check below can compare with the exact file size.
    const std::string bytes = ReadWhole(CoreDataFolder() + "/packs/Loading.eim");
    ASSERT_FALSE(bytes.empty());
    const formats::TextureFile picture = ReadTexture(bytes);
    EXPECT_TRUE(picture.hasEimHeader);
    // The header's data length and the 20 bytes in front of the data must add up to the file, with
    // nothing missing and nothing left over.
    EXPECT_EQ(picture.eim.dataLength + 20u, bytes.size());
    // The image size and the texture size are checked separately and must agree, so that the
    // picture fills its texture without padding.
    EXPECT_EQ(picture.imageWidth, 1024u);
    EXPECT_EQ(picture.imageHeight, 768u);
    EXPECT_EQ(picture.width, 1024u);
    EXPECT_EQ(picture.height, 768u);
}

TEST_F(CorePacksTest, LoadingPictureLevelsAreTheEnginesAveragesOfTheLevelAbove)
{
    // The picture comes with its levels made, as the engine would make them below the decoded image: each
    // the rounded mean of the level above, to 1 x 1. Levels of any other rule would show another picture
    // when the window is smaller than it.
    const std::string bytes = ReadWhole(CoreDataFolder() + "/packs/Loading.eim");
    ASSERT_FALSE(bytes.empty());
    const formats::TextureFile picture = ReadTexture(bytes);
    ASSERT_TRUE(picture.fromDds);
    EXPECT_EQ(picture.format, formats::TEXTURE_FORMAT_BGRA8);
    // The longer side decides the count: 1024 needs ten halvings to reach 1, which makes eleven
    // levels. The height goes 768, 384, 192, 96, 48, 24, 12, 6, 3, 1 and stays at 1 for the last.
    ASSERT_EQ(picture.levels.size(), 11u);
    EXPECT_EQ(picture.levels.back().width, 1u);
    EXPECT_EQ(picture.levels.back().height, 1u);
    // Level 0 has no level above it to be compared with, so 0 stands for no mismatch.
    EXPECT_EQ(FirstLevelNotHalvedFromAbove(picture), 0u);
    // Opaque, as the picture is drawn.
    const formats::TextureLevel& top = picture.levels.front();
    // texel is a byte offset that moves on by four, which is why the message divides it. ASSERT
    // stops at the first texel that is not opaque; EXPECT could report up to 1024 * 768 of them.
    for (uint64_t texel = 0; texel < top.size; texel += 4)
        ASSERT_EQ(picture.levelBytes(top)[texel + 3], 255) << "texel " << texel / 4;
}

// Follows a model from its scene graph to its geometry and checks that a single mesh draws the
// whole of it with the right material, then measures the box from its vertices.
TEST_F(CorePacksTest, PlaceholderModelsAreOneBoxStandingOnTheFloor)
{
    const struct
    {
        const char* model;
        const char* material;
    } cases[] = {
        {"core\\NoModel.emo", "core\\Checker.ema"},
        {"core\\NotLoaded.emo", "core\\NotLoaded.ema"},
        {"core\\ProxyBox.emo", "materials\\proxy.ema"},
        {"core\\SpotBox.emo", "materials\\spot.ema"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.model);
        const Entry* entry = Find(SCENE_GRAPH, test.model);
        ASSERT_NE(entry, nullptr);
        formats::SceneGraphFile graph;
        formats::FormatError error;
        ASSERT_TRUE(formats::readSceneGraphFile(entry->bytes.data(), entry->bytes.size(), graph, error));
        // The root itself has to be the model node, since the geometry name is read from its
        // attributes and its translation is added to the heights below.
        ASSERT_EQ(graph.root.type, 2);
        formats::ModelElement model;
        ASSERT_TRUE(formats::readModelElement(graph.root.attributes, model));
        const Entry* geometryEntry = Find(GEOMETRY, model.geometry);
        ASSERT_NE(geometryEntry, nullptr);
        formats::GeometryFileData geometry;
        ASSERT_TRUE(formats::readGeometryFile(Bytes(*geometryEntry), geometryEntry->bytes.size() - 1,
                                              geometry, error));
        ASSERT_EQ(graph.root.children.size(), 1u);
        formats::MeshElement mesh;
        ASSERT_TRUE(formats::readMeshElement(graph.root.children[0].attributes, mesh));
        EXPECT_EQ(mesh.material, test.material);
        // The mesh must cover the geometry completely: it starts at index 0 and takes as many
        // indices as there are. vertexRangeEnd is inclusive, so 24 vertices would need an end of
        // 23.
        EXPECT_EQ(mesh.batchStart, 0u);
        EXPECT_EQ(mesh.batchCount, geometry.indices.size());
        EXPECT_EQ(mesh.vertexRangeEnd + 1, geometry.vertices.count());
        // The start values lie outside any expected box, so the first vertex replaces low and
        // high. Heights include the root's translation: vertices from -0.5 to 0.5 raised by 0.5
        // span 0 to 1. side is the largest distance from the middle along x or z, so 0.5 means a
        // box one unit wide.
        float low = 1e9f, high = -1e9f, side = 0.0f;
        for (uint32_t i = 0; i < geometry.vertices.count(); ++i)
        {
            const Vec3& p = geometry.vertices.positions()[i];
            low = std::min(low, p.y + graph.root.translation.y);
            high = std::max(high, p.y + graph.root.translation.y);
            side = std::max(side, std::max(std::abs(p.x), std::abs(p.z)));
        }
        EXPECT_FLOAT_EQ(low, 0.0f);
        EXPECT_FLOAT_EQ(high, 1.0f);
        EXPECT_FLOAT_EQ(side, 0.5f);
    }
}

// Reads four bytes as a little-endian number, starting with the highest: 01 02 00 00 gives 0x0201
// = 513. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended, and at()
// throws past the end, so a short file ends the test.
uint32_t U32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// The two-byte counterpart of U32, low byte first: 34 12 gives 0x1234.
uint16_t U16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | static_cast<uint8_t>(bytes.at(at + 1))
                                                                          << 8);
}

// Walks the font file by hand, from its header through the glyph records to the picture at its
// end, and checks sample glyphs against the texels they point at.
TEST_F(CorePacksTest, BitmapFontGlyphsLieOnItsPictureWithInk)
{
    const Entry* entry = Find(EFO, "fonts\\Velmoth.efo");
    ASSERT_NE(entry, nullptr);
    // The loaders' NUL is cut off, because the picture's length is compared with the exact size of
    // the file below.
    const std::string file = entry->bytes.substr(0, entry->bytes.size() - 1);
    const uint32_t first1 = U32(file, 12), last1 = U32(file, 16), first2 = U32(file, 20),
                   last2 = U32(file, 24);
    const uint32_t extras = U16(file, 28), height = U16(file, 30);
    const uint32_t glyphs = (last1 - first1) + (last2 - first2) + extras;
    // The header takes 32 bytes, then come 4 bytes for each extra and 10 for each glyph record,
    // and the picture follows. With 2 extras and 190 glyphs it would start at 32 + 8 + 1900 =
    // 1940.
    const size_t picture = 32 + 4 * extras + 10 * glyphs;
    // Asserted before the length at picture + 8 is read: the picture's first 20 bytes must lie
    // inside the file with data behind them.
    ASSERT_LT(picture + 20, file.size());
    EXPECT_EQ(U32(file, picture + 8) + picture + 20, file.size()) << "the picture's length ends the file";
    // The texture's levels point into the bytes it was read from.
    const std::string image = file.substr(picture);
    const formats::TextureFile texture = ReadTexture(image);
    ASSERT_EQ(texture.format, formats::TEXTURE_FORMAT_BGRA8);

    // The index of a code as the font resource finds it.
    auto index = [&](uint32_t code)
    { return code <= last1 ? code - first1 : (last1 - first1 + 1) + (code - first2); };
    // A glyph's rectangle in texels, with x1 and y1 just past its last column and row, and its
    // advance as a fraction of the glyph height.
    struct Glyph
    {
        uint32_t x0, x1, y0, y1;
        float advance;
    };
    auto glyph = [&](uint32_t code)
    {
        // A record holds five 16-bit values: x0, x1, y0 and y1 in bytes 0 to 7, and the advance in
        // thousandths in bytes 8 and 9.
        const size_t at = 32 + 4 * extras + 10 * index(code);
        // Stored coordinates run from 0 to 65535 across the texture. At a width of 512 a stored
        // 8192 gives 64.001; adding 0.5 before the cast rounds it to texel 64 instead of cutting
        // it down.
        const double texels = texture.width / 65535.0;
        return Glyph{static_cast<uint32_t>(U16(file, at) * texels + 0.5),
                     static_cast<uint32_t>(U16(file, at + 2) * texels + 0.5),
                     static_cast<uint32_t>(U16(file, at + 4) * texels + 0.5),
                     static_cast<uint32_t>(U16(file, at + 6) * texels + 0.5), U16(file, at + 8) * 0.001f};
    };
    for (uint32_t code : {33u, 'A' + 0u, 'z' + 0u, 126u, 160u, 0xE9u, 255u})
    {
        SCOPED_TRACE(code);
        ASSERT_LT(index(code), glyphs) << "every drawn code has its record";
        // The index was asserted first, because a code without a record would have bytes of the
        // picture read as its glyph.
        const Glyph g = glyph(code);
        ASSERT_LT(g.x0, g.x1);
        ASSERT_LE(g.x1, texture.width);
        ASSERT_LE(g.y1, texture.height);
        EXPECT_EQ(g.y1 - g.y0, height);
        // The advance must match the glyph's width over its height: 12 texels in a height of 32
        // give 0.375. The tolerance leaves room for the rounding to thousandths in the file.
        EXPECT_NEAR(g.advance, static_cast<float>(g.x1 - g.x0) / height, 0.002f);
        // Both loops also test ink, so the search ends at the first texel with alpha above half.
        bool ink = false;
        for (uint32_t y = g.y0; y < g.y1 && !ink; ++y)
            for (uint32_t x = g.x0; x < g.x1 && !ink; ++x)
                ink = texture.levelBytes(
                          texture.levels[0])[(static_cast<size_t>(y) * texture.width + x) * 4 + 3] > 128;
        // Code 160 is the no-break space: it has a record and a width like the others, but its
        // rectangle must be empty.
        EXPECT_EQ(ink, code != 160u);
    }
    // Shows that the widths are proportional; a font with one width for its glyphs would give both
    // letters the same advance.
    EXPECT_GT(glyph('W').advance, glyph('i').advance * 2);
}

} // namespace
