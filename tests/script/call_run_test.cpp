// A leaf call met among a caller's decoded sites is carried out there, and the caller's sites go on after it
// in the same run. Each program runs alike on the machines of FormsAlikeFixture (one of which spawns every
// callee): the same prints, F12 polls and stops, values, pool and free ring.

#include "forms_alike_fixture.h"

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{
// A function of a and b giving a + b: with keep set through a local of its own, which no leaf may make.
CodeBuilder Sum(bool keep)
{
    CodeBuilder code;
    const int a = code.Name("a");
    const int b = code.Name("b");
    code.Var(b).Var(a).Op(BIND_PARAMS).I32(2);
    if (keep)
    {
        const int c = code.Name("c");
        code.Load(a).Store(c).Load(c);
    }
    else
    {
        code.Load(a);
    }
    return code.Load(b).Op(ADD).End();
}

// turns times: s += leaf(k, 1), then pads instructions of numbers pushed and taken off again, then
// s += kept(k, 2); then s printed. Nothing in the loop stops the caller's sites but the calls of kept, which
// are spawned, and the F12 polls.
CodeBuilder Caller(int turns, int pads)
{
    CodeBuilder code;
    const int k = code.Name("k");
    const int s = code.Name("s");
    const int leaf = code.Name("Game.leaf");
    const int kept = code.Name("Game.kept");
    code.PushInt(turns).Store(k).PushInt(0).Store(s);
    const size_t top = code.Here();
    code.Op(PUSH_DUMMY).Load(k).PushInt(1).PushString(leaf).Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
    code.Var(s).Op(ADD_ASSIGN).Op(POP);
    for (int pad = 0; pad < pads / 2; ++pad)
        code.PushInt(pad).Op(POP);
    if (pads % 2 != 0)
        code.Var(k).Op(POP);
    code.Op(PUSH_DUMMY).Load(k).PushInt(2).PushString(kept).Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
    code.Var(s).Op(ADD_ASSIGN).Op(POP);
    code.Var(k).Op(PRE_DECREMENT);
    const size_t exit = code.Jump(BRANCH_IF_ZERO);
    code.JumpBack(JUMP, top);
    code.Land(exit);
    code.Load(s).Print(code.Name("s %d"), 1);
    code.Op(DUMP_PROCESSES).End();
    return code;
}
} // namespace

class CallRunTest : public FormsAlikeFixture
{
  protected:
    CallRunTest()
    {
        AddFunction("Game", "leaf", Sum(false));
        AddFunction("Game", "kept", Sum(true));
    }
};

// Between the spawned calls, the caller's sites run on after each leaf call, with every count of padding
// from none to past a whole F12 interval: the polls fall at every place of the loop, among them inside the
// leaf's header (which the leaf call polls itself, its count coming round below where the caller's run
// began) and right after the leaf call, and the spawned call after it is made at every count. Every
// machine sums, polls and leaves the same. (F12 held stops the runs inside the spawned calls, which the
// leaf call tests run to their end.)
TEST_F(CallRunTest, SitesGoOnAfterALeafCallAsTheRunnerWould)
{
    const int most_pads = 110;
    const int turns = 23;
    uint64_t leaves = 0;
    for (int pads = 0; pads <= most_pads; ++pads)
    {
        const std::string name = "loop" + std::to_string(pads);
        const uint64_t before = machine_->LeafCallsCarried();
        const Lines lines = RunAlike(name, Caller(turns, pads));
        leaves += machine_->LeafCallsCarried() - before;
        EXPECT_TRUE(Holds(lines, "s " + std::to_string(turns * (turns + 1) + 3 * turns))) << name;
    }
    // Alike runs would say nothing if the leaf calls were not carried: most of them are.
    EXPECT_GT(leaves, static_cast<uint64_t>((most_pads + 1) * turns * 3 / 4));
}
