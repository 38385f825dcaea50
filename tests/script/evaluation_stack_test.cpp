#include "script_fixture.h"

#include <cstring>
#include <string>

class EvaluationStackTest : public ScriptFixture
{
  protected:
    EvaluationStackTest() : stack_(machine_->Stack())
    {
        stack_.bind_stack(&top_, entries_, nullptr, 0);
        machine_->SetError(ERROR_NONE);
    }
    int32_t Error() const { return machine_->Error(); }

    EvaluationStack& stack_;
    int16_t top_ = 0;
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
    EXPECT_EQ(stack_.pop_struct_ident(nullptr, nullptr), nullptr);
    EXPECT_EQ(top_, 1);
    stack_.push_ident("member", 0, nullptr, true);
    EXPECT_STREQ(stack_.pop_struct_ident(nullptr, nullptr), "member");
    EXPECT_EQ(top_, 1);
    EXPECT_EQ(Error(), ERROR_NONE);
    stack_.drop();
}
