#pragma once

// The script system's machine: the memory pool, the process table with its runner and scheduler, the
// evaluation stack, the local and entity variable access and the interpreter with its opcode table. The game
// shell owns one and drives it once per frame; everything the machine needs of the world comes through its
// ScriptHost. The operations keep the names the script system has always used; their code is split by
// concern over the script_machine_*.cpp and opcodes_*.cpp files.

#include "engine/script/machine/decoded_code.h"
#include "engine/script/machine/evaluation_stack.h"
#include "engine/script/machine/script_code.h"
#include "engine/script/machine/script_host.h"
#include "engine/script/machine/script_memory.h"
#include "engine/script/machine/script_printer.h"
#include "engine/script/machine/script_process.h"
#include "engine/script/machine/script_types.h"
#include "engine/script/machine/unbound_names.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct LeafCode;
class LeafCodes;
class ScriptMachine;

// An opcode's work: reads its operands at p.ip (the dispatch has checked that they lie inside the object),
// and returns a ProcessState result code to leave the interpreter, or CONTINUE_RUNNING to go on.
typedef int (*OpcodeHandler)(ScriptMachine& machine, ScriptProcess& process);
const int CONTINUE_RUNNING = -1;
const int PROCESS_COUNT = 100;

class ScriptMachine
{
  public:
    explicit ScriptMachine(ScriptHost& host);
    ~ScriptMachine();
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    ScriptHost& Host() { return host_; }
    ScriptPrinter& Printer() { return printer_; }
    ScriptMemory& Memory() { return memory_; }
    EvaluationStack& Stack() { return stack_; }
    int32_t Error() const { return error_; }
    void SetError(int32_t error) { error_ = error; }
    bool StructMemberFlag() const { return struct_member_; }
    // What every access to a variable does first; the specialised instruction forms do it for theirs.
    void ClearStructMember() { struct_member_ = false; }

    // The game shell's F12 stop: while set the interpreter yields at once.
    bool IsInterpreterStopped() const { return interpreter_stopped_; }
    void SetInterpreterStopped(bool stopped) { interpreter_stopped_ = stopped; }
    // Off, every instruction goes through the ordinary dispatch and no site is decoded, and a call the
    // runner makes finds its callee's name table fit and its handler slot anew each time: the two ways must
    // give the same results, errors and F12 stops, which the tests compare. On from the start.
    void SetDecodedForms(bool on)
    {
        decoded_forms_ = on;
        NewCodeStretch();
    }
    // Off, every call takes its blocks from the pool for real; on (from the start), a call may hold its
    // name table, sender and parameter names deferred (see ScriptMemory::Defer). The two ways must leave
    // the same log lines, dumps, peaks and pool, which the tests compare.
    void SetDeferredBlocks(bool on)
    {
        memory_.MakeDeferredReal();
        defer_blocks_ = on;
        leaf_site_.caller_code = nullptr;
    }

    // Off, every call spawns its callee's record; on (from the start), a call of a function that only works
    // on its own numbers may run it on the record without the spawn (see RunLeafCall). The two ways must
    // leave the same results, records, log lines, dumps and pool, which the tests compare.
    void SetLeafCalls(bool on)
    {
        leaf_calls_ = on;
        leaf_site_.caller_code = nullptr;
    }
    // How many calls were carried out that way since the machine was made.
    uint64_t LeafCallsCarried() const { return leaf_calls_carried_; }

    // The instruction families register here: the machine's own when it is made, the commands on the world
    // by whoever makes it for a game (InstallScriptCommands). An opcode without a handler is answered as
    // invalid.
    void RegisterOpcode(uint8_t opcode, OpcodeHandler handler) { handlers_[opcode] = handler; }

