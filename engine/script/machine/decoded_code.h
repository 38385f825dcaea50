#pragma once

// Instruction sites of an object decoded once, kept beside the object's bytes: the interpreter reads the
// operands, the jump targets and the shape of a short run of common instructions from the decoded site
// instead of parsing the bytes again at every turn of a loop.
//
// The bytes belong to the world, which may replace or rewrite them at any time (a new build, a reset, a
// registration writing handler slots), and an address may come back holding another object. A site
// therefore remembers the bytes it was decoded from and is used only while they still stand: every use
// compares them with the object as it is now, so a stale decode is never run, whatever changed the bytes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class ScriptMachine;
struct ScriptProcess;
typedef uint32_t EntityHandle;
struct DecodedSite;

// Carries out a site's instructions: true when done (the ip is past them), false when the site's
// conditions do not hold this time (an operand of another type, a local not made yet, a full stack, a zero
// divisor ...) and nothing was changed, so that the first instruction runs the ordinary way instead.
typedef bool (*SiteForm)(ScriptMachine& machine, ScriptProcess& process, const DecodedSite& site);

// Each site begins a cache line, and what Run reads of every site comes first, in that line with the form:
// a loop's sites then take the fewest lines, at the same places whatever else the program holds.
struct alignas(64) DecodedSite
{
    // Null for an instruction without a specialised form until it is kept: a kept site then has one that
    // carries out nothing, so that the ordinary dispatch runs the instruction (Run asks no other question).
    SiteForm form = nullptr;
    // The machine's stretch in which the bytes were last found unchanged.
    uint64_t checked_in_run = 0;
    // For a site of several instructions, the number of the form of its first instruction alone (0 for
    // none): it runs when the F12 poll is due among the site's instructions, or when the site's form cannot
    // carry out the whole run.
    uint16_t single = 0;
    // A site whose form may carry out its first instruction alone (a load whose value the rest cannot take):
    // the ip it then leaves, past that instruction.
    uint16_t first_next_ip = 0;
    // The ip after the site's last instruction, and for a branch the ip it jumps to.
    uint16_t next_ip = 0;
    uint16_t jump_ip = 0;
    // How many instructions the site stands for (each one counts toward the F12 poll).
    uint8_t count = 1;
    // Set at decode when the site leaves, skips its last jump or may stop early: only then does Run look at
    // how the site ended.
    bool unusual_end = false;
    bool stops_early = false;
    // A branch whose last instruction is the jump after it: when the branch jumps, that jump is not run.
    bool jump_skips_last = false;
    // The operator of a fused run (a relation, arithmetic, integer or assignment opcode).
    uint8_t op = 0;
    // A site whose last instruction leaves the interpreter (a call, an end): the result code it returns then.
    uint8_t leave = 0;
    uint16_t leave_ip = 0; // the ip of that instruction; for a load of a name alone, the load's ip
    // A call's run begins with the place holder for the function's value.
    bool pushes_dummy = false;
    // The operator a fused statement applies to its local (a compound assignment's operator, 0 for a plain
    // store), or a loop's step of its counter (++x, --x, x++ or x--).
    uint8_t local_op = 0;
    // A site that goes on at a jump's target stands for the bytes there too: where they begin and how many.
    uint8_t far_length = 0;
    uint16_t far_ip = 0;
    // Operands: a name index or a constant for each of the two values a run reads, and the name index of
    // the local a run stores into.
    int32_t a = 0;
    int32_t b = 0;
    int32_t target = 0;
    // Whether a and b name locals (else they are constants), whether a constant is a FLOAT (its bits), and
    // whether the run reads or writes any local.
    bool a_local = false;
    bool b_local = false;
    bool a_real = false;
    bool b_real = false;
    bool touches_local = false;

    // Further operators applied in turn to the value of a run, each with its constant or local; for a call,
    // the values it pushes as its arguments (op unused).
    struct Step
    {
        uint8_t op;
        bool local;
        bool real;
        int32_t operand;
    };
    static const int MAX_STEPS = 3;
    uint8_t step_count = 0;
    Step steps[MAX_STEPS] = {};

    // The bytes decoded: 8-byte windows of the object, each compared under its mask; most sites are short
    // enough for the first one or two.
    static const int WINDOWS = 3;
    // How many windows the bytes of a site take: its run from its ip, and the far run at a jump's target.
    static int WindowsFor(uint32_t length, uint32_t far_length) { return (length + 7) / 8 + (far_length + 7) / 8; }
    uint8_t windows = WINDOWS;
    uint16_t window[WINDOWS] = {};
    uint64_t expect[WINDOWS] = {};
    uint64_t mask[WINDOWS] = {};
    // A load of an entity variable keeps what its name resolved to while the host's count of name changes
    // stands, with the name it was resolved for (a name resolves against the running process's name).
    struct KeptVariable
    {
        uint32_t name_changes = 0;
        EntityHandle entity = 0;
        uint32_t code = 0;
        char name[40] = {};
    };
    mutable KeptVariable kept;
};

