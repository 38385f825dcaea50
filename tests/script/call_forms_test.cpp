// The instructions around a call (the place holder, the arguments, the called name, the call, the removal
// of the arguments after it and the callee's end with its value) run from forms decoded once per site. Each
// program here runs alike with and without the forms.

#include "forms_alike_fixture.h"

#include <climits>
#include <functional>
#include <random>

using Lines = std::vector<std::string>;

namespace
{
// Two turns of the body, then what follows: the local turns counts them down and the local sum starts at 0,
// both taught to the process by loads first, which the loop's forms then find; filled entries are pushed
// before the loop.
void TwoTurns(CodeBuilder& code, int turns, int sum, const std::function<void()>& body, int filled = 0)
{
    code.PushInt(2).Store(turns).PushInt(0).Store(sum).Load(turns).Op(opcode::POP).Load(sum).Op(opcode::POP);
    for (int n = 0; n < filled; ++n)
        code.Op(opcode::PUSH_INT8).Byte(1);
    const size_t top = code.Here();
    body();
    code.Var(turns).Op(opcode::PRE_DEC);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
}
} // namespace

class CallFormsTest : public FormsAlikeFixture
{
  protected:
    CallFormsTest()
    {
        // pair(a, b) prints both and gives a - b, which tells the order of the arguments.
        CodeBuilder pair;
        const int a = pair.Name("a");
        const int b = pair.Name("b");
        const int shown = pair.Name("pair %? %?");
        pair.Var(b).Var(a).Op(BIND_PARAMS).I32(2).Load(a).Load(b).Print(shown, 2);
        pair.Load(a).Load(b).Op(opcode::SUB).End();
        AddFunction("Game", "pair", pair);
        // count() tells how many arguments it received and gives that number.
        CodeBuilder count;
        const int received = count.Name("received %d");
        count.Op(opcode::PARAM_COUNT).Print(received, 1).Op(opcode::PARAM_COUNT).End();
        AddFunction("Game", "count", count);
        // text() gives a text, real() a FLOAT, none() nothing.
        CodeBuilder text;
        const int word = text.Name("word");
        text.PushString(word).End();
        AddFunction("Game", "text", text);
        CodeBuilder real;
        real.PushFloat(2.5f).End();
        AddFunction("Game", "real", real);
        CodeBuilder none;
        none.End();
        AddFunction("Game", "none", none);
        // one(a) gives a; same(a, a) binds one name twice and gives it; three(a, b, c) gives a - b + c.
        CodeBuilder one;
        const int only = one.Name("a");
        one.Var(only).Op(BIND_PARAMS).I32(1).Load(only).End();
        AddFunction("Game", "one", one);
        CodeBuilder same;
        const int twice = same.Name("a");
        same.Var(twice).Var(twice).Op(BIND_PARAMS).I32(2).Load(twice).End();
        AddFunction("Game", "same", same);
        CodeBuilder three;
        const int first = three.Name("a");
        const int second = three.Name("b");
        const int third = three.Name("c");
        three.Var(third).Var(second).Var(first).Op(BIND_PARAMS).I32(3);
        three.Load(first).Load(second).Op(opcode::SUB).Load(third).Op(opcode::ADD).End();
        AddFunction("Game", "three", three);
    }

    // writer() writes the entity variable Game.flag, where the host's on_write may act.
    void AddFlagWriter()
    {
        host_.SetInt("Game.flag", 0);
        CodeBuilder writer;
        writer.PushInt(1).Store(writer.Name("Game.flag")).End();
        AddFunction("Game", "writer", writer);
    }
};