    // ---- Process table and scheduler ----
    void InitProcessTable();
    int16_t SpawnProcess(EntityHandle entity, uint32_t code, uint16_t ip, int32_t kind, EntityHandle source,
                         const ParameterRecord* record);
    int16_t SpawnHandler(EntityHandle entity, uint32_t kind);
    int16_t SpawnInputHandler(EntityHandle entity, uint32_t kind);
    void SpawnEntityHandler(EntityHandle entity, uint32_t kind, bool run_now);
    int ExecuteProcess(int index);
    int ExecutePlannedProcesses();
    int SchedulerPass();
    int InterpreterPass();
    bool RunDeferredLoad();
    void KillProcess(int index);
    void KillInterruptedProcesses();
    void KillProcessOf(const char* name, uint32_t kind);
    void KillEntityProcesses(EntityHandle entity);
    void KillAllButChain(int index);
    void FreeProcess(ScriptProcess& process);
    void ResetProcessTable();
    void FreeAllProcesses();
    void DumpProcessTable(int level);
    bool RegisterObject(EntityHandle entity, uint32_t code, EntityHandle import_source);
    bool AddObject(const char* name, bool quiet);
    bool HideObject(const char* name, bool quiet);
    bool IsInInputGroup(EntityHandle entity, const char* group);
    int FindProcess(const char* name, uint32_t kind);
    bool IsRegistrationInProgress(EntityHandle entity);
    void PlanProcess(int index);
    void SetProcessMouse(int index, int32_t x, int32_t y);
    void SetProcessEventText(int index, const char* text);
    void SetProcessSender(int index, const char* text);
    const EngineString& ProcessName(const ScriptProcess& process) const { return process.name; }
    const EngineString& ProcessCodeName(const ScriptProcess& process) const { return process.code_name; }
    const char* HandlerKindName(const ScriptProcess& process);
    ScriptProcess* GetProcess(int index)
    {
        return index >= 0 && index < PROCESS_COUNT ? &processes_[index] : nullptr;
    }
    ScriptCode GetProcessCode(const ScriptProcess& process, bool own_code);
    // The name table a process's name indexes resolve in: the one built at spawn (relative names made whole),
    // or with raw set, or before one is built, the executed code's own table. Either holds count entries
    // {u16 text offset from the table, u16 flags}; the count is the executed code's name count.
    void GetProcessNames(const ScriptProcess& process, const uint8_t** names, uint32_t* count, bool raw);
    int CurrentProcess() const { return current_; }
    const EngineString& ResultArgument() const { return result_argument_; }
    uint32_t CallHandlerKind() const { return call_handler_kind_; }
    void SetResult(const char* argument, uint32_t call_handler_kind);
    // SetResult of a call's name, the text of a name index of the calling record: a loop calls the same
    // name from the same record again and again, which then needs no compare of the texts.
    void SetCallResult(const ScriptProcess& caller, int32_t name_index, const char* name,
                       uint32_t call_handler_kind)
    {
        call_handler_kind_ = call_handler_kind;
        if (caller.serial != 0 && result_serial_ == caller.serial && result_name_index_ == name_index)
            return;
        SetResultText(name);
        result_serial_ = caller.serial;
        result_name_index_ = name_index;
    }
    const EngineString& InputGroup() const { return input_group_; }
    void SetInputGroup(const char* group) { input_group_ = group; }
    // A Playback code task is due: its process runs at once until it yields.
    void StartTaskCode(EntityHandle entity, uint32_t code, uint16_t entry_ip, const ParameterRecord* record);

    // The world's events run their handlers at once, also when a script's own instruction caused them
    // (writing an entity's "present", resetting the world, showing a tell's label). While one of these
    // lives, the processes started are nobody's callees, and when it ends the interrupted process is bound
    // again as it was: its code, stack, locals, error and place as the current process. A handler that
    // starts a new game or loads one ends the interrupted process, whose record a later spawn may take:
    // the rest of its instruction then works on the stand-in record, and the interpreter stops it there.
    class NestedRun
    {
      public:
        explicit NestedRun(ScriptMachine& machine);
        ~NestedRun();
        NestedRun(const NestedRun&) = delete;
        NestedRun& operator=(const NestedRun&) = delete;

      private:
        ScriptMachine& machine_;
        int interrupted_;
        uint64_t serial_ = 0;
        int16_t stack_top_ = 0;
        // The rest of an ended process's instruction was working on the stand-in.
        bool standing_in_;
        int32_t error_;
        bool struct_member_;
        uint16_t opcode_ip_;
    };
    // Whether the record still holds the process that had this serial: a record freed, or taken by a later
    // spawn, does not.
    static bool StillRuns(const ScriptProcess& record, uint64_t serial)
    {
        return record.state != FREE && record.serial == serial;
    }

    // Playback code tasks keep their argument records through 32-bit names (0 stands for none): a record
    // is held from the task command until the task is destroyed, and a name that holds nothing gives null.
    uint32_t HoldTaskParameter(ParameterRecord* record);
    ParameterRecord* HeldTaskParameter(uint32_t id) const;
    // Releases the record's entries and its block; an unknown name is ignored.
    void FreeTaskParameter(uint32_t id);
    // Every held record, before the memory pool is emptied.
    void FreeAllTaskParameters();

    // ---- Code objects ----
    ScriptCode GetCodeObject(EntityHandle entity, uint32_t code)
    {
        return entity ? host_.GetCodeObject(entity, code) : ScriptCode();
    }
    ScriptCode GetCodeObjectByName(const char* name);
    int ScanObjectCode(ScriptProcess& process);

