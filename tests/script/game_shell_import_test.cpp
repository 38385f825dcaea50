// Handler scripts that import other objects' handlers: the registration at a new game fills the importer's
// slots, and an imported handler runs the code and the names of the object it comes from.

#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace
{

class GameShellImportTest : public GameShellFixture
{
  protected:
    // Runs the entity's handler of that kind at once; the lines it printed.
    std::vector<std::string> RunHandler(const char* path, uint32_t kind)
    {
        NewLines();
        ScriptMachine& machine = shell_->Machine();
        const int index = machine.SpawnHandler(Handle(path), kind);
        EXPECT_GE(index, 0) << path << " " << kind;
        machine.ExecuteProcess(index);
        return NewLines();
    }
};

// The texts of a name table of count entries {u16 text offset from the table, u16 flags}.
std::vector<std::string> NameTexts(const uint8_t* table, uint32_t count)
{
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i)
        texts.emplace_back(reinterpret_cast<const char*>(table + (table[4 * i] | table[4 * i + 1] << 8)));
    return texts;
}

// A handler script: the head (its literals and registration program), then a handler of the kind that
// prints the literal "said".
std::string HandlerScript(const std::string& head, const char* kind)
{
    return ".kind handler\n" + head + "on " + kind + "\npush_string said\nprint 1\nend\nend_on\nend\n";
}
// The registration program's import of the object named by the literal "what".
const char* const IMPORT = "push_var8 what\nstack_to_ident\nimport\n";

// Door imports Base, whose registration imports Extra into Door as well. The objects hold other texts at the
// same name indexes, so a name resolved in the wrong table shows.
const std::string DOOR = HandlerScript(
    std::string(".mask USE INFO EVENT\n.literal what \"Base\"\n.literal said \"Door INFO\"\n") + IMPORT,
    "INFO");
const char* const BASE = R"(
    .kind handler
    .literal what "Extra"
    .literal said "Base USE"
    .name knob ".Knob"
        push_var8 what
        stack_to_ident
        import
    on USE
        push_string said
        print 1
        push_string knob
        print 1
        end
    end_on
        end
)";
const std::string EXTRA = HandlerScript(
    ".literal a \"a\"\n.literal b \"b\"\n.literal c \"c\"\n.literal said \"Extra EVENT\"\n", "EVENT");

TEST_F(GameShellImportTest, AnImportedHandlerRunsWithTheNamesOfItsOwnObject)
{
    AddScene("Hall", true);
    Show("Hall");
    Add("Door");
    Add("Base");
    Add("Extra");
    AddScript("Door", "_main", DOOR);
    AddScript("Base", "_main", BASE);
    AddScript("Extra", "_main", EXTRA);
    world_->Play(false);

    EXPECT_THAT(RunHandler("Door", HANDLER_INFO), ElementsAre("Door INFO"));
    // Base's texts; its relative name is resolved against the importing entity.
    EXPECT_THAT(RunHandler("Door", HANDLER_USE), ElementsAre("Base USE", "Door.Knob"));
    EXPECT_THAT(RunHandler("Door", HANDLER_EVENT), ElementsAre("Extra EVENT"));
    // Base registered on its own as well; it has no slot for Extra's EVENT.
    EXPECT_THAT(RunHandler("Base", HANDLER_USE), ElementsAre("Base USE", "Base.Knob"));
    EXPECT_LT(shell_->Machine().SpawnHandler(Handle("Base"), HANDLER_EVENT), 0);

    // The process of an imported handler is named after its entity and its code after the source.
    ScriptMachine& machine = shell_->Machine();
    const int index = machine.SpawnHandler(Handle("Door"), HANDLER_USE);
    ASSERT_GE(index, 0);
    const ScriptProcess& process = *machine.GetProcess(index);
    EXPECT_EQ(process.source, Handle("Base"));
    EXPECT_STREQ(machine.ProcessName(process).CStr(), "Door");
    EXPECT_STREQ(machine.ProcessCodeName(process).CStr(), "Base");

    // Its names are Base's: as built, the relative one made whole against Door; raw, as Base wrote it.
    const uint8_t* names = nullptr;
    uint32_t count = 0;
    machine.GetProcessNames(process, &names, &count, false);
    ASSERT_NE(names, nullptr);
    EXPECT_THAT(NameTexts(names, count), Contains("Door.Knob"));
    EXPECT_THAT(NameTexts(names, count), Contains("Base USE"));
    machine.GetProcessNames(process, &names, &count, true);
    ASSERT_NE(names, nullptr);
    EXPECT_THAT(NameTexts(names, count), Contains(".Knob"));
    EXPECT_THAT(NameTexts(names, count), Contains("Base USE"));
    machine.ResetProcessTable();
}

TEST_F(GameShellImportTest, ImportsOfNothingOrOfItselfAreRefusedAndTheScanGoesOn)
{
    AddScene("Hall", true);
    Show("Hall");
    const struct
    {
        const char* entity;
        const char* imported;
    } cases[] = {{"Loner", "Nowhere"}, {"Selfish", "Selfish"}};
    for (const auto& c : cases)
    {
        Add(c.entity);
        AddScript(c.entity, "_main",
                  HandlerScript(std::string(".literal what \"") + c.imported + "\"\n.literal said \"" +
                                    c.entity + " USE\"\n" + IMPORT,
                                "USE"));
    }
    world_->Play(false);
    const std::vector<std::string> lines = ScriptLines();
    EXPECT_THAT(lines, Contains("Cannot import Nowhere in Loner."));
    EXPECT_THAT(lines, Contains("Cannot import itself Selfish."));
    // The handlers after the refused import are registered all the same.
    EXPECT_THAT(RunHandler("Loner", HANDLER_USE), ElementsAre("Loner USE"));
    EXPECT_THAT(RunHandler("Selfish", HANDLER_USE), ElementsAre("Selfish USE"));
}

} // namespace
