// Feeds the script machine programs of several code objects that call each other (functions of Game and
// handler scripts of their own entities, script_interpreter_input.h), run for a few rounds: each round runs
// every function and spawns every handler of every handler script, then gives the scheduler a few passes.
// Between rounds, and at the writes of entity variables while the scripts run, the world rewrites an
// object's bytes as it writes script code: in place, through new bytes at the same place, or elsewhere with
// the old ones freed. A stuck script is stopped the way a developer stops one, by holding F12, so every run
// has a bounded count of instructions.
//
// Each input runs twice, on the machine as the input sets it up and on one that carries every instruction
// through the ordinary dispatch, over the same world made anew: the two must end every run alike and leave
// the same entity variables and the same F12 polls, or the target aborts with both records. The machines
// serve every input and are reset between them as a game's end resets one: a fresh 8 MB pool per input
// would spend the run on page faults.

#include "engine/host/base/engine_log.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/script_machine.h"
#include "script/script_test_host.h"
#include "tests/fuzz/script_interpreter_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using fuzz_script::Input;

class FuzzHost : public TestScriptHost
{
  public:
    // F12 is "held" once the interpreter has polled it this many times.
    int polls_left = 0;
    bool IsF12Down() override
    {
        ++f12_polls;
        return --polls_left < 0;
    }
};

// Whether the world may move the bytes of the object that is running the instruction that writes, at that
// write. The interpreter goes on reading the old bytes after such an instruction, the ordinary dispatch and
// the decoded sites alike (corpus/script_interpreter_faults/own_code_moved_at_own_write); until it takes its
// object again after an instruction that may reach the world, such a move is made in place here, so that
// the fuzzing goes past it.
const bool MOVE_RUNNING_CODE = false;

// Polls of F12 a run gets: 100 instructions each.
const int POLLS_A_RUN = 30;
const uint32_t EVERY_HANDLER_KIND = 65536;

// What a run leaves that both machines must leave alike: each run's result code, then after each round the
// entity variables and the F12 polls so far.
struct Record
{
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

class Run
{
  public:
    Run(ScriptMachine& machine, FuzzHost& host, const Input& input)
        : machine_(machine), host_(host), input_(input), objects_(input.objects)
    {
    }

    Record Go(bool ordinary)
    {
        MakeWorld();
        AlignPolls();
        machine_.SetDecodedForms(input_.decoded_forms && !ordinary);
        machine_.SetLeafCalls(input_.leaf_calls && !ordinary);
        machine_.SetDeferredBlocks(input_.deferred_blocks && !ordinary);
        // The random opcode draws from the C library: each run draws the same numbers.
        std::srand(1);
        host_.on_write = [this] { Written(); };
        RegisterHandlers(-1);
        for (int round = 0; round < input_.rounds; ++round)
        {
            RunRound();
            Note("round " + std::to_string(round));
            for (const fuzz_script::Rewrite& rewrite : input_.rewrites)
                if (!rewrite.at_write && static_cast<int>(rewrite.when % input_.rounds) == round)
                    Rewrite(rewrite);
        }
        host_.on_write = nullptr;
        machine_.ResetProcessTable();
        machine_.SetInputGroup("");
        machine_.FreeAllTaskParameters();
        machine_.Memory().Reset();
        return record_;
    }

  private:
    void MakeWorld()
    {
        host_.Clear();
        host_.game_time = 0;
        host_.log_level = 5;
        host_.f12_polls = 0;
        host_.SetInt("Game.score", 3);
        host_.SetInt("Game.result", 0);
        host_.SetFloat("Game.ratio", 0.5f);
        host_.SetBool("Game.flag", true);
        host_.SetString("Game.title", "fuzz");
        game_ = host_.AddEntity("Game");
        for (size_t k = 0; k < objects_.size(); ++k)
        {
            const fuzz_script::Object& object = objects_[k];
            if (IsHandler(object))
            {
                Place place{host_.AddEntity("E" + std::to_string(k)), 0};
                host_.AddCode(place.entity, "_main", object.bytes);
                places_.push_back(place);
            }
            else
            {
                places_.push_back({game_, host_.AddCode(game_, "f" + std::to_string(k), object.bytes)});
            }
        }
    }

    // The interpreter counts instructions toward its next F12 poll across runs, so each machine comes to an
    // input with the count where the inputs before left it. A loop that never ends, stopped at its first
    // poll, leaves it at 0 on both, so that their polls fall at the same instructions of the input.
    void AlignPolls()
    {
        static const uint8_t SPIN[] = {opcode::JUMP, 0xFD, 0xFF}; // jmp to itself
        const fuzz_script::Object spin = fuzz_script::WrapCode(false, SPIN, sizeof(SPIN));
        const EntityHandle entity = host_.AddEntity("Spin");
        const uint32_t code = host_.AddCode(entity, "spin", spin.bytes);
        host_.polls_left = 0;
        machine_.SetInterpreterStopped(false);
        machine_.ExecuteProcess(machine_.SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr));
        machine_.ResetProcessTable();
        host_.f12_polls = 0;
    }

    static bool IsHandler(const fuzz_script::Object& object)
    {
        return object.place == fuzz_script::RAW_HANDLER || object.place == fuzz_script::WRAPPED_HANDLER;
    }

    void Fresh()
    {
        host_.polls_left = POLLS_A_RUN;
        machine_.SetInterpreterStopped(false);
    }