    // ---- Interpreter ----
    int InterpretProcess(ScriptProcess& process);
    // A call site's leave met by the decoded sites of the running process at counter: the leaf call carried
    // out as the runner carries it, and whether the sites may go on at once (see DecodedCode::Run).
    DecodedCode::LeafCallEnd CarryLeafCall(ScriptProcess& process, const DecodedCode& code, uint64_t stretch,
                                           int* counter);
    void ToggleInterpreterStop();
    void RaiseScriptError(int32_t code, const char* format, ...) VELMOTH_PRINTF_FORMAT(3, 4);
    void ResumeCaller(ScriptProcess& process);
    void ReturnValueToCaller(ScriptProcess& caller, ScriptProcess& callee);

    // ---- Variables ----
    int FindLocalSlot(const char* name, bool* found);
    int FindLocal(const char* name);
    // FindLocal of the text of a name index of the running process, remembered for the next look-up. Every
    // instruction that names a variable asks, so a remembered answer costs no call.
    int FindNamedLocal(int32_t name_index, const char* name)
    {
        if (locals_ == nullptr || name_index < 0 || name_index >= LOCAL_NAME_SLOTS)
            return FindLocal(name);
        const uint16_t known = locals_->by_name[name_index];
        const uint16_t count = static_cast<uint16_t>(locals_->count);
        if (known < count)
            return known;
        if (known == (LOCAL_NAME_MISS | count))
            return -1;
        return LearnNamedLocal(name_index, name);
    }
    uint16_t CreateLocal(const char* name, int32_t type, uint16_t first, uint16_t second);
    // CreateLocal at the index position FindLocalSlot gave for a name it did not find.
    // name_length: the name's length when the caller knows it, -1 to measure it.
    uint16_t InsertLocal(const char* name, int32_t type, uint16_t first, uint16_t second, int slot,
                         int32_t name_length = -1);
    bool AllocLocalArray(uint16_t record, int32_t element_type);
    int StoreLocal(uint16_t record, const char* name, const void* value, int32_t type, uint16_t index_count,
                   const uint16_t* indexes);
    void* ResolveValue(int32_t name_index, int32_t* type, uint16_t index_count, uint16_t* indexes,
                       bool silent, uint16_t record, const char* name);
    void SetVariable(int32_t name_index, const void* value, int32_t type, uint16_t index_count,
                     uint16_t* indexes);
    void AssignTop();
    void PushVariableValue();
    bool IdentifierExists();
    void BindCallParameters(ScriptProcess& process, int32_t declared);
    // The binding of the pushes of count name indexes (names[0] the one on top) by a bind of count
    // parameters, without the pushes, for a function its caller passed count numbers; false, with nothing
    // done, for any other case, which the instructions then carry out.
    static const int MAX_NAMED_PARAMETERS = 3;
    bool BindNamedParameters(ScriptProcess& process, const int32_t* names, int count);
    // The first binding of count numbers into an empty table, the records made as the insertions would
    // make them: the number of parameters bound (0 for a name given twice, fewer when a name's block
    // cannot be had), the rest left to the general binding.
    // order[j][i]: the sign of the compare of name j's text with name i's (for j < i).
    int BindFreshNumbers(const char* const* texts, const int32_t* lengths, const int32_t* names,
                         const int8_t (*order)[MAX_NAMED_PARAMETERS], const StackEntry* values, int count);
    // The block that holds a new local's name (name_length its length, -1 to measure it): a copy, or the
    // text itself while its block is deferred with the call's.
    char* LocalNameCopy(const char* name, int32_t name_length);
    int GetLocalDimension(const char* name, int which);
    int GetLocalVector(float out[3], const char* name);
    bool SetLocalVector(const float values[3], const char* name, int vector_type);
    int CopyScriptString(char** out, const char* text);
    static float SplitFloat(float value, float* integral);
    void DumpLocals();
    int ShellGetVariable(const char* path, int32_t* type, void** value, uint16_t index_count,
                         const uint16_t* indexes, EntityHandle* entity, uint32_t* code, bool silent);
    int ShellSetVariable(const char* path, const void* value, int32_t type, uint16_t index_count,
                         const uint16_t* indexes, EntityHandle* entity, uint32_t* code);
    int ShellGetVariableOf(const char* entity_path, const char* name, int32_t* type, void** value,
                           uint16_t index_count, const uint16_t* indexes, bool silent);
    int ShellSetVariableOf(const char* entity_path, const char* name, const void* value, int32_t type,
                           uint16_t index_count, const uint16_t* indexes);
    // Copies the variable into out, which holds out_size bytes: INT and FLOAT 4 bytes, BOOLEAN 1, a STRING's
    // text cut to fit with its terminator. False when the read fails or out cannot hold the value. By default
    // out is as large as the shell's value buffer, which holds every text a read gives.
    static constexpr size_t SHELL_VALUE_SIZE = 2048;
    bool ShellReadVariable(const char* entity_path, const char* name, void* out, int32_t requested,
                           size_t out_size = SHELL_VALUE_SIZE);
    // 98: the VAR on top becomes the identifier text its variable holds.
    void StackToVarIdent();
    // The load of a name that is no local, as the load instruction does it, through what the name resolved
    // to last time while the host's count of name changes stands; false, with nothing done, when the host
    // keeps no resolutions or the name does not resolve to a variable a script reads.
    bool LoadKeptVariable(int32_t name_index, DecodedSite::KeptVariable& kept);
    // The read of LoadKeptVariable without the push: the value's address and type, or a null value when the
    // read raised its error; false as there.
    bool ReadKeptVariable(int32_t name_index, DecodedSite::KeptVariable& kept, void** value, int32_t* type);

