#pragma once

// A World with a GameShell installed, and the helpers the shell's tests share: scripts assembled from text
// into entity variables, scenes with their editor cameras, the primary viewport following the root's
// "camera" as the Viewport handler would, and the script log read back.

#include "engine/script/shell/game_shell.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"
#include "tools/script_assembler/script_assembler.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameShellFixture : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
            return;
        // F12 as the test holds it; with f12_from_switch_ only the scene switch counter's poll finds it held
        // (the interpreter polls it too, every 100 instructions).
        shell_ = new GameShell(*world_, [this] {
            return f12_ || (f12_from_switch_ && shell_->SceneSwitchCount() >= GameShell::SWITCH_POLL_COUNT);
        });
        world_->SetGameShell(std::unique_ptr<GameShellLink>(shell_));
        const EntityIdValue none;
        world_->GetRoot()->AddAttribute("camera", VARIABLE_ENTITY_ID, &none, 0);
    }

    Entity* Add(const std::string& path, bool present = true)
    {
        const size_t dot = path.rfind('.');
        Entity* parent = dot == std::string::npos ? world_->GetRoot()
                                                  : world_->FindEntityByPath(path.substr(0, dot).c_str());
        EXPECT_NE(parent, nullptr) << path;
        Entity* entity = parent->AddChild(path.substr(dot == std::string::npos ? 0 : dot + 1).c_str());
        entity->SetFlag(FLAG_PRESENT, present);
        return entity;
    }
    EntityHandle Handle(const std::string& path)
    {
        Entity* entity = world_->FindEntityByPath(path.c_str());
        return entity ? entity->GetHandle() : 0;
    }

    // Assembles source into a script-code variable of the entity.
    void AddScript(const std::string& entity, const char* name, const std::string& source)
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        ASSERT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
        Entity* owner = world_->FindEntityByPath(entity.c_str());
        ASSERT_NE(owner, nullptr) << entity;
        AddScriptCode(owner, name, bytes);
    }
    // A "Script" element of an XML build that carries the assembled source.
    static std::string ScriptElement(const std::string& name, const std::string& source)
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
        return "<Script name=\"" + name + "\" bytecode=\"" + script_asm::EncodeBase64(bytes.data(), bytes.size()) +
               "\"/>";
    }
    // Writes the XML build below the scratch folder and loads it.
    bool LoadBuild(const std::string& xml)
    {
        Write("Game.eb5", xml);
        // By its full path in the engine's form ("\" between folders), as the program hands it over: the
        // build's folder is the game's base folder, which holds its "saves".
        std::string path = folder_.Path() + "/Game.eb5";
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        return world_->LoadBuild(path.c_str());
    }

    // A function that prints its text.
    static std::string Printing(const std::string& text, const std::string& before = "")
    {
        return ".literal text \"" + text + "\"\n" + before + "push_string text\nprint 1\nend\n";
    }
    // An entity script whose handlers print "<entity> <kind>" for each kind given.
    void AddHandlers(const std::string& entity, std::initializer_list<const char*> kinds)
    {
        std::string source = ".kind handler\n";
        int n = 0;
        for (const char* kind : kinds)
        {
            source += ".literal t" + std::to_string(n) + " \"" + entity + " " + kind + "\"\n";
            ++n;
        }
        n = 0;
        for (const char* kind : kinds)
            source += std::string("on ") + kind + "\npush_string t" + std::to_string(n++) + "\nprint 1\nend\nend_on\n";
        source += "end\n";
        AddScript(entity, "_main", source);
    }

    // A scene entity with its editor camera, shown when primary.
    void AddScene(const std::string& name, bool present)
    {
        Add(name, present);
        Add(name + ".EditorCamera");
    }
    // What the Viewport handler does in the next frame: the primary viewport shows the root's "camera".
    void FollowCamera()
    {
        EntityIdValue camera;
        world_->GetRoot()->GetValue(world_->GetRoot()->FindVariableCode("camera", 0), &camera);
        world_->SetViewport(VIEWPORT_PRIMARY, 0, camera.handle);
    }
    void Show(const std::string& scene)
    {
        world_->SetViewport(VIEWPORT_PRIMARY, 0, Handle(scene + ".EditorCamera"));
    }

    // The non-empty lines of "Script.log", without the memory reports.
    std::vector<std::string> ScriptLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines("Script.log"))
            if (line.rfind("Script Memory", 0) != 0)
                lines.push_back(line);
        return lines;
    }
    // The lines written since the last call.
    std::vector<std::string> NewLines()
    {
        std::vector<std::string> lines = ScriptLines();
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(std::min(seen_, lines.size())), lines.end());
        seen_ = lines.size();
        return fresh;
    }

    // A function that yields every frame for ever.
    static constexpr const char* YIELDING_LOOP = "again:\nyield\njmp again\n";

    GameShell* shell_ = nullptr;
    bool f12_ = false;
    bool f12_from_switch_ = false;
    size_t seen_ = 0;
};
