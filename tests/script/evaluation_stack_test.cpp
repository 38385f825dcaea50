/*
 * Drives the machine's evaluation stack by direct calls, with no script running, and checks its
 * limits, its type errors and who owns what its entries point to. The fixture binds the stack to
 * an array and a counter of its own, so a test can push through the stack and then read the raw
 * entries and the depth. Ownership is checked by comparing the pool's count of busy blocks before
 * and after a value's life.
 */
#include "script_fixture.h"

#include <cstring>
#include <string>
#include <vector>

class EvaluationStackTest : public ScriptFixture
{
  protected:
    EvaluationStackTest() : stack_(machine_->Stack())
    {
        // Both members already hold their initial values when this body runs, although they are
        // declared after stack_.
        stack_.bind_stack(&top_, entries_, nullptr, 0);
        machine_->SetError(ERROR_NONE);
    }
    int32_t Error() const { return machine_->Error(); }

    EvaluationStack& stack_;
    int16_t top_ = 0;
    // The entry past the limit is real memory, so the overflow test can mark it and look for a
    // stray write.
    StackEntry entries_[STACK_SIZE + 1] = {};
};

TEST_F(EvaluationStackTest, TheHundredAndFirstPushOverflowsWithoutWritingPastTheStack)
{
    for (int i = 0; i < STACK_SIZE; ++i)
        stack_.push_int(i);
    EXPECT_EQ(Error(), ERROR_NONE);
    entries_[STACK_SIZE].type = 12345;
    StackEntry parameter = {};
    parameter.type = VALUE_STRING;
    parameter.value.text = const_cast<char*>("text");
    // Both refused pushes run before the checks, so the unchanged depth and mark cover push_param
    // as well as push_int.
    stack_.push_param(parameter);
    EXPECT_EQ(stack_.push_int(7), -1);
    EXPECT_EQ(Error(), ERROR_STACK_OVERFLOW);
    EXPECT_EQ(top_, STACK_SIZE);
    EXPECT_EQ(entries_[STACK_SIZE].type, 12345);
    EXPECT_TRUE(Logged("stack overflow"));
    stack_.drop_n(STACK_SIZE);
}

TEST_F(EvaluationStackTest, PopsReportUnderflowAndWrongTypes)
{
    // The 0 from an empty stack looks like an ordinary value, so the error must be read too; a
    // wrong type gives -1 instead.
    EXPECT_EQ(stack_.pop(), 0);
    EXPECT_EQ(Error(), ERROR_STACK_UNDERFLOW);
    EXPECT_TRUE(Logged("stack underflow"));

    machine_->SetError(ERROR_NONE);
    const uint32_t busy = machine_->Memory().BusyCount();
    stack_.push_string("owned");
    EXPECT_EQ(stack_.pop(), -1);
    EXPECT_EQ(Error(), ERROR_STACK_INVALIDTYPE);
    EXPECT_TRUE(Logged("pop stack invalid type (STRING)"));
    EXPECT_EQ(top_, 0);
    // The wrong-typed entry was released whole: its text went back to the pool.
    EXPECT_EQ(machine_->Memory().BusyCount(), busy);
}

TEST_F(EvaluationStackTest, TopTypeReportsStringReferencesAsStrings)
{
    char text[] = "local";
    stack_.push_var_string(text);
    EXPECT_EQ(stack_.top_type(1), VALUE_STRING);
    EXPECT_EQ(stack_.top_raw_type(1), VALUE_VAR_STRING);
    stack_.drop();
}

TEST_F(EvaluationStackTest, LongIdentifiersAreCut)
{
    const std::string name(5000, 'n');
    const char* copy = stack_.push_ident(name.c_str(), 0, nullptr, false);
    ASSERT_NE(copy, nullptr);
    // 4095 characters and the terminator make 4096 bytes; the other 905 of the 5000 are cut.
    EXPECT_EQ(std::strlen(copy), 4095u);
    EXPECT_TRUE(Logged("Name on stack too long ("));
    stack_.drop();
}