    // ---- For the opcode handlers ----
    const uint8_t* Code() const { return code_.data; }
    int8_t OperandI8(ScriptProcess& p) { return static_cast<int8_t>(code_.data[p.ip++]); }
    uint8_t OperandU8(ScriptProcess& p) { return code_.data[p.ip++]; }
    int16_t OperandI16(ScriptProcess& p) { return static_cast<int16_t>(Read<uint16_t>(p)); }
    int32_t OperandI32(ScriptProcess& p) { return static_cast<int32_t>(Read<uint32_t>(p)); }
    uint32_t OperandU32(ScriptProcess& p) { return Read<uint32_t>(p); }
    float OperandF32(ScriptProcess& p) { return Read<float>(p); }
    uint16_t OpcodeIp() const { return opcode_ip_; }
    // A form that leaves the interpreter names its instruction as the dispatch would have.
    void SetOpcodeIp(uint16_t ip) { opcode_ip_ = ip; }
    void BindProcess(ScriptProcess& process);
    LocalVariableTable* Locals() { return locals_; }
    // Pushes the local record when it holds one INT, as the general read would (no indexes, no struct
    // member); false for any other local. Loops load their counters and sums this way at every turn.
    bool PushIntLocal(int record)
    {
        const LocalVariable& local = locals_->records[record];
        if (local.is_array || local.type != VALUE_INT)
            return false;
        struct_member_ = false;
        stack_.push_int(local.value.i);
        return true;
    }

  private:
    template <typename T> T Read(ScriptProcess& p)
    {
        T value;
        std::memcpy(&value, code_.data + p.ip, sizeof(T));
        p.ip = static_cast<uint16_t>(p.ip + sizeof(T));
        return value;
    }
    void InstallOpcodes();
    // Points the interpreter at the process and the code it executes; false, with the error set and
    // reported, when that code is gone.
    bool BindRunningProcess(ScriptProcess& process);
    // Keeps code, which the process executes, with its decoded sites as the process's binding in this
    // stretch.
    void KeepBinding(ScriptProcess& process, const ScriptCode& code);
    // Begins a new stretch: from here on the world may have replaced or rewritten code bytes.
    void NewCodeStretch() { ++code_stretch_; }
    int RunCall(ScriptProcess& process, int index, int code);
    // The entity and code a call names, kept per call instruction (see CallSite); 0 when the name is
    // unknown. SpawnCode is SpawnProcess of code already taken, and already found sound when sound is set.
    EntityHandle ResolveCallName(const char* name, const ScriptProcess& caller, uint32_t* code_value,
                                 bool* entity_main, ScriptCode* object);
    // deferrable: the runner's call, which runs the callee at once, so its blocks may be deferred.
    int16_t SpawnCode(const ScriptCode& code, EntityHandle entity, uint32_t code_value, uint16_t ip,
                      int32_t kind, EntityHandle source, const ParameterRecord* record, bool sound,
                      bool deferrable);
    // The deferred blocks of the deferring records, taken for real in the order they were deferred (the
    // outermost call's first), and whatever pointed into a lent name table pointed into the table's own
    // block.
    void MakeDeferredBlocksReal();
    void MakeBlocksRealOf(ScriptProcess& process);
    static void MakeDeferredBlocksRealFor(void* machine)
    {
        static_cast<ScriptMachine*>(machine)->MakeDeferredBlocksReal();
    }
    // The release of a record whose blocks are all still deferred and that holds nothing else to free:
    // its locals are gone and the pool is left as the frees would have left it.
    void GiveBackDeferredBlocks(ScriptProcess& process);
    // Whether text lies in the name table the deferring record has been lent, while its block is deferred.
    bool IsLentText(const char* text) const
    {
        return reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(lent_table_) < lent_size_;
    }
    void ActFor(int index, int code);
    void ReapProcesses();
    void ReleaseProcess(ScriptProcess& process);
    struct SpawnNames;
    // A known table is one LastTableFits found for this code and these names.
    // deferrable: the known table may be lent rather than copied into a block.
    bool BuildNameTable(ScriptProcess& process, const ScriptCode& code, SpawnNames& names, bool known,
                        bool deferrable);
    static bool LastTableFits(const ScriptCode& code, const SpawnNames& names);
    // LastTableFits for a call the runner makes, which runs in a stretch: remembered for the stretch.
    bool CallTableFits(const ScriptCode& code, SpawnNames& names)
    {
        if (decoded_forms_ && names.fit_stretch == code_stretch_ && names.fit_data == code.data &&
            names.fit_size == code.size)
            return true;
        if (!LastTableFits(code, names))
            return false;
        names.fit_data = code.data;
        names.fit_size = code.size;
        names.fit_stretch = code_stretch_;
        return true;
    }
    void ReleaseLocals(LocalVariableTable& table, bool report);
    int LearnNamedLocal(int32_t name_index, const char* name);
    // Binds parameter i, named local_name (name_length long; name_index its name index, or -1), to the
    // value; false when the value is of no type a parameter takes, reported with the error set.
    bool BindParameter(int i, const char* local_name, int32_t name_length, int32_t name_index,
                       const StackEntry& value);