TEST_F(CallFormsTest, CallsOfEveryShapePassTheirArgumentsAndTakeTheValueBack)
{
    struct Shape
    {
        const char* title;
        bool dummy;
        bool locals;          // the arguments loaded from locals, else constants
        bool by_var;          // the name pushed as a VAR, else as a string turned into an identifier
        uint8_t call;         // call or call without the wait
        const char* expected; // the line the caller prints after the call
    };
    const Shape shapes[] = {
        {"constants", true, false, false, CALL, "got 100 on 5"},
        {"locals", true, true, false, CALL, "got 100 on 5"},
        {"by var", true, true, true, CALL, "got 100 on 5"},
        {"no wait", true, false, true, CALL_NO_WAIT, "got 100 on 5"},
        // Without a place holder the value goes with the callee and the entry below stays on top.
        {"no place holder", false, false, false, CALL, "got 100 on 100"},
    };
    int number = 0;
    for (const Shape& shape : shapes)
    {
        CodeBuilder code;
        const int x = code.Name("x");
        const int y = code.Name("y");
        const int pair = code.Name("Game.pair");
        const int got = code.Name("got %? on %?");
        code.PushInt(9).Store(x).PushInt(4).Store(y).PushInt(100);
        if (shape.dummy)
            code.Op(PUSH_DUMMY);
        if (shape.locals)
            code.Load(x).Load(y);
        else
            code.Op(opcode::PUSH_INT8).Byte(9).Op(opcode::PUSH_INT8).Byte(4);
        if (shape.by_var)
            code.Op(PUSH_VAR8).Byte(static_cast<uint8_t>(pair));
        else
            code.PushString(pair).Op(TO_IDENT);
        code.Op(shape.call).I32(2).Op(POP_PARAMS);
        if (!shape.dummy)
            code.Op(opcode::DUP); // dup: the entry below stands in for the value
        code.Print(got, 2).End();
        const Lines lines = RunAlike("shape" + std::to_string(number++), code);
        EXPECT_TRUE(Holds(lines, "pair 9 4")) << shape.title;
        EXPECT_TRUE(Holds(lines, shape.expected)) << shape.title;
        EXPECT_TRUE(Holds(lines, "result 2")) << shape.title;
    }
}

TEST_F(CallFormsTest, ArgumentsAndValuesOfOtherTypesTakeTheOrdinaryPath)
{
    CodeBuilder code;
    const int f = code.Name("f");
    const int pair = code.Name("Game.pair");
    const int text = code.Name("Game.text");
    const int none = code.Name("Game.none");
    const int count = code.Name("Game.count");
    const int s = code.Name("s");
    const int shown = code.Name("gave %?");
    code.PushFloat(1.5f).Store(f);
    // A FLOAT local and a text among the arguments; one argument pushed before the run; INT_MIN and INT_MAX.
    code.Op(PUSH_DUMMY).Load(f).PushInt(2).PushString(pair).Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
    code.Print(shown, 1);
    code.Op(PUSH_DUMMY).PushString(s).PushInt(INT_MIN).PushString(count).Op(TO_IDENT).Op(CALL_NO_WAIT).I32(2);
    code.Op(POP_PARAMS).Print(shown, 1);
    code.Op(PUSH_DUMMY).PushInt(INT_MIN).PushInt(INT_MAX).PushString(pair).Op(TO_IDENT).Op(CALL).I32(2);
    code.Op(POP_PARAMS).Print(shown, 1);
    // A text given back, and nothing given back (the place holder stays).
    code.Op(PUSH_DUMMY).PushString(text).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS).Print(shown, 1);
    code.Op(PUSH_DUMMY).PushString(none).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS).Op(opcode::POP);
    // More arguments than the run pushed: the call without the wait copies the text below them.
    code.PushString(s).PushInt(3).Op(PUSH_VAR8).Byte(static_cast<uint8_t>(count)).Op(CALL_NO_WAIT).I32(2);
    code.Op(POP_PARAMS).End();
    const Lines lines = RunAlike("typed", code);
    EXPECT_TRUE(Holds(lines, "pair 1.500000 2"));
    EXPECT_TRUE(Holds(lines, "gave -0.500000"));
    EXPECT_TRUE(Holds(lines, "gave 2"));
    EXPECT_TRUE(Holds(lines, "pair -2147483648 2147483647"));
    EXPECT_TRUE(Holds(lines, "gave 1")); // INT_MIN - INT_MAX wraps to 1
    EXPECT_TRUE(Holds(lines, "gave word"));
    EXPECT_TRUE(Holds(lines, "result 2"));
}