TEST_F(EvaluationStackTest, PackedParametersOwnTheirTexts)
{
    stack_.push_int(1);
    stack_.push_table_string("table text");
    stack_.push_float(2.5f);
    ParameterRecord* record = stack_.pack_params(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(top_, 0);
    EXPECT_EQ(ParameterCount(record), 3);
    // The record keeps the order of the pushes, counted from 0: the text is at 1 and the FLOAT at
    // 2.
    const StackEntry text = ParameterAt(record, 1);
    EXPECT_EQ(text.type, VALUE_STRING);
    EXPECT_STREQ(text.value.text, "table text");
    EXPECT_TRUE(machine_->Memory().IsPoolBlock(text.value.text));
    EXPECT_FLOAT_EQ(ParameterAt(record, 2).value.f, 2.5f);
    stack_.FreeScriptValue(record);
}

TEST_F(EvaluationStackTest, QuietIdentifierPopTakesOnlyStructIdentifiers)
{
    stack_.push_ident("plain", 0, nullptr, false);
    // A refusal leaves the entry in place and sets no error, so the depth stays 1.
    EXPECT_EQ(stack_.pop_struct_ident(nullptr, nullptr), nullptr);
    EXPECT_EQ(top_, 1);
    stack_.push_ident("member", 0, nullptr, true);
    EXPECT_STREQ(stack_.pop_struct_ident(nullptr, nullptr), "member");
    EXPECT_EQ(top_, 1);
    EXPECT_EQ(Error(), ERROR_NONE);
    stack_.drop();
}

TEST_F(EvaluationStackTest, IndexListsTakeNoPoolBlockUpToTheLongestRunTheWorldResolves)
{
    ScriptMemory& memory = machine_->Memory();
    const uint32_t busy = memory.BusyCount();

    // A VAR and an identifier carrying lists, released by a drop and by a pop that hands the list out.
    uint16_t* list = stack_.TakeIndexes(2);
    ASSERT_NE(list, nullptr);
    list[0] = 3;
    list[1] = 4;
    stack_.push_var(0, 2, list);
    uint16_t* longest = stack_.TakeIndexes(IndexLists::MOST_INDEXES);
    ASSERT_NE(longest, nullptr);
    longest[IndexLists::MOST_INDEXES - 1] = 9;
    stack_.push_ident("Game.grid", IndexLists::MOST_INDEXES, longest, false);
    EXPECT_EQ(memory.BusyCount(), busy + 1); // only the identifier's text
    uint16_t count = 0;
    uint16_t* handed = nullptr;
    EXPECT_STREQ(stack_.pop_ident(&count, &handed, false), "Game.grid");
    EXPECT_EQ(count, IndexLists::MOST_INDEXES);
    // The pop hands out the very list that was pushed, not a copy, and the caller must then give
    // it back with FreeIndexes.
    EXPECT_EQ(handed, longest);
    EXPECT_EQ(handed[IndexLists::MOST_INDEXES - 1], 9);
    stack_.FreeIndexes(handed);
    stack_.drop();
    EXPECT_EQ(memory.BusyCount(), busy);

    // A longer list, and every list made while all slots are held, is a pool block given back the same way.
    uint16_t* long_list = stack_.TakeIndexes(IndexLists::MOST_INDEXES + 1);
    ASSERT_NE(long_list, nullptr);
    long_list[IndexLists::MOST_INDEXES] = 7;
    EXPECT_EQ(memory.BusyCount(), busy + 1);
    stack_.FreeIndexes(long_list);
    std::vector<uint16_t*> held;
    // The lists above are all given back by now, so the first SLOTS lists fill the slots and the
    // last three take a pool block each.
    for (int i = 0; i < IndexLists::SLOTS + 3; ++i)
        held.push_back(stack_.TakeIndexes(1));
    EXPECT_EQ(memory.BusyCount(), busy + 3);
    for (uint16_t* each : held)
        stack_.FreeIndexes(each);
    EXPECT_EQ(memory.BusyCount(), busy);
    EXPECT_FALSE(Logged("BAD FREE"));
    EXPECT_EQ(Error(), ERROR_NONE);
}