    int ErrorEnd(ScriptProcess& process, uint16_t ip);
    int DispatchOne(ScriptProcess& process);
    void* ReadLocal(LocalVariable& local, int32_t* type, uint16_t index_count, const uint16_t* indexes,
                    bool silent);
    void* FollowStructMembers(int result, int32_t name_index, const char* name, int32_t* type, void** value,
                              EntityHandle* entity, uint32_t* code, bool silent);
    int WriteStructMember(int32_t name_index, const void* value, int32_t type, EntityHandle* entity,
                          uint32_t* code);

    // The names of a process of (entity, code, source), kept for the next spawn of the same code: functions
    // are spawned at every call. Made again when the host's count of name changes has moved (a code value is
    // a place in the entity's record), and emptied with the process table.
    struct SpawnNames
    {
        EntityHandle entity = 0;
        uint32_t code = 0;
        EntityHandle source = 0;
        EngineString full_name;
        EngineString name;
        EngineString code_name;
        bool is_main = false;
        // The name table last built for these names, and the executed code's own table (entries and texts)
        // it was built from: a spawn whose code holds the same bytes copies the built table, so that a
        // function called in a loop resolves its relative names once.
        std::vector<uint8_t> source_table;
        // Shared with the records it is lent to, which may outlive its replacement.
        std::shared_ptr<const std::vector<uint8_t>> built_table;
        // The header's count of names the table was built for: the same bytes under another count are
        // another table, whose entries past the first reach beyond those bytes.
        uint32_t built_count = 0;
        // Counts the entry's reuses for other names, so that a record can tell whether the names it holds
        // are this entry's present ones.
        uint32_t generation = 0;
        uint32_t name_changes = 0; // the host's count of name changes when the names were made
        // The object and stretch in which a call last found the built table to fit: within a stretch no
        // bytes are replaced, so the same object fits again without comparing its table. 0 for none.
        const uint8_t* fit_data = nullptr;
        uint32_t fit_size = 0;
        uint64_t fit_stretch = 0;
    };
    SpawnNames& NamesFor(EntityHandle entity, uint32_t code, EntityHandle source)
    {
        // A loop's call asks for the names it was given last.
        const uint32_t changes = host_.NameChanges();
        SpawnNames& last = spawn_names_[last_spawn_name_];
        if (last.entity == entity && last.code == code && last.source == source && entity != 0 &&
            changes != 0 && last.name_changes == changes)
            return last;
        return FindNames(entity, code, source, changes);
    }
    SpawnNames& FindNames(EntityHandle entity, uint32_t code, EntityHandle source, uint32_t changes);
    // Changes whenever an entry's names or built table do (its generation or built_table), so that whoever
    // kept an entry knows by one number that it still holds what it held.
    uint64_t names_stamp_ = 1;
    static const int SPAWN_NAME_CACHE = 8;
    SpawnNames spawn_names_[SPAWN_NAME_CACHE];
    int next_spawn_name_ = 0;
    // The entry NamesFor found last: a loop's call asks for the same names again.
    int last_spawn_name_ = 0;