TEST_F(CallFormsTest, FailuresInACallRunAreReportedAtTheirOwnInstruction)
{
    struct Failure
    {
        const char* title;
        const char* message;
    };
    const Failure failures[] = {
        {"full stack", "STACK OVERFLOW encountered at addr"},
        {"name outside the table", "Invalid name index 120 in Game.failure1"},
        {"unknown function", "Function/Handler Game.missing not found in Game.failure2."},
        {"error in the callee", "STACK_UNDERFLOW encountered at addr"},
        {"too few entries", "stack underflow"},
        {"a name pushed among others", "Invalid name index 120 in Game.failure5"},
    };
    for (int k = 0; k < 6; ++k)
    {
        CodeBuilder code;
        const int pair = code.Name("Game.pair");
        const int missing = code.Name("Game.missing");
        const int after = code.Name("after %?");
        switch (k)
        {
        case 0:
            // 97 entries: the place holder and two arguments fit, the name does not.
            for (int n = 0; n < 97; ++n)
                code.Op(opcode::PUSH_INT8).Byte(1);
            code.Op(PUSH_DUMMY)
                .Op(opcode::PUSH_INT8)
                .Byte(1)
                .Op(opcode::PUSH_INT8)
                .Byte(2)
                .PushString(pair)
                .Op(TO_IDENT)
                .Op(CALL)
                .I32(2);
            break;
        case 1:
            code.Op(PUSH_DUMMY).Op(opcode::PUSH_INT8).Byte(1).Op(PUSH_VAR8).Byte(120).Op(CALL).I32(1);
            break;
        case 2:
            code.Op(PUSH_DUMMY)
                .Op(opcode::PUSH_INT8)
                .Byte(1)
                .PushString(missing)
                .Op(TO_IDENT)
                .Op(CALL)
                .I32(1)
                .Op(POP_PARAMS);
            code.Print(after, 1);
            break;
        case 3:
            // pair binds two parameters from one argument.
            code.Op(PUSH_DUMMY)
                .Op(opcode::PUSH_INT8)
                .Byte(1)
                .PushString(pair)
                .Op(TO_IDENT)
                .Op(CALL)
                .I32(1)
                .Op(POP_PARAMS);
            code.Print(after, 1);
            break;
        case 4:
            // The call asks for more arguments than the stack holds; pop_params then finds too few.
            code.Op(opcode::PUSH_INT8).Byte(1).PushString(pair).Op(TO_IDENT).Op(CALL).I32(3).Op(POP_PARAMS);
            break;
        default:
            // Parameter names as a function pushes them before binding them, the second outside the table.
            code.Var(pair).Op(PUSH_VAR8).Byte(120).Var(missing).Op(BIND_PARAMS).I32(3);
            break;
        }
        code.End();
        const Lines lines = RunAlike("failure" + std::to_string(k), code);
        EXPECT_TRUE(Holds(lines, failures[k].message)) << failures[k].title;
    }
}

TEST_F(CallFormsTest, ACallRunRewrittenFarFromItsStartIsDecodedAgain)
{
    // The run spans 22 bytes: the name index lies in its second 8 bytes, the argument count in its third.
    CodeBuilder code;
    const int pair = code.Name("Game.pair");
    const int count = code.Name("Game.count");
    const int shown = code.Name("%?");
    const size_t start = code.Here();
    code.Op(PUSH_DUMMY).PushInt(9).PushInt(4).PushString(pair).Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
    code.Print(shown, 1).End();
    const uint32_t value = AddFunction("Game", "rewritten", code);
    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), value);
    const size_t name_at = code.CodeStart() + start + 12;
    const size_t count_at = code.CodeStart() + start + 18;
    EXPECT_EQ(RunOn(*machine_, "rewritten"), (Lines{"result 2", "pair 9 4", "5"}));
    bytes[name_at] = static_cast<uint8_t>(count);
    EXPECT_EQ(RunOn(*machine_, "rewritten"), (Lines{"result 2", "received 2", "2"}));
    // One argument: the entry below it is no place holder, so it stays on top when the argument goes, and
    // the value stays with the callee.
    bytes[count_at] = 1;
    const Lines one = RunOn(*machine_, "rewritten");
    ASSERT_GE(one.size(), 5u);
    EXPECT_EQ(Lines(one.begin(), one.begin() + 2), (Lines{"result 2", "received 1"}));
    EXPECT_EQ(one[4], "9");
}

TEST_F(CallFormsTest, ACallerWhoseBytesTheWorldRewritesWhileItsCalleeRunsGoesOnInTheNewOnes)
{
    // The callee writes an entity variable; at its second write the world rewrites the constant the caller
    // adds after the call, in place or in new bytes elsewhere (the old ones freed). The caller has run the
    // instructions after the call once already, so their decoded sites stand for the old bytes, and nothing
    // between the two calls goes to the ordinary dispatch.
    AddFlagWriter();
    CodeBuilder code;
    const int turns = code.Name("k");
    const int shown = code.Name("%?");
    const int callee = code.Name("Game.writer");
    const int sum = code.Name("s");
    size_t constant = 0;
    TwoTurns(code, turns, sum,
             [&]
             {
                 code.Op(PUSH_DUMMY)
                     .PushString(callee)
                     .Op(TO_IDENT)
                     .Op(CALL)
                     .I32(0)
                     .Op(POP_PARAMS)
                     .Op(opcode::POP);
                 constant = code.CodeStart() + code.Here() + 1;
                 code.PushInt(1).Var(sum).Op(opcode::ADD_ASSIGN).Op(opcode::POP);
             });
    code.Load(sum).Print(shown, 1).End();
    const uint32_t value = AddFunction("Game", "rewritten", code);
    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), value);
    const std::vector<uint8_t> original = bytes;
    for (const bool moved : {false, true})
    {
        int writes = 0;
        host_.on_write = [&]
        {
            if (++writes != 2)
                return;
            std::vector<uint8_t> fresh = bytes;
            fresh[constant] = 2;
            if (moved)
                bytes.swap(fresh);
            else
                bytes = fresh;
        };
        const Lines with_forms = RunOn(*machine_, "rewritten");
        bytes = original;
        writes = 0;
        EXPECT_EQ(RunOn(plain_, "rewritten"), with_forms) << moved;
        bytes = original;
        EXPECT_EQ(with_forms, (Lines{"result 2", "3"})) << moved;
    }
    host_.on_write = nullptr;
}