// The decoded sites of one object (its address and length). While the forms run nothing else does, and
// they write only the process's stack and locals, so the object's bytes stand still during one Run. The
// machine numbers the stretches in which nothing could have rewritten any object (a call and its return
// run in one, with everything the machine does around them): a site is compared with the bytes the first
// time a Run of a stretch meets it, and taken as it is when a Run of the same stretch comes back to it (the
// next turn of a loop, the caller's after its callee returned).
class DecodedCode
{
  public:
    // The longest run of bytes a site stands for.
    static const uint32_t MAX_SPAN = 8 * DecodedSite::WINDOWS;

    DecodedCode(const uint8_t* data, uint32_t size);

    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

    // How a Run ended.
    struct Stop
    {
        // The result code of a site that leaves the interpreter (a call, an end), else 0.
        int leave = 0;
        // The instruction at the ip has no form, or its form could not carry it out: the ordinary dispatch
        // runs it next (else the F12 poll is due first).
        bool ordinary = false;
        // A call of a leaf function was carried out among the sites (the counter has the callee's
        // instructions): the run has done something even when the counter came back where it began.
        bool carried = false;
    };
    // What became of a call site's leave that the machine was asked to carry out as a leaf call: not
    // carried (the run ends at the leave, for the runner), carried with the runner's checks before the next
    // instruction all holding (the sites go on from the caller's ip), or carried with one of them due (the
    // run ends there and the runner goes on with them).
    enum class LeafCallEnd
    {
        NOT_CARRIED,
        GO_ON,
        CARRIED,
    };
    // Runs the process's sites one after the other from its ip while each stands for fewer instructions than
    // counter may still grow by below limit, and its form can carry it out; returns the counter grown by
    // the instructions run, and says in stop why it ended. stretch: the machine's number of the stretch it
    // runs in, above 0. A call site hands its call to the machine (ScriptMachine::CarryLeafCall), and when a
    // leaf call was carried out the run goes on after it without leaving. Kept out of line: the loop lives
    // in a few registers.
    int Run(ScriptMachine& machine, ScriptProcess& process, int counter, int limit, uint64_t stretch,
            Stop* stop);

  private:
    // The site at ip, decoded now when it is new or its bytes have changed; null for an ip outside the object
    // or one whose instruction cannot be read (the ordinary dispatch reports what is wrong with it).
    const DecodedSite* At(uint16_t ip)
    {
        if (ip >= size_)
            return nullptr;
        // Number 0 is never checked in a stretch (they count from 1), so one test serves a site not
        // decoded yet and one not checked in this stretch.
        const uint32_t number = index_[ip];
        DecodedSite& site = sites_[number];
        if (site.checked_in_run != run_)
        {
            if (number == 0 || !Matches(site))
                return Decode(ip);
            site.checked_in_run = run_;
        }
        return &site;
    }

    static uint64_t Load(const uint8_t* at)
    {
        uint64_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    bool Matches(const DecodedSite& site) const
    {
        uint64_t differ = (Load(data_ + site.window[0]) ^ site.expect[0]) & site.mask[0];
        if (site.windows > 1)
        {
            differ |= (Load(data_ + site.window[1]) ^ site.expect[1]) & site.mask[1];
            if (site.windows > 2)
                differ |= (Load(data_ + site.window[2]) ^ site.expect[2]) & site.mask[2];
        }
        return differ == 0;
    }
    const DecodedSite* Decode(uint16_t ip);
    // Records which bytes from ip on the site stands for.
    void Remember(DecodedSite& site, uint16_t ip, uint32_t length) const;

    const uint8_t* data_;
    uint32_t size_;
    // By ip: the number of its site in sites_, 0 for none yet.
    std::vector<uint16_t> index_;
    std::vector<DecodedSite> sites_;
    // The first-instruction forms of the sites, by their single number (0 unused).
    std::vector<DecodedSite> singles_;
    // The stretch of the latest Run, which never comes round again.
    uint64_t run_ = 0;
};

// The decoded objects of the latest few objects run, found by address and length. An object that falls
// out is decoded again when it runs next.
class DecodedCodeCache
{
  public:
    // The decoded sites of the object; null for an object too short to decode (it runs byte by byte).
    DecodedCode* For(const uint8_t* data, uint32_t size);
    void Clear();
    // Counts the objects decoded anew, each of which may have pushed out one decoded before.
    uint32_t Made() const { return made_; }

  private:
    static const int CAPACITY = 16;
    std::unique_ptr<DecodedCode> entries_[CAPACITY];
    int next_ = 0;
    // The entry found last, asked first: a call goes back and forth between two objects.
    int last_ = 0;
    uint32_t made_ = 0;
};

// The specialised form of the instructions at ip, with its operands; false when they have none. Reads only
// whole instructions inside the object. With single set, the form of the one instruction at ip.
bool DecodeSiteForm(const uint8_t* data, uint32_t size, uint16_t ip, DecodedSite& site, uint32_t* length,
                    bool single = false);
struct SiteInstruction;
// How many instructions from a site's ip the loop idioms look at.
const int LOOP_SITE_INSTRUCTIONS = 12;
// The form of a loop's idioms that each stand for a longer run as one site (a statement that combines a
// computed value into a local; a step of the loop's counter with the test at the loop's head that the jump
// back leads to), from the count instructions read at ip (in); false when they begin none of them.
bool DecodeLoopSiteForm(const uint8_t* data, uint32_t size, uint16_t ip, const SiteInstruction* in, int count,
                        DecodedSite& site, uint32_t* length);
