#pragma once

// A World with a small game loaded from an XML build in the scratch folder, which is also the base folder
// with its "saves" folder, and helpers to read and change the game's values and look at save files.

#include "engine/host/base/engine_log.h"
#include "engine/world/entity.h"
#include "world/save_test_build.h"
#include "world/world_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

class SaveTestWorld : public WorldFixture
{
  protected:
    void SetUp() override;

    // The scratch folder's path as the engine writes paths ("\" separators), with name below it.
    std::string EnginePath(const std::string& name) const;
    std::string SavePath(int number) const;
    std::vector<uint8_t> ReadBytes(const std::string& name) const;
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
    bool Exists(const std::string& name) const;

    EntityHandle Handle(const char* path) const;
    int32_t GetInt(const char* path, const char* name) const;
    void SetInt(const char* path, const char* name, int32_t value);
    EngineString GetText(const char* path, const char* name) const;
    void SetText(const char* path, const char* name, const char* value);
    std::vector<float> GetFloats(const char* path, const char* name, int count) const;
    void SetFloats(const char* path, const char* name, std::vector<float> values);
    // The Region2D points of Scene.Hero, as x, y pairs.
    std::vector<float> HeroPoints() const;
    void SetHeroPoints(const std::vector<float>& points);

    // Whether one of the engine ring's last lines holds the text.
    static bool LogHas(const std::string& text);
};
