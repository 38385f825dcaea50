#include "world/world_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/core_render.h"
#include "engine/host/keyboard_input.h"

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
    world_ = new World(nullptr, 320, 240, 2, "", "DataPC", 1, "packs/Loading.eim", std::unique_ptr<WorldClock>(clock_));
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
    bool keys[KeyboardInput::KEY_COUNT] = {};
    for (int code : down)
    {
        keys[code] = true;
    }
    world_->GetCore()->GetKeyboard()->Apply(keys, now_ms);
}