TEST_F(CallFormsTest, ACalleeWhoseBytesTheWorldReplacesBetweenTwoCallsRunsInItsNewBytes)
{
    // giver() gives 1; writer() writes an entity variable, at which the world gives giver new bytes that
    // give 5, in place or elsewhere (the old ones freed). The caller calls both twice from the same places.
    CodeBuilder giver;
    giver.PushInt(1).End();
    const uint32_t given = AddFunction("Game", "giver", giver);
    AddFlagWriter();
    CodeBuilder code;
    const int turns = code.Name("k");
    const int sum = code.Name("s");
    const int shown = code.Name("%?");
    const int gives = code.Name("Game.giver");
    const int writes = code.Name("Game.writer");
    TwoTurns(code, turns, sum,
             [&]
             {
                 code.Op(PUSH_DUMMY).PushString(gives).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
                 code.Var(sum).Op(opcode::ADD_ASSIGN).Op(opcode::POP);
                 code.PushString(writes).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
             });
    code.Load(sum).Print(shown, 1).End();
    AddFunction("Game", "replaced", code);
    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), given);
    const std::vector<uint8_t> original = bytes;
    CodeBuilder five;
    five.PushInt(5).End();
    const std::vector<uint8_t> replacement = five.Build();
    for (const bool moved : {false, true})
    {
        ReplaceAtWrites(bytes, replacement, moved);
        for (ScriptMachine* machine : {machine_.get(), &plain_, &taken_, &spawning_})
        {
            EXPECT_EQ(RunOn(*machine, "replaced"), (Lines{"result 2", "6"})) << moved;
            bytes = original;
        }
    }
    host_.on_write = nullptr;
}

namespace
{
// A random program of calls of every shape and their neighbours: place holders or none, INT and FLOAT
// arguments from constants and locals, names by VAR, by string or unknown, calls with and without the wait
// of as many arguments as pushed or of others, with or without the removal after them, in a loop of three
// turns. Stack shapes are not kept sound, so that the errors are reached as well.
CodeBuilder RandomCallProgram(std::mt19937& random)
{
    static const int32_t VALUES[] = {0, 1, -1, 7, INT_MAX, INT_MIN};
    static const char* const CALLEES[] = {"Game.pair", "Game.count", "Game.real",  "Game.none",
                                          "Game.one",  "Game.same",  "Game.three", "Game.nobody"};
    const int known_callees = 7;
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    CodeBuilder code;
    const int format = code.Name("%?");
    const int locals[2] = {code.Name("a"), code.Name("b")};
    int callees[known_callees + 1];
    for (int k = 0; k <= known_callees; ++k)
        callees[k] = code.Name(CALLEES[k]);
    const int turns = code.Name("k");
    code.PushInt(3).Store(turns);
    code.PushInt(VALUES[pick(6)]).Store(locals[0]).PushFloat(0.5f).Store(locals[1]);
    const size_t top = code.Here();
    for (size_t call = 0, calls = 1 + pick(6); call < calls; ++call)
    {
        if (pick(4) != 0)
            code.Op(PUSH_DUMMY);
        const size_t values = pick(5);
        for (size_t v = 0; v < values; ++v)
        {
            // No texts: the dumps of what a failed program leaves would show their addresses, which
            // differ between the two machines' pools.
            const size_t source = pick(10);
            if (source < 4)
                code.Op(opcode::PUSH_INT8).Byte(static_cast<uint8_t>(VALUES[pick(6)]));
            else if (source < 6)
                code.PushInt(VALUES[pick(6)]);
            else
                code.Load(locals[pick(2)]);
        }
        const int callee = callees[pick(8) == 0 ? known_callees : pick(known_callees)];
        if (pick(2) == 0)
            code.Op(PUSH_VAR8).Byte(static_cast<uint8_t>(callee));
        else
            code.PushString(callee).Op(TO_IDENT);
        const int32_t count = pick(3) != 0 ? static_cast<int32_t>(values) : static_cast<int32_t>(pick(5));
        code.Op(pick(4) == 0 ? CALL_NO_WAIT : CALL).I32(count);
        if (pick(5) != 0)
            code.Op(POP_PARAMS);
        if (pick(2) == 0)
            code.Print(format, 1);
    }
    code.Var(turns).Op(opcode::PRE_DEC);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.End();
    return code;
}
} // namespace