    // What a call instruction's name resolved to, kept while the host's name count stands: a loop calls the
    // same function from the same place again and again, and a dotted name is resolved by walking the
    // world's tree. The name itself is compared at each use, since it may come from a variable.
    struct CallSite
    {
        const uint8_t* object = nullptr; // the calling code's bytes
        uint16_t ip = 0;                 // the caller's ip after the call instruction
        uint32_t name_changes = 0;       // the host's count when resolved; 0 for an empty site
        EngineString name;
        uint32_t result_text = 0; // result_texts_ when name was last found to be the result argument
        EntityHandle entity = 0;
        uint32_t code_value = 0;
        bool entity_main = false;
        // The code object taken in a stretch (0 for none), in which the world replaces no bytes.
        uint64_t code_stretch = 0;
        ScriptCode code;
        // The handler slot a call of this kind found in the object's bytes (data, size) in a stretch, in
        // which the bytes stand: its entry ip and source. Stretch 0 for none.
        uint64_t slot_stretch = 0;
        const uint8_t* slot_data = nullptr;
        uint32_t slot_size = 0;
        uint32_t slot_kind = 0;
        uint16_t slot_ip = 0;
        EntityHandle slot_source = 0;
        // The stretch in which the leaf call found the callee to be no function it can run without a
        // spawn (see FindLeafCall): within it the callee's bytes stand, so the call goes the ordinary way
        // without asking again. 0 for none.
        uint64_t leaf_refused_stretch = 0;
    };
    // The site that keeps what the call instruction the caller has just left named by name resolved to,
    // while the host's count of name changes (changes) stands; null when it keeps nothing for it.
    CallSite* KeptCallSite(const ScriptProcess& caller, const char* name, uint32_t changes);
    CallSite& CallSiteSlot(const ScriptProcess& caller);
    // The site ResolveCallName last answered from or filled; null when it kept none.
    CallSite* last_call_site_ = nullptr;
    // The entry ip and source of the handler slot of kind in object, which the call names; false when the
    // object has no such slot (or is not sound).
    bool FindCalledSlot(const ScriptCode& object, uint32_t kind, uint16_t* ip, EntityHandle* source);
    static const int CALL_SITE_COUNT = 64;
    CallSite call_sites_[CALL_SITE_COUNT];

    // ---- Leaf calls ----
    // The call the interpreter has just left for (the result argument names the function, the caller's
    // argument entries are set), carried out without spawning a record when the function is a leaf
    // (leaf_shape.h) and everything the ordinary way would do can be left as it would leave it; true when
    // it was, and the caller goes on. False with nothing seen changed: the runner makes the call.
    bool RunLeafCall(ScriptProcess& caller);
    // After a leaf call: the caller's pop_params that follows it, carried out at once when its arguments
    // own nothing (numbers without index lists), as ArgumentsOwnNothing tells of the entries on top.
    void TakeArgumentsOff(ScriptProcess& caller, bool own_nothing);
    static bool ArgumentsOwnNothing(const ScriptProcess& caller);
    // The fields of a carried leaf call's record that the spawn writes and the run and the release leave,
    // as the site's call leaves them.
    void FillLeafRecord(ScriptProcess& record);
    // The interpreter's poll of F12: the answer a leaf call's poll of the same instruction got, when the call
    // went the ordinary way after it.
    bool PollF12()
    {
        if (f12_answer_ == F12_ANSWER_NONE)
            return host_.IsF12Down();
        const bool down = f12_answer_ == F12_ANSWER_DOWN;
        f12_answer_ = F12_ANSWER_NONE;
        return down;
    }
    enum F12Answer
    {
        F12_ANSWER_NONE,
        F12_ANSWER_UP,
        F12_ANSWER_DOWN
    };
    // What the call names and whether it is a leaf, into leaf_site_ (its leaf null when it is none).
    bool FindLeafCall(const ScriptProcess& caller, uint32_t changes);
    // The last call found to be a leaf's, and from where: the caller's code and ip after the call (null
    // code for a site kept for no further call), the spawn names the caller's name was copied from (every
    // record of the same function, as a callee that calls a leaf is spawned anew at each of its calls, has
    // that name), the result argument's count of texts, the stretch, the host's count of name changes and
    // the spawn names' stamp then. A call in a loop is the same call at every turn. Within the stretch no code bytes are replaced and no object is
    // decoded anew (a new decoding begins a new stretch), and only a filling reads a leaf's entry again.
    struct LeafSite
    {
        const uint8_t* caller_code = nullptr;
        uint16_t caller_ip = 0;
        uint32_t caller_names = 0;
        uint32_t result_texts = 0;
        uint64_t stretch = 0;
        uint32_t name_changes = 0;
        uint64_t names_stamp = 0;
        EntityHandle entity = 0;
        uint32_t code_value = 0;
        ScriptCode object;
        SpawnNames* names = nullptr;
        LeafCode* leaf = nullptr;
        // The caller's name's block, and the largest of the call's blocks.
        int32_t sender_size = 0;
        int32_t longest = 0;
        // The give-back this site's filling owed the pool last, which the next one repeats while the pool's
        // mark stands: the filling stands for the same leaf, table and caller, whose name it copied.
        uint64_t owed_mark = 0;
        uint64_t owed_fill = 0;
        // The record whose local names the last carried call left remembered, as that leaf remembers
        // them, and its forget count then: the next call of the same leaf on it finds them standing.
        int names_record = -1;
        const LeafCode* names_leaf = nullptr;
        uint32_t names_readings = 0;
        uint32_t names_forgets = 0;
        // Numbers the site's fillings (0 for none); what the filling found that every call of it reads: the
        // function's name count, whether a one-byte pop_params follows the call, the host's root task.
        uint64_t fill = 0;
        uint32_t name_count = 0;
        bool pops_after = false;
        uint32_t root_task = 0;
        // The record the last carried call of this filling left, and its forget count then: while it
        // stands, the fields FillLeafRecord writes hold what it would write again.
        int kept_record = -1;
        uint64_t kept_fill = 0;
        uint32_t kept_forgets = 0;
    };
    uint64_t leaf_fills_ = 0;
    // The names a spawn copies into its record, the fields it sets (ip as the entry, the record ACTIVE and
    // numbered anew), and its stack cleared as a spawn clears it.
    void TakeSpawnNames(ScriptProcess& process, const SpawnNames& names)
    {
        // A record is mostly reused by the same code (a function called in a loop): its names then stand
        // already, which the entry they were last copied from tells without comparing them.
        const uint32_t names_stamp =
            static_cast<uint32_t>(&names - spawn_names_) + 1 + SPAWN_NAME_CACHE * names.generation;
        if (process.names_stamp != names_stamp)
        {
            if (process.name != names.name)
                process.name = names.name;
            if (process.code_name != names.code_name)
                process.code_name = names.code_name;
            process.names_stamp = names_stamp;
        }
    }