    // The handler scripts' registration, of one object or (-1) of all.
    void RegisterHandlers(int only)
    {
        for (size_t k = 0; k < objects_.size(); ++k)
            if (IsHandler(objects_[k]) && (only < 0 || static_cast<size_t>(only) == k))
            {
                Fresh();
                Note("register " + std::to_string(k) + " " +
                     std::to_string(machine_.RegisterObject(places_[k].entity, 0, 0)));
            }
    }

    void RunRound()
    {
        for (size_t k = 0; k < objects_.size(); ++k)
        {
            const Place& place = places_[k];
            if (!IsHandler(objects_[k]))
            {
                Fresh();
                const int16_t index =
                    machine_.SpawnProcess(place.entity, place.code, 0, FUNCTION_CALL, 0, nullptr);
                Note("run " + std::to_string(k) + " " +
                     std::to_string(index < 0 ? -2 : machine_.ExecuteProcess(index)));
                continue;
            }
            for (uint32_t kind = 1; kind <= EVERY_HANDLER_KIND; kind <<= 1)
            {
                Fresh();
                const int16_t index = machine_.SpawnHandler(place.entity, kind);
                if (index >= 0)
                    Note("handler " + std::to_string(k) + " " + std::to_string(kind) + " " +
                         std::to_string(machine_.ExecuteProcess(index)));
            }
        }
        for (int pass = 0; pass < 4; ++pass)
        {
            Fresh();
            host_.game_time += 500;
            const int result = machine_.InterpreterPass();
            Note("pass " + std::to_string(result));
            if (result != 0)
                break;
        }
    }

    void Rewrite(const fuzz_script::Rewrite& rewrite)
    {
        const fuzz_script::Object& object = objects_[static_cast<size_t>(rewrite.object)];
        const Place& place = places_[static_cast<size_t>(rewrite.object)];
        std::vector<uint8_t>& bytes = host_.Bytes(place.entity, place.code);
        fuzz_script::Rewrite made = rewrite;
        if (!MOVE_RUNNING_CODE && rewrite.at_write &&
            (rewrite.way == fuzz_script::MOVE || rewrite.way == fuzz_script::RESIZE))
        {
            // The bytes of the object whose instruction writes, which it goes on reading: written in place.
            ScriptProcess* running = machine_.GetProcess(machine_.CurrentProcess());
            if (running != nullptr && machine_.GetProcessCode(*running, false).data == bytes.data())
                made.way = fuzz_script::POKE;
        }
        fuzz_script::ApplyRewrite(made, object.code_start, bytes);
        if (input_.register_again && IsHandler(object) && !rewrite.at_write)
            RegisterHandlers(rewrite.object);
    }

    // Before every write of an entity variable that exists: the rewrites due at this write.
    void Written()
    {
        ++writes_;
        for (const fuzz_script::Rewrite& rewrite : input_.rewrites)
            if (rewrite.at_write && rewrite.when == writes_)
                Rewrite(rewrite);
    }

    void Note(const std::string& what)
    {
        const TestScriptHost::Variable* score = host_.Find("Game.score");
        const TestScriptHost::Variable* result = host_.Find("Game.result");
        const TestScriptHost::Variable* ratio = host_.Find("Game.ratio");
        const TestScriptHost::Variable* flag = host_.Find("Game.flag");
        const TestScriptHost::Variable* title = host_.Find("Game.title");
        uint32_t ratio_bits = 0;
        std::memcpy(&ratio_bits, &ratio->f, 4);
        record_.Add(what + ": score " + std::to_string(score->i) + " result " + std::to_string(result->i) +
                    " ratio " + std::to_string(ratio_bits) + " flag " + std::to_string(flag->i) +
                    " title \"" + title->s + "\" polls " + std::to_string(host_.f12_polls) + " writes " +
                    std::to_string(writes_));
    }

    struct Place
    {
        EntityHandle entity;
        uint32_t code;
    };
    ScriptMachine& machine_;
    FuzzHost& host_;
    const Input& input_;
    const std::vector<fuzz_script::Object>& objects_;
    EntityHandle game_ = 0;
    std::vector<Place> places_;
    uint32_t writes_ = 0;
    Record record_;
};

void Report(const char* title, const Record& record)
{
    std::fprintf(stderr, "%s:\n", title);
    for (const std::string& line : record.lines)
        std::fprintf(stderr, "  %s\n", line.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        SetLogLevel(LOG_CHANNEL_SCRIPT, -128);
        return true;
    }();
    (void)quiet;

    static FuzzHost host;
    static ScriptMachine machine(host);
    static ScriptMachine ordinary(host);
    static bool commands = []
    {
        InstallScriptCommands(machine);
        InstallScriptCommands(ordinary);
        return true;
    }();
    (void)commands;
    const Input input = fuzz_script::ReadInput(data, size);
    const Record carried = Run(machine, host, input).Go(false);
    const Record plain = Run(ordinary, host, input).Go(true);
    // Set, every input's records are written out, to read what a reproducer does.
    static const bool show = std::getenv("VELMOTH_FUZZ_SHOW") != nullptr;
    if (show)
    {
        Report("the run", carried);
        std::fprintf(stderr, "leaf calls carried since the start: %llu\n",
                     static_cast<unsigned long long>(machine.LeafCallsCarried()));
    }
    if (carried.lines != plain.lines)
    {
        Report("the machine as the input set it up", carried);
        Report("the machine through the ordinary dispatch", plain);
        std::abort();
    }
    return 0;
}
