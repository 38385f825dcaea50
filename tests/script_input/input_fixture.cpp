/*
 * Wires a script host, a script machine, the cursor registers and the input dispatch around the
 * world that WorldFixture supplies, and tears them down in reverse. The helpers place entities,
 * assemble script source into them and run it. A test typically adds entities and code first,
 * starts a function with Run, steps frames with NextFrame and compares what NewLines returns. The
 * counter frame_ is shared: NextFrame raises it and the host reads it through a callback.
 */
#include "script_input/input_fixture.h"

#include "engine/script/commands/script_commands.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "tools/script_assembler/script_assembler.h"

#include <sstream>

void InputFixture::SetUp()
{
    WorldFixture::SetUp();
    // Without a world the four objects stay null, so derived fixtures test world_ again before
    // they use any of them.
    if (world_ == nullptr)
        return;
    host_ = std::make_unique<SteppedScriptHost>(*world_);
    machine_ = std::make_unique<ScriptMachine>(*host_);
    InstallScriptCommands(*machine_);
    cursor_ = std::make_unique<CursorRegisters>(*world_, *machine_);
    input_ = std::make_unique<InputDispatch>(*world_, *machine_, *cursor_);
    // The callback reads frame_ at each call, so the host sees every step NextFrame makes without
    // being told.
    host_->SetInputServices(input_.get(), cursor_.get(), [this] { return frame_; });
}

void InputFixture::TearDown()
{
    // The machine is null when SetUp returned early. Its processes are cleared while the dispatch,
    // cursor and host still exist; then each object goes before the ones it was built on.
    if (machine_)
        machine_->ResetProcessTable();
    input_.reset();
    cursor_.reset();
    machine_.reset();
    host_.reset();
    WorldFixture::TearDown();
}

Entity* InputFixture::Add(const std::string& path)
{
    Entity* entity = world_->GetRoot();
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '.');)
    {
        // An existing child is reused: adding "Room.Speaker" and then "Room.Lamp" makes one Room
        // with two children.
        Entity* child = entity->FindChild(step.c_str());
        entity = child ? child : entity->AddChild(step.c_str());
    }
    return entity;
}

namespace
{
std::vector<uint8_t> AssembleOrFail(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
    return bytes;
}
} // namespace

void InputFixture::AddHandlers(Entity* entity, const std::string& source)
{
    AddScriptCode(entity, "_main", AssembleOrFail(".kind handler\n" + source));
    ASSERT_TRUE(machine_->RegisterObject(entity->GetHandle(), 0, 0));
}

void InputFixture::AddFunction(Entity* entity, const char* name, const std::string& source)
{
    AddScriptCode(entity, name, AssembleOrFail(source));
}

void InputFixture::SetText(Entity* entity, const char* name, const char* text)
{
    const EngineString value(text);
    // A code of 0 means the entity has no such variable yet, so repeated calls with one name
    // change the value instead of adding a second attribute.
    const VariableCode code = entity->FindVariableCode(name, 0);
    if (code != 0)
        entity->SetValue(code, &value);
    else
        entity->AddAttribute(name, VARIABLE_STRING, &value, 0);
}

void InputFixture::SetInt(Entity* entity, const char* name, int32_t value)
{
    const VariableCode code = entity->FindVariableCode(name, 0);
    if (code != 0)
        entity->SetValue(code, &value);
    else
        entity->AddAttribute(name, VARIABLE_INTEGER, &value, 0);
}

int InputFixture::Run(const char* path)
{
    uint32_t code = 0;
    const EntityHandle entity = host_->ResolveCodeName(path, &code);
    const int16_t index = machine_->SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr);
    machine_->ExecuteProcess(index);
    return index;
}

void InputFixture::NextFrame()
{
    // The order matters: the new frame number makes a tell of the frame before count as waiting,
    // the tell is then checked against time alone, and a script it releases already runs in this
    // pass.
    ++frame_;
    if (input_->IsTellWaiting())
        input_->AdvanceTell(nullptr);
    machine_->InterpreterPass();
}

std::vector<std::string> InputFixture::ScriptLines()
{
    return LogLines("Script.log");
}

std::vector<std::string> InputFixture::NewLines()
{
    const std::vector<std::string> lines = ScriptLines();
    // With five lines seen and seven in the log, the last two are returned. The minimum keeps the
    // start inside a log that is shorter than the count.
    std::vector<std::string> fresh(lines.begin() + static_cast<long>(std::min(lines_seen_, lines.size())),
                                   lines.end());
    lines_seen_ = lines.size();
    return fresh;
}

std::string InputFixture::Reporting(std::initializer_list<const char*> kinds)
{
    std::string names;
    std::string blocks;
    for (const char* kind : kinds)
    {
        const std::string k = kind;
        // The format takes three values, the caller's name and the two coordinates, so the handler
        // below prints with a count of 4, the format included.
        names += ".literal report_" + k + " \"" + k + " %s %d,%d\"\n";
        blocks += "on " + k + "\n    caller_name\n    mouse_x\n    mouse_y\n    push_string report_" + k +
                  "\n    print 4\n    end\nend_on\n";
    }
    return names + blocks + "    end\n";
}