    void FillSpawnedRecord(ScriptProcess& process, int32_t kind, uint16_t ip)
    {
        process.kind = kind;
        process.serial = ++spawn_serial_;
        process.state = ACTIVE;
        ClearSpawnedWaits(process);
        process.ip = ip;
        process.entry_ip = ip;
        process.stack_top = 0;
        process.received_argument_count = 0;
        process.task_group = host_.RootTaskId();
        process.mouse_x = 0;
        process.mouse_y = 0;
    }
    // What a spawn leaves none of: a kill, a sender and an event text, waits, interrupts, the arguments of
    // a call it makes, its own copy of a task's arguments and input it disabled.
    static void ClearSpawnedWaits(ScriptProcess& process)
    {
        process.kill_flag = 0;
        process.sender = nullptr;
        process.event_text = nullptr;
        process.frames_to_wait = 0;
        process.interrupt_request = 0;
        process.plan_stamp = 0;
        process.call_arguments = nullptr;
        process.call_argument_count = 0;
        process.parameter_record = nullptr;
        process.wait_until_flag = 0;
        process.wait_until_time = 0;
        process.disable_nesting = 0;
    }
    // A callee's INT on top (owning nothing) given back into the caller's place holder placed, as a push
    // would fill it, and the callee's entry cleared as its release would.
    static void GiveIntBack(StackEntry& placed, ScriptProcess& callee)
    {
        StackEntry& value = callee.stack[callee.stack_top - 1];
        placed.type = VALUE_INT;
        placed.value.block = nullptr;
        placed.value.i = value.value.i;
        placed.index_count = 0;
        placed.index_list = nullptr;
        --callee.stack_top;
        value.type = VALUE_UNKNOWN;
        value.value.block = nullptr;
        value.index_count = 0;
    }

    static void ClearWrittenStack(ScriptProcess& process)
    {
        // A call's record has mostly written one or two entries, cleared in a few stores without a call.
        const int written = process.stack_written;
        if (written == 2)
            std::memset(static_cast<void*>(process.stack), 0, 2 * sizeof(StackEntry));
        else if (written == 1)
            std::memset(static_cast<void*>(process.stack), 0, sizeof(StackEntry));
        else if (written > 2)
            std::memset(static_cast<void*>(process.stack), 0,
                        sizeof(StackEntry) * static_cast<size_t>(written));
        process.stack_written = 0;
        process.stack_top = 0;
    }
    // A local of one number, named by name, holding the number value carries.
    static void SetNumberRecord(LocalVariable& local, char* name, const StackEntry& value);

    ScriptHost& host_;
    std::vector<ParameterRecord*> task_parameters_;
    ScriptPrinter printer_;
    ScriptMemory memory_;
    int32_t error_ = ERROR_NONE;
    EvaluationStack stack_;
    ScriptProcess processes_[PROCESS_COUNT];
    OpcodeHandler handlers_[256] = {};
    // Opcode byte plus operands, by opcode; 0 for a value no instruction uses.
    uint8_t instruction_length_[256] = {};
    // By opcode: whether the ordinary dispatch of it begins a new code stretch (see code_stretch_).
    bool ends_code_stretch_[256] = {};