TEST_F(CallFormsTest, RandomCallProgramsRunAsWithoutTheForms)
{
    // Every other program runs with F12 held, which stops it every 100 instructions, also inside call runs.
    std::mt19937 random(20261218);
    for (int program = 0; program < 300; ++program)
    {
        host_.f12_down = program % 2 == 1;
        const std::string name = "random" + std::to_string(program);
        AddFunction("Game", name, RandomCallProgram(random));
        const Lines with_forms = RunMeasured(*machine_, name);
        ASSERT_EQ(with_forms, RunMeasured(plain_, name)) << name;
        // The forms and the deferred blocks take the blocks the instructions take, in the same order.
        ASSERT_EQ(with_forms, RunMeasured(taken_, name)) << name;
        ASSERT_EQ(with_forms, RunMeasured(spawning_, name)) << name;
    }
}

TEST_F(CallFormsTest, HandlerCallsByNameRunAlikeAndFailAtTheirOwnInstruction)
{
    // Door's TRAPIN gives 7; Door has no TRAPOUT. The handler neither prints nor reads the world, so the
    // calls of a loop run in one stretch.
    CodeBuilder door(0, HANDLER_TRAPIN);
    const size_t handler = door.Jump(opcode::HANDLER_TRAPIN);
    door.PushInt(7).End();
    door.Land(handler);
    door.End();
    const EntityHandle entity = host_.AddEntity("Door");
    host_.AddCode(entity, "_main", door.Build());
    // Each machine registers it, so that their pools have taken the same blocks; the registrations' lines
    // belong to no run.
    for (ScriptMachine* machine : {machine_.get(), &plain_, &taken_, &spawning_})
        ASSERT_TRUE(machine->RegisterObject(entity, 0, 0));
    Lines registration;
    ReadLog(machine_->Memory(), registration);

    const uint8_t CALL_HANDLER = opcode::CALL_HANDLER;
    struct Case
    {
        const char* title;
        const char* called;
        uint32_t kind;
        int pushed;          // entries pushed before the calls, to fill the stack
        const char* message; // a line the run writes
    };
    const Case cases[] = {
        {"a handler", "Door", HANDLER_TRAPIN, 0, "sum 21"},
        {"no such handler", "Door", HANDLER_TRAPOUT, 0, "Handler (Door) not found in Game.handler1."},
        {"a function", "Game.pair", HANDLER_TRAPIN, 0,
         "Attempt to call function script (Game.pair) as handler in Game.handler2."},
        {"an unknown name", "Game.missing", HANDLER_TRAPIN, 0,
         "Function/Handler Game.missing not found in Game.handler3."},
        {"a full stack", "Door", HANDLER_TRAPIN, 99, "STACK OVERFLOW encountered at addr"},
    };
    int number = 0;
    for (const Case& one : cases)
    {
        CodeBuilder code;
        const int called = code.Name(one.called);
        const int turns = code.Name("k");
        const int sum = code.Name("s");
        const int shown = code.Name("sum %?");
        // Twice from the same place, then once from another, each value added to the sum (a failed call
        // leaves its place holder, which the addition refuses).
        const auto call = [&]
        {
            code.Op(PUSH_DUMMY).PushString(called).Op(TO_IDENT).Op(CALL_HANDLER);
            code.I32(static_cast<int32_t>(one.kind)).Var(sum).Op(opcode::ADD_ASSIGN).Op(opcode::POP);
        };
        TwoTurns(code, turns, sum, call, one.pushed);
        call();
        code.Load(sum).Print(shown, 1).End();
        const Lines lines = RunAlike("handler" + std::to_string(number++), code);
        EXPECT_TRUE(Holds(lines, one.message)) << one.title;
    }
}
