// The shell's variable access: which script value types each variable type takes and gives.

#include "script/game_shell_fixture.h"

#include "engine/script/machine/script_types.h"

namespace
{

// Each test gets one entity, "Obj", holding a variable of each type under test. Write and Read go
// through the shell by path, while Value asks the entity itself, so a write can be checked without
// trusting the shell's own read.
class GameShellValuesTest : public GameShellFixture
{
  protected:
    void SetUp() override
    {
        GameShellFixture::SetUp();
        // Without a world there is nothing to add "Obj" to, and the lines below would use a null
        // pointer.
        if (world_ == nullptr)
            return;
        Entity* obj = Add("Obj");
        const int32_t five = 5;
        const uint8_t yes = 1;
        const float half = 1.5f;
        const float vector[3] = {1.0f, 2.0f, 3.0f};
        const EngineString text("text");
        // The id refers to "Obj" itself, by path and by handle; a read of "Obj.e" is later
        // expected to give that path as text.
        EntityIdValue self;
        self.path = "Obj";
        self.handle = obj->GetHandle();
        const EngineString resource("door.eim");
        obj->AddAttribute("i", VARIABLE_INTEGER, &five, 0);
        obj->AddAttribute("b", VARIABLE_BOOLEAN, &yes, 0);
        obj->AddAttribute("f", VARIABLE_FLOAT, &half, 0);
        obj->AddAttribute("v", VARIABLE_VECTOR3, vector, 0);
        obj->AddAttribute("s", VARIABLE_STRING, &text, 0);
        obj->AddAttribute("e", VARIABLE_ENTITY_ID, &self, 0);
        obj->AddAttribute("r", VARIABLE_RESOURCE_ID, &resource, 0);
        // The returned code is passed as the last argument for "coins", which puts it inside the
        // struct; the other attributes pass 0 there.
        const VariableCode bag = obj->AddAttribute("st", VARIABLE_STRUCT, nullptr, 0);
        obj->AddAttribute("coins", VARIABLE_INTEGER, &five, bag);
        AddScript("Obj", "code", Printing("x"));
    }

