/*
 * Starts a World on a small XML game in the scratch folder and gives tests short ways to its
 * values, files and log. SetUp has to succeed first, since the value helpers look entities up by
 * path in the loaded build. File helpers take names relative to the scratch folder with forward
 * slashes, while paths meant for the world go through EnginePath. The variable setters report a
 * refused write as a test failure; the getters ignore the result and return what their preset
 * buffer then holds.
 */
#include "world/save_test_world.h"

#include "engine/world/variable_value.h"

#include <fstream>
#include <iterator>


void SaveTestWorld::SetUp()
{
    WorldFixture::SetUp();
    // The base set-up can leave no world, and everything below uses it.
    if (world_ == nullptr)
    {
        return;
    }
    SetLogLevel(LOG_CHANNEL_ENGINE, 2);
    Write("Game.eb5", SAVE_TEST_BUILD);
    std::filesystem::create_directory(folder_ / "saves");
    // The build file has to be written before this. A failed load leaves SetUp here, so Play is
    // not reached.
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Game.eb5").c_str()));
    world_->Play(false);
}

std::string SaveTestWorld::EnginePath(const std::string& name) const
{
    std::string path = folder_ / name;
    for (char& c : path)
    {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

std::string SaveTestWorld::SavePath(int number) const
{
    return EnginePath(EngineString::Format("saves/Save%04d.egs", number).CStr());
}

// A file that can't be opened gives an empty vector, just like an empty file; Exists tells the two
// apart.
std::vector<uint8_t> SaveTestWorld::ReadBytes(const std::string& name) const
{
    std::ifstream file(folder_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void SaveTestWorld::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    folder_.Write(name, std::string(bytes.begin(), bytes.end()));
}

bool SaveTestWorld::Exists(const std::string& name) const
{
    return std::filesystem::exists(folder_ / name);
}

EntityHandle SaveTestWorld::Handle(const char* path) const
{
    return Entity::HandleOf(world_->FindEntityByPath(path));
}

int32_t SaveTestWorld::GetInt(const char* path, const char* name) const
{
    // Stays -1 if the call writes nothing.
    int32_t value = -1;
    world_->GetVariable(Handle(path), name, &value);
    return value;
}

void SaveTestWorld::SetInt(const char* path, const char* name, int32_t value)
{
    EXPECT_EQ(world_->SetVariable(Handle(path), name, &value), 0) << path << "." << name;
}

EngineString SaveTestWorld::GetText(const char* path, const char* name) const
{
    EngineString value;
    world_->GetVariable(Handle(path), name, &value);
    return value;
}

void SaveTestWorld::SetText(const char* path, const char* name, const char* value)
{
    const EngineString text(value);
    EXPECT_EQ(world_->SetVariable(Handle(path), name, &text), 0) << path << "." << name;
}

// The buffer holds four floats, enough for the widest vector type, so count must not exceed 4.
std::vector<float> SaveTestWorld::GetFloats(const char* path, const char* name, int count) const
{
    float values[4] = {0, 0, 0, 0};
    world_->GetVariable(Handle(path), name, values);
    return std::vector<float>(values, values + count);
}

void SaveTestWorld::SetFloats(const char* path, const char* name, std::vector<float> values)
{
    // Shorter lists are filled up with zeros and longer ones cut, so the world can read four
    // floats whatever the variable's type.
    values.resize(4);
    EXPECT_EQ(world_->SetVariable(Handle(path), name, values.data()), 0) << path << "." << name;
}

std::vector<float> SaveTestWorld::HeroPoints() const
{
    Entity* hero = world_->FindEntityByPath("Scene.Hero");
    const VariableCode code = hero->FindVariableCode("points", 0);
    std::vector<float> points;
    for (uint32_t i = 0; i < hero->GetElementCount(code); ++i)
    {
        float point[4] = {0, 0, 0, 0};
        hero->GetValue(hero->GetElementCode(code, i), point);
        points.push_back(point[0]);
        points.push_back(point[1]);
    }
    return points;
}

// Resizes the array first, so that each element written below exists. A last value without a
// partner is dropped: five floats make two points.
void SaveTestWorld::SetHeroPoints(const std::vector<float>& points)
{
    Entity* hero = world_->FindEntityByPath("Scene.Hero");
    const VariableCode code = hero->FindVariableCode("points", 0);
    hero->EditComponentArray(code, nullptr, static_cast<uint32_t>(points.size() / 2), ARRAY_RESIZE);
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        const float point[4] = {points[i], points[i + 1], 0, 0};
        hero->SetValue(hero->GetElementCode(code, static_cast<uint32_t>(i / 2)), point);
    }
}

// Matches part of a line, and lines logged earlier count as long as the ring holds them, so the
// text should be specific to the step under test.
bool SaveTestWorld::LogHas(const std::string& text)
{
    const LogRing& ring = GetLogRing(LOG_CHANNEL_ENGINE);
    for (const auto& line : ring.lines)
    {
        if (std::string(line).find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}
