/*
 * Gives each test a World of its own, whose time is stepped through the fake clock, and helpers
 * that feed it keys, script code and frames. When the window fails, SetUp skips and world_ stays
 * null, so a derived SetUp must check it before use. The World owns the clock, so world_ and
 * clock_ are replaced as a pair, and entity pointers taken earlier die with the old World.
 * PlayFrames draws into the back buffer that ReadFrame copies out and CountPixels examines.
 */
#include "world/world_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/world/entity.h"
#include "engine/world/value_pool.h"
#include "engine/world/variable_type.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

void WorldFixture::SetUp()
{
    if (!window_.ok())
    {
        GTEST_SKIP() << "needs an X display: " << window_.error();
    }
    ASSERT_FALSE(folder_.Path().empty());
    ResetLogs();
    // No window handle for the input devices.
    clock_ = new FakeClock();
    world_ = new World(nullptr, WINDOW_WIDTH, WINDOW_HEIGHT, 2, "", "DataPC", 1, "packs/Loading.eim",
                       std::unique_ptr<WorldClock>(clock_));
}

void WorldFixture::TearDown()
{
    delete world_;
    world_ = nullptr;
    if (window_.ok())
    {
        // The logs are closed while the scratch folder is still the working folder.
        ResetLogs();
    }
}

void WorldFixture::Write(const std::string& name, const std::string& text)
{
    folder_.Write(name, text);
}

std::string WorldFixture::Read(const std::string& name) const
{
    return TempFolder::Read(folder_ / name);
}

void WorldFixture::Keys(std::initializer_list<int> down, int32_t now_ms)
{
    // Starts with all keys up, so a code left out of the list is reported as released. The codes
    // index the array directly and must lie below KEY_COUNT.
    bool keys[KeyboardInput::KEY_COUNT] = {};
    for (int code : down)
    {
        keys[code] = true;
    }
    world_->GetCore()->GetKeyboard()->Apply(keys, now_ms);
}

ScriptCodeValue WorldFixture::StoreScriptCode(const std::vector<uint8_t>& object)
{
    ValuePool& pool = world_->GetValuePool();
    ScriptCodeValue value;
    value.code = pool.NewBlock(object.size());
    std::memcpy(pool.BlockData(value.code), object.data(), object.size());
    value.size = static_cast<uint32_t>(object.size());
    value.extra = 1;
    return value;
}

void WorldFixture::AddScriptCode(Entity* entity, const char* name, const std::vector<uint8_t>& object)
{
    const ScriptCodeValue value = StoreScriptCode(object);
    // The block lives in the pool of the current World, so the attribute must not be carried over
    // a ReopenWorld.
    entity->AddAttribute(name, VARIABLE_SCRIPT_CODE, &value, 0);
}

std::vector<std::string> WorldFixture::LogLines(const std::string& name) const
{
    std::vector<std::string> lines;
    std::istringstream text(Read(name));
    for (std::string line; std::getline(text, line);)
    {
        if (!line.empty())
        {
            lines.push_back(line);
        }
    }
    return lines;
}

void WorldFixture::ReopenWorld(const std::string& data_folder, int shader_level)
{
    // Deleting the World also deletes the clock behind clock_, so a new clock is made before the
    // next World.
    delete world_;
    clock_ = new FakeClock();
    world_ = new World(nullptr, WINDOW_WIDTH, WINDOW_HEIGHT, shader_level, data_folder.c_str(), "DataPC", 1,
                       "packs/Loading.eim", std::unique_ptr<WorldClock>(clock_));
}

void WorldFixture::PresentRoot()
{
    // Presence is handed down when the flag changes, so it is cleared first.
    Entity* root = world_->GetRoot();
    root->SetFlag(FLAG_PRESENT_INHERITED, false);
    root->SetFlag(FLAG_PRESENT_INHERITED, true);
}

void WorldFixture::ReopenOnCorePacks(const std::string& demo_folder)
{
    const std::string prepare = "cd '" + folder_.Path() + "' && mkdir -p DataPC/packs && cp '" + demo_folder +
                                "'/DataPC/packs/* DataPC/packs/";
    // The steps are joined by &&, so a failed copy gives a non-zero result. The assertion then
    // leaves only this helper, with the previous World still open.
    ASSERT_EQ(std::system(prepare.c_str()), 0) << prepare;
    ReopenWorld(folder_.Path());
    world_->GetCore()->LoadCoreResources(true);
}

void WorldFixture::PlayFrames(int count)
{
    world_->Play(false);
    for (int i = 0; i < count; ++i)
    {
        // The clock counts microseconds and moves before the frame, so each frame sees its 33 ms
        // step.
        clock_->Advance(33000);
        world_->Frame(false);
    }
}

std::vector<uint8_t> WorldFixture::ReadFrame() const
{
    std::vector<uint8_t> pixels(WINDOW_WIDTH * WINDOW_HEIGHT * 4, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int WorldFixture::CountPixels(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1,
                              const std::function<bool(int r, int g, int b)>& test)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            // Turns y around, as GL's first row is the bottom one: y = 0 starts at byte 239 * 320
            // * 4 = 305920. The rectangle must lie within the window.
            const uint8_t* p = &frame[((WINDOW_HEIGHT - 1 - y) * WINDOW_WIDTH + x) * 4];
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    return count;
}