    // Gives the shell's result as it is: 1 for a write that was taken, -1 when the entity or
    // variable is not found, -2 for a value type the variable does not take, -4 for a struct.
    int Write(const char* path, const void* value, int32_t type)
    {
        EntityHandle entity = 0;
        uint32_t code = 0;
        return shell_->WriteVariable(path, value, type, 0, nullptr, &entity, &code);
    }
    // The type goes both ways: the caller sets the type it wants, or VALUE_ANY, and finds the
    // variable's type there afterwards, or VALUE_ERROR. It must therefore be set again before a
    // read that wants another type.
    int Read(const char* path, int32_t* type, void** value, bool accept_any = false)
    {
        EntityHandle entity = 0;
        uint32_t code = 0;
        return shell_->ReadVariable(path, value, type, 0, nullptr, &entity, &code, accept_any);
    }
    // T has to be the type the variable is stored as, as in SetUp: int32_t for an INTEGER, but
    // uint8_t for a BOOLEAN.
    template <typename T> T Value(const char* name)
    {
        Entity* obj = world_->FindEntityByPath("Obj");
        T value{};
        obj->GetValue(obj->FindVariableCode(name, 0), &value);
        return value;
    }
};

TEST_F(GameShellValuesTest, WritesTakeTheValueTypesOfTheirTarget)
{
    const int32_t seven = 7;
    const int32_t zero = 0;
    const uint8_t no = 0;
    const float quarter = 0.25f;
    const char* text = "new";
    struct Case
    {
        const char* path;
        const void* value;
        int32_t type;
        int result;
    };
    // The rows share one entity and run in order. "Obj.i" takes 7 in the first row and then
    // refuses a float and a text, so finding 7 after the loop also shows that a refused write
    // leaves the value alone.
    const Case cases[] = {
        {"Obj.i", &seven, VALUE_INT, 1},          {"Obj.i", &quarter, VALUE_FLOAT, -2},
        {"Obj.i", text, VALUE_STRING, -2},        {"Obj.b", &seven, VALUE_INT, 1},
        {"Obj.b", &quarter, VALUE_FLOAT, -2},     {"Obj.f", &seven, VALUE_INT, 1},
        {"Obj.f", text, VALUE_STRING, -2},        {"Obj.s", text, VALUE_STRING, 1},
        {"Obj.s", text, VALUE_TABLE_STRING, 1},   {"Obj.s", text, VALUE_VAR_STRING, 1},
        {"Obj.s", &seven, VALUE_INT, -2},         {"Obj.r", text, VALUE_STRING, 1},
        {"Obj.e", &seven, VALUE_BOOLEAN, -2},     {"Obj.st", &seven, VALUE_INT, -4},
        {"Obj.code", &seven, VALUE_INT, -2},      {"Obj.missing", &seven, VALUE_INT, -1},
        {"Nobody.i", &seven, VALUE_INT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.path, c.value, c.type), c.result) << c.path << " " << ValueTypeName(c.type);
    // The same INT 7 ends up as 7, as the boolean 1 and as the float 7.0, depending on its target.
    EXPECT_EQ(Value<int32_t>("i"), 7);
    EXPECT_EQ(Value<uint8_t>("b"), 1);
    EXPECT_FLOAT_EQ(Value<float>("f"), 7.0f);
    EXPECT_STREQ(Value<EngineString>("s").CStr(), "new");
    EXPECT_STREQ(Value<EngineString>("r").CStr(), "new");

    // An INT gives the boolean 1 for anything but 0; a BOOLEAN is written as it stands.
    EXPECT_EQ(Write("Obj.b", &zero, VALUE_INT), 1);
    EXPECT_EQ(Value<uint8_t>("b"), 0);
    // The boolean goes from 0 to 1 and back to 0, so each write has to change it and none can pass
    // on an old value.
    const uint8_t yes = 1;
    EXPECT_EQ(Write("Obj.b", &yes, VALUE_BOOLEAN), 1);
    EXPECT_EQ(Value<uint8_t>("b"), 1);
    EXPECT_EQ(Write("Obj.b", &no, VALUE_BOOLEAN), 1);
    EXPECT_EQ(Value<uint8_t>("b"), 0);
    EXPECT_EQ(Write("Obj.f", &quarter, VALUE_FLOAT), 1);
    EXPECT_FLOAT_EQ(Value<float>("f"), 0.25f);
}

TEST_F(GameShellValuesTest, ReadsGiveTheTypeOfTheirVariable)
{
    struct Case
    {
        const char* path;
        int32_t requested;
        int result;
        int32_t type;
    };
    // Reads do not convert as writes do: a boolean takes an INT but does not read as one. A vector
    // reads as FLOAT, and entity and resource ids read as STRING.
    const Case cases[] = {
        {"Obj.i", VALUE_INT, 1, VALUE_INT},        {"Obj.i", VALUE_ANY, 1, VALUE_INT},
        {"Obj.i", VALUE_FLOAT, -2, VALUE_ERROR},   {"Obj.b", VALUE_BOOLEAN, 1, VALUE_BOOLEAN},
        {"Obj.b", VALUE_INT, -2, VALUE_ERROR},     {"Obj.b", VALUE_ANY, 1, VALUE_BOOLEAN},
        {"Obj.f", VALUE_FLOAT, 1, VALUE_FLOAT},    {"Obj.f", VALUE_ANY, 1, VALUE_FLOAT},
        {"Obj.v", VALUE_FLOAT, 1, VALUE_FLOAT},    {"Obj.s", VALUE_STRING, 1, VALUE_STRING},
        {"Obj.s", VALUE_INT, -2, VALUE_ERROR},     {"Obj.e", VALUE_ANY, 1, VALUE_STRING},
        {"Obj.r", VALUE_STRING, 1, VALUE_STRING},  {"Obj.st", VALUE_ANY, -4, VALUE_ERROR},
        {"Obj.code", VALUE_ANY, -2, VALUE_ERROR},  {"Obj.missing", VALUE_ANY, -1, VALUE_ERROR},
    };
    for (const Case& c : cases)
    {
        int32_t type = c.requested;
        // Starts as a non-null marker that is never dereferenced, so a failed read passes the
        // check below only if it sets the pointer to null.
        void* value = reinterpret_cast<void*>(1);
        EXPECT_EQ(Read(c.path, &type, &value), c.result) << c.path << " " << ValueTypeName(c.requested);
        EXPECT_EQ(type, c.type) << c.path;
        EXPECT_EQ(value != nullptr, c.result == 1) << c.path;
    }

    int32_t type = VALUE_ANY;
    void* value = nullptr;
    ASSERT_EQ(Read("Obj.i", &type, &value), 1);
    EXPECT_EQ(*static_cast<int32_t*>(value), 5);
    type = VALUE_FLOAT;
    ASSERT_EQ(Read("Obj.v", &type, &value), 1);
    // For a vector the pointer leads to all its components in a row; index 2 is the third, 3.0.
    EXPECT_FLOAT_EQ(static_cast<float*>(value)[2], 3.0f);
    type = VALUE_STRING;
    ASSERT_EQ(Read("Obj.e", &type, &value), 1);
    EXPECT_STREQ(static_cast<char*>(value), "Obj");
    ASSERT_EQ(Read("Obj.r", &type, &value), 1);
    EXPECT_STREQ(static_cast<char*>(value), "door.eim");
    // A type no row takes passes with the accept-any flag: the buffer stays as it was, the type ERROR.
    type = VALUE_ANY;
    // Null beforehand, so the check below proves that this read set the pointer. The same path
    // without the flag gives -2 in the table above.
    value = nullptr;
    EXPECT_EQ(Read("Obj.code", &type, &value, true), 1);
    EXPECT_EQ(type, VALUE_ERROR);
    EXPECT_NE(value, nullptr);
}

TEST_F(GameShellValuesTest, AScriptReadingAVariableThatHoldsNoScriptValueEndsAtThatRead)
{
    struct Case
    {
        const char* function;
        const char* read;
    };
    // Three ways to reach the value: loading it by name, turning the name into an identifier and
    // pushing its value, and using the variable as the target of a compound assignment.
    const Case cases[] = {
        {"load", "load8 code\n"},
        {"get", "push_var8 code\nstack_to_ident\npush_variable_value\n"},
        {"add", "push_int8 1\npush_var8 code\nadd_assign\n"},
    };
    for (const Case& c : cases)
    {
        AddScript("Obj", c.function,
                  std::string(".literal code \"Obj.code\"\n.literal after \"after\"\n") + c.read +
                      "push_string after\nprint 1\nend\n");
        // Drops what was logged so far, so that the lines taken after the run belong to this case
        // alone.
        NewLines();
        EXPECT_EQ(shell_->RunEntityFunction(Handle("Obj"), c.function, nullptr), DONE);
        const std::vector<std::string> lines = NewLines();
        // What a script left on its stack is reported after the error line.
        ASSERT_GE(lines.size(), 2u) << c.function;
        EXPECT_EQ(lines[0], "Unsupported variable type (Obj.code, ERROR).") << c.function;
        // A match at position 0 means the line starts with this text. The address after it is not
        // compared, as the failing instruction sits elsewhere in each script.
        EXPECT_EQ(lines[1].rfind("VARIABLE ERROR encountered at addr ", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find("in object 'Obj." + std::string(c.function) + "'"), std::string::npos)
            << lines[1];
    }
}

TEST_F(GameShellValuesTest, ATextLongerThanTheValueBufferIsCut)
{
    // Must be at least VALUE_BUFFER_SIZE - 1 characters long, or the read would give fewer than
    // the check expects.
    const std::string long_text(3000, 'x');
    ASSERT_EQ(Write("Obj.s", long_text.c_str(), VALUE_STRING), 1);
    int32_t type = VALUE_STRING;
    void* value = nullptr;
    ASSERT_EQ(Read("Obj.s", &type, &value), 1);
    // One byte of the buffer goes to the terminating zero, and the cut read still returns 1.
    EXPECT_EQ(std::string(static_cast<char*>(value)), std::string(GameShell::VALUE_BUFFER_SIZE - 1, 'x'));
}

} // namespace