    int current_ = -1;
    EngineString result_argument_;
    void SetResultText(const char* argument);
    // Counts the texts the result argument has been given: a call site that found its name equal to the
    // result argument at this count knows it equal without comparing them again.
    uint32_t result_texts_ = 0;
    // The record (by its serial) and name index whose text the result argument holds; serial 0 for none.
    uint64_t result_serial_ = 0;
    int32_t result_name_index_ = -1;
    uint64_t spawn_serial_ = 0;
    uint32_t call_handler_kind_ = 0;
    uint32_t plan_depth_ = 0;
    EngineString input_group_;
    int deferred_load_code_ = PS_NOP;
    int deferred_load_index_ = -1;
    uint64_t deferred_load_serial_ = 0;
    int deferred_load_slot_ = 0;
    // What the rest of an instruction works on when a handler its instruction started has ended the
    // process (see NestedRun): as many empty entries as the process had, and no names or locals. Bound only
    // until that instruction ends.
    ScriptProcess stand_in_;
    bool stand_in_bound_ = false;
    void BindStandIn(int16_t stack_top);
    void ReleaseStandIn();
    bool last_reported_stopped_ = false;
    bool interpreter_stopped_ = false;

    // The interpreter's state, re-pointed at the process at every entry.
    ScriptCode code_;
    // The decoded sites of code_, null when it runs byte by byte.
    DecodedCode* decoded_ = nullptr;
    DecodedCodeCache decoded_codes_;
    bool decoded_forms_ = true;
    // Numbers the stretches in which no code object's bytes can have been replaced or rewritten: the forms,
    // the binding of parameters and the runner's call and return touch only the processes, and ask the world
    // only to read. A new stretch begins at every run from outside, at every other instruction the ordinary
    // dispatch carries out that may reach the world, at every action of the runner and at every registration
    // scan.
    uint64_t code_stretch_ = 1;
    // Set by the runner just before it runs a callee, which then goes on in the caller's stretch.
    bool call_entry_ = false;
    bool defer_blocks_ = true;
    // The record whose blocks were deferred last, -1 for none: the innermost of the calls running one inside
    // the other whose blocks are deferred, in deferring_below_ (outermost first). Each defers its blocks
    // after those of the call it runs inside and gives them back before them.
    int deferring_ = -1;
    static const int MOST_DEFERRING = static_cast<int>(ScriptMemory::MOST_DEFERRED);
    int deferring_below_[MOST_DEFERRING] = {};
    int deferring_depth_ = 0;
    // The record becomes the innermost deferring one (the one before it, when another, goes below it).
    void BeginDeferring(int index)
    {
        if (deferring_ >= 0 && deferring_ != index)
            deferring_below_[deferring_depth_++] = deferring_;
        deferring_ = index;
        lent_table_ = nullptr;
        lent_size_ = 0;
    }
    // Whether a record can begin deferring: the chain has room below it.
    bool CanBeginDeferring() const { return deferring_depth_ < MOST_DEFERRING - 1; }
    bool IsDeferring(int index) const
    {
        if (index == deferring_)
            return index >= 0;
        for (int k = 0; k < deferring_depth_; ++k)
            if (deferring_below_[k] == index)
                return true;
        return false;
    }
    // The innermost deferring record's lent table while its block is deferred; lent_size_ 0 otherwise.
    const uint8_t* lent_table_ = nullptr;
    size_t lent_size_ = 0;
    LocalVariableTable* locals_ = nullptr;
    // The lengths and order of the parameter names a binding last measured, and the lent name table they
    // are texts of: held here, so that the same table means the same texts. A function called in a loop
    // binds the same names of the same table at every call.
    struct BoundNames
    {
        std::shared_ptr<const std::vector<uint8_t>> table;
        int32_t names[MAX_NAMED_PARAMETERS] = {};
        int count = 0;
        int32_t lengths[MAX_NAMED_PARAMETERS] = {};
        int8_t order[MAX_NAMED_PARAMETERS][MAX_NAMED_PARAMETERS] = {};
        // No name given twice (and each remembered by its index), the index the first binding's insertions
        // leave, and the largest block the names take.
        bool distinct = false;
        int32_t longest = 0;
        int16_t index[MAX_NAMED_PARAMETERS] = {};
    };
    bool BindLentNumbers(ScriptProcess& process, const int32_t* names, int count, const StackEntry* values);
    BoundNames bound_names_;
    UnboundNames unbound_names_;
    bool struct_member_ = false;
    // The interpreter polls F12 once this many instructions; a leaf call counts into the same count.
    static constexpr int F12_POLL_INTERVAL = 100;
    int opcode_counter_ = 0;
    uint16_t opcode_ip_ = 0;

    // ---- Leaf calls' state ----
    bool leaf_calls_ = true;
    uint64_t leaf_calls_carried_ = 0;
    F12Answer f12_answer_ = F12_ANSWER_NONE;
    LeafSite leaf_site_;
    // The functions read for leaf calls.
    std::unique_ptr<LeafCodes> leaf_codes_;
};
