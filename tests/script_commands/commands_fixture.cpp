/*
 * Puts a script machine on the World of the base fixture and runs assembled text on it. Run stores
 * the bytecode in the variable Runner.run, resolves it by name as a code reference, spawns a
 * process and executes it; Print wraps a snippet in a print instruction and takes the answer from
 * Script.log. Earlier log lines are hidden by counting them in seen_lines_, so ScriptLines, Logged
 * and EndedWithError look only at what came after the last ClearScriptLog.
 */
#include "script_commands/commands_fixture.h"

#include "engine/script/commands/script_commands.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "tools/script_assembler/script_assembler.h"

#include <algorithm>
#include <cstring>

void CommandsFixture::SetUp()
{
    WorldFixture::SetUp();
    // After a skip host_ and machine_ stay null, so a derived SetUp has to test IsSkipped as well
    // before using them.
    if (IsSkipped())
        return;
    host_ = std::make_unique<WorldScriptHost>(*world_, [] { return false; });
    machine_ = std::make_unique<ScriptMachine>(*host_);
    InstallScriptCommands(*machine_);
}

void CommandsFixture::TearDown()
{
    // Reverse order of SetUp: the machine was built on the host, and the host on the World that
    // the base tears down.
    machine_.reset();
    host_.reset();
    WorldFixture::TearDown();
}

void CommandsFixture::LoadXml(const std::string& xml)
{
    Write("build.eb5", xml);
    ASSERT_TRUE(world_->LoadBuild((folder_ / "build.eb5").c_str()));
}

void CommandsFixture::ShowScene(const char* camera_path)
{
    Entity* camera = Find(camera_path);
    ASSERT_NE(camera, nullptr);
    world_->SetViewport(VIEWPORT_PRIMARY, camera->GetHandle(), camera->GetHandle());
}

int CommandsFixture::Run(const std::string& source, const char* event_text)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
    if (bytes.empty())
        return ERROR;
    Entity* runner = Find("Runner");
    if (runner == nullptr)
        runner = world_->GetRoot()->AddChild("Runner");
    const ScriptCodeValue value = StoreScriptCode(bytes);
    // A second Run in the same test finds the variable and replaces its code; it is added only
    // once.
    const VariableCode existing = runner->FindVariableCode("run", 0);
    if (existing != 0)
        runner->SetValue(existing, &value);
    else
        runner->AddAttribute("run", VARIABLE_SCRIPT_CODE, &value, 0);
    uint32_t code = 0;
    const EntityHandle entity = host_->ResolveCodeName("Runner.run", &code);
    const int16_t index = machine_->SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr);
    // The text has to be set between spawning and executing. An empty string counts as given; only
    // a null pointer leaves the process without input.
    if (event_text != nullptr)
        machine_->SetProcessEventText(index, event_text);
    return machine_->ExecuteProcess(index);
}

std::string CommandsFixture::Print(const std::string& names, const std::string& code, const char* format,
                                   const char* event_text)
{
    ClearScriptLog();
    // The "=" keeps an empty result printable.
    const std::string source = names + "\n.literal result_format \"=" + format + "\"\n" + code +
                               "\npush_string result_format\nprint 2\nend\n";
    Run(source, event_text);
    const std::vector<std::string> lines = ScriptLines();
    if (lines.empty())
        return std::string();
    // The last line wins, so messages logged before it are ignored: "=0" gives "0" and a lone "="
    // gives "". A last line without the mark is returned whole.
    return lines.back()[0] == '=' ? lines.back().substr(1) : lines.back();
}

std::vector<std::string> CommandsFixture::ScriptLines()
{
    std::vector<std::string> lines = LogLines("Script.log");
    // The min keeps the end of the erased range inside the vector if fewer lines exist than were
    // counted.
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(seen_lines_, lines.size())));
    return lines;
}

bool CommandsFixture::EndedWithError(const std::string& error_name)
{
    // rfind from position 0 matches only at the start of the line; the address that follows is
    // left open.
    for (const std::string& written : ScriptLines())
        if (written.rfind(error_name + " encountered at addr", 0) == 0)
            return true;
    return false;
}

bool CommandsFixture::Logged(const std::string& line)
{
    for (const std::string& written : ScriptLines())
        if (written == line)
            return true;
    return false;
}

void CommandsFixture::ClearScriptLog()
{
    seen_lines_ += ScriptLines().size();
}

void CommandsFixture::Vector(const char* path, float out[3])
{
    // Cleared first because a failing ASSERT returns from here, and the caller goes on to read the
    // array.
    out[0] = out[1] = out[2] = 0.0f;
    EntityHandle entity = 0;
    VariableCode code = 0;
    ASSERT_EQ(world_->ResolvePath(path, &entity, &code, 0, nullptr), RESOLVE_OK) << path;
    float value[4] = {};
    world_->GetEntityValue(entity, code, value);
    std::memcpy(out, value, 3 * sizeof(float));
}

void CommandsFixture::ExpectVector(const char* path, float x, float y, float z)
{
    float value[3];
    Vector(path, value);
    EXPECT_NEAR(value[0], x, 1e-3f) << path;
    EXPECT_NEAR(value[1], y, 1e-3f) << path;
    EXPECT_NEAR(value[2], z, 1e-3f) << path;
}
