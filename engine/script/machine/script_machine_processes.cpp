// The process table: spawning records, their name tables, releasing and killing them, and the dump.

#include "engine/script/machine/leaf_codes.h"
#include "engine/script/machine/relative_name.h"
#include "engine/script/machine/script_machine.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A process's name table never reaches 32 KiB: its text offsets are 16-bit and stay below 0x8000.
const size_t NAME_TABLE_LIMIT = 32768;

// Entries can lie at odd addresses inside the code, so the two bytes are copied rather than read
// through a uint16_t pointer. The value is in the machine's own byte order.
uint16_t U16At(const uint8_t* p)
{
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

void PutU16(uint8_t* p, uint16_t value)
{
    std::memcpy(p, &value, sizeof(value));
}

// Planned and finished processes do not count as live, so KillInterruptedProcesses passes over
// them and KillProcess stops its walk down the callees there.
bool IsLive(int32_t state)
{
    return state == ACTIVE || state == PASSIVE || state == PROTECTED || state == PS_CALL;
}
} // namespace

ScriptMachine::ScriptMachine(ScriptHost& host)
    : host_(host), printer_([this]() { return host_.LogLevel(); }), memory_(printer_),
      stack_(memory_, printer_, error_), leaf_codes_(std::make_unique<LeafCodes>())
{
    InstallOpcodes();
    memory_.Init();
    // The machine registers itself because only it knows which records point at deferred blocks
    // and must be updated when those become real.
    memory_.SetDeferredOwner(&ScriptMachine::MakeDeferredBlocksRealFor, this);
    InitProcessTable();
}

ScriptMachine::~ScriptMachine()
{
    // The processes return their blocks to the allocator, so they have to go before it is
    // released.
    FreeAllProcesses();
    memory_.Release();
}

void ScriptMachine::InitProcessTable()
{
    for (ScriptProcess& process : processes_)
    {
        process.sender = nullptr;
        process.state = FREE;
        // The arrays are allocated only once and come from calloc, not from the script memory;
        // FreeAllProcesses gives them back with free.
        if (process.locals.records == nullptr)
        {
            process.locals.records =
                static_cast<LocalVariable*>(std::calloc(LOCAL_CAPACITY, sizeof(LocalVariable)));
            process.locals.index = static_cast<int16_t*>(std::calloc(LOCAL_CAPACITY, sizeof(int16_t)));
        }
        process.locals.count = 0;
        process.locals.ForgetNames();
        // If either array is missing, the capacity is 0 and creating a local fails cleanly instead
        // of writing through a null pointer.
        process.locals.capacity = process.locals.records && process.locals.index ? LOCAL_CAPACITY : 0;
    }
    current_ = -1;
    SetResultText("");
    input_group_ = "";
    printer_.ScriptPrintLevel(5, "init process table");
}

void ScriptMachine::SetResult(const char* argument, uint32_t call_handler_kind)
{
    SetResultText(argument);
    call_handler_kind_ = call_handler_kind;
}

// result_texts_ counts real changes of the text only, while the serial is cleared by every call,
// even one that sets the same text again.
void ScriptMachine::SetResultText(const char* argument)
{
    result_serial_ = 0;
    // Every assignment allocates, and a loop's call sets the same name each time.
    if (result_argument_ != argument)
    {
        result_argument_ = argument;
        ++result_texts_;
    }
}

// Tells whether the code's name table still holds the bytes that built_table was made from. Under
// the same cached names equal bytes give an equal result, so the built table can be reused without
// resolving any name.
bool ScriptMachine::LastTableFits(const ScriptCode& code, const SpawnNames& names)
{
    const uint32_t count = CodeNameCount(code);
    const uint32_t table = CodeNameTableOffset(code);
    const std::vector<uint8_t>& known = names.source_table;
    // The order of the tests keeps the comparison in bounds: the table offset is checked before it
    // is subtracted. With a size of 100 and a table at 60, at most 40 known bytes are compared.
    return count != 0 && count == names.built_count && names.built_table != nullptr &&
           !names.built_table->empty() && table <= code.size &&
           known.size() >= 4 * static_cast<size_t>(count) && known.size() <= code.size - table &&
           std::memcmp(code.data + table, known.data(), known.size()) == 0;
}

// Builds the process's own name table: one 4-byte entry per name, holding a 16-bit text offset and
// 16-bit flags, followed by the texts. Relative names are resolved against process.name, which
// must be set by then. With known set and any names present, names.built_table must exist.
bool ScriptMachine::BuildNameTable(ScriptProcess& process, const ScriptCode& code, SpawnNames& names,
                                   bool known, bool deferrable)
{
    const uint32_t count = CodeNameCount(code);
    const uint32_t table = CodeNameTableOffset(code);
    process.name_table = nullptr;
    process.name_count = count;
    // A record holds the table it was last lent until it is lent another or spawned without one: a call
    // in a loop is lent the same table again and again.
    const bool lent = known && count != 0 && deferrable && CanBeginDeferring() &&
                      memory_.Defer(names.built_table->data(), static_cast<int32_t>(names.built_table->size()));
    if (!lent && process.lent_names != nullptr)
        process.lent_names.reset();
    if (count == 0)
        return true;
    // The same code under the same names builds the same table: the one built last is copied.
    if (known)
    {
        const std::vector<uint8_t>& built = *names.built_table;
        // Nothing writes into a name table: a call's may be the built one itself while its block waits.
        if (lent)
        {
            process.name_table = const_cast<uint8_t*>(built.data());
            // The shared pointer keeps the lent table alive for this record even if FindNames
            // drops it from the cache during the call. Comparing first saves a count update when
            // the same table is lent again.
            if (process.lent_names != names.built_table)
                process.lent_names = names.built_table;
            process.deferred_table = true;
            BeginDeferring(static_cast<int>(&process - processes_));
            // These two describe the table of the innermost deferring call. GiveBackDeferredBlocks
            // sets them back to the outer call's table when this one ends.
            lent_table_ = built.data();
            lent_size_ = built.size();
            return true;
        }
        process.name_table = static_cast<uint8_t*>(memory_.Alloc(static_cast<int32_t>(built.size())));
        if (process.name_table == nullptr)
            return false;
        std::memcpy(process.name_table, built.data(), built.size());
        return true;
    }
    // The final size is known only after all names are resolved, so the table is put together here
    // and then copied into a block of the exact size. Being static, the 32 KiB stay off the call
    // stack, one buffer for each thread.
    static thread_local uint8_t scratch[NAME_TABLE_LIMIT];
    // Texts start behind the entries, so with 3 names the first text is at offset 12.
    size_t used = 4 * static_cast<size_t>(count);
    if (used >= NAME_TABLE_LIMIT)
    {
        printer_.ScriptPrint("Name table too big for %s in %s.", "", process.name.CStr());
        return false;
    }
    // The end of the code's own table: its entries, then the last byte of the text that ends furthest on.
    size_t source_end = used;
    std::string resolved;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = code.data + table + 4 * i;
        const uint16_t flags = U16At(entry + 2);
        // Offsets count from the start of the table. The text is read up to its terminator without
        // a bound, which relies on the code having been found sound before.
        const char* text = reinterpret_cast<const char*>(code.data + table + U16At(entry));
        source_end = std::max(source_end, static_cast<size_t>(U16At(entry)) + std::strlen(text) + 1);
        // Literal names are taken as they are. Names with a low flag byte below 128 are resolved
        // against the process's name, and the others lose their first character, so "xabc" becomes
        // "abc".
        const char* copy = text;
        if (flags == NAME_LITERAL)
        {
        }
        else if ((flags & 0xFF) < 128)
        {
            resolved = RelativeName(text, process.name.CStr());
            copy = resolved.c_str();
        }
        else if (*text != '\0')
        {
            copy = text + 1;
        }
        const size_t length = std::strlen(copy) + 1;
        // The length includes the terminator. With 32760 bytes used, a text of 7 characters would
        // reach 32768 and is refused, which keeps each offset below 0x8000.
        if (used + length >= NAME_TABLE_LIMIT)
        {
            printer_.ScriptPrint("Name table too big for %s in %s.", copy, process.name.CStr());
            return false;
        }
        // An entry keeps its position and flags and gets a new offset only, so the name indexes in
        // the code stay valid for the built table.
        PutU16(scratch + 4 * i, static_cast<uint16_t>(used));
        PutU16(scratch + 4 * i + 2, flags);
        std::memcpy(scratch + used, copy, length);
        used += length;
    }
    process.name_table = static_cast<uint8_t*>(memory_.Alloc(static_cast<int32_t>(used)));
    if (process.name_table == nullptr)
        return false;
    std::memcpy(process.name_table, scratch, used);
    names.fit_stretch = 0;
    // The source bytes are kept up to the end of the furthest text, because LastTableFits must
    // compare every byte that the result depends on.
    names.source_table.assign(code.data + table, code.data + table + source_end);
    // A new vector is made rather than the old one overwritten, since running calls may still be
    // lent the old one.
    names.built_table = std::make_shared<const std::vector<uint8_t>>(scratch, scratch + used);
    ++names_stamp_;
    names.built_count = count;
    return true;
}

// Returns the cached names for this entity, code and source, filling a slot when they are missing
// or stale. The reference points into the cache, so a later lookup may refill the same slot with
// other names.
ScriptMachine::SpawnNames& ScriptMachine::FindNames(EntityHandle entity, uint32_t code, EntityHandle source,
                                                    uint32_t changes)
{
    // A code variable is found by its place in the entity's record, which moves when the record is edited:
    // the names kept for (entity, code) stand only while the host's count of such changes does.
    SpawnNames* kept = nullptr;
    for (SpawnNames& names : spawn_names_)
    {
        // Entity 0 marks an emptied slot, as ResetProcessTable leaves it, and must not match.
        if (names.entity == entity && names.code == code && names.source == source && entity != 0)
        {
            last_spawn_name_ = static_cast<int>(&names - spawn_names_);
            // A change count of 0 can't vouch for anything, so the names are then fetched again
            // each time.
            if (changes != 0 && names.name_changes == changes)
                return names;
            // A stale entry is refilled in its own slot, so one key does not occupy two.
            kept = &names;
            break;
        }
    }
    if (kept == nullptr)
    {
        kept = &spawn_names_[next_spawn_name_];
        last_spawn_name_ = next_spawn_name_;
        // Slots are replaced in turn, however recently they were used.
        next_spawn_name_ = (next_spawn_name_ + 1) % SPAWN_NAME_CACHE;
    }
    SpawnNames& names = *kept;
    names.name_changes = changes;
    const EngineString path = host_.EntityPath(entity);
    const EngineString variable = host_.CodeVariableName(entity, code);
    names.entity = entity;
    names.code = code;
    names.source = source;
    names.full_name = EngineString::Format("%s.%s", path.CStr(), variable.CStr());
    names.is_main = variable == "_main";
    const bool imported = source != entity;
    // For an entity at path "/a" and a code variable "f" the name is "/a.f"; for "_main" it is
    // just "/a". A process with imported code is also named after the entity, while code_name then
    // holds the source's path.
    names.name = imported || names.is_main ? path : names.full_name;
    names.code_name = imported ? host_.EntityPath(source) : names.name;
    // The old tables hold names resolved against the previous process name, so they cannot be
    // reused after a refill.
    names.source_table.clear();
    names.built_table.reset();
    names.fit_stretch = 0;
    ++names.generation;
    ++names_stamp_;
    return names;
}

// The ordinary way in: the code gets the full soundness check unless its table is known, and no
// block is deferred.
int16_t ScriptMachine::SpawnProcess(EntityHandle entity, uint32_t code_value, uint16_t ip, int32_t kind,
                                    EntityHandle source, const ParameterRecord* record)
{
    return SpawnCode(GetCodeObject(entity, code_value), entity, code_value, ip, kind, source, record, false,
                     false);
}

// Prepares a free record to run the code and returns its index, or -1; running or planning it is
// up to the caller. The refusals do not touch the state, so a refused record can be taken by the
// next spawn.
int16_t ScriptMachine::SpawnCode(const ScriptCode& code, EntityHandle entity, uint32_t code_value,
                                 uint16_t ip, int32_t kind, EntityHandle source,
                                 const ParameterRecord* record, bool sound, bool deferrable)
{
    if (code.IsNull())
        return -1;
    // Any other spawn takes the blocks the calls hold deferred first; a call's callee defers its own after
    // them (it takes a free record, so it replaces no deferring record's table or name).
    if (!deferrable || !defer_blocks_)
        memory_.MakeDeferredReal();
    int index = -1;
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        if (processes_[i].state == FREE)
        {
            index = i;
            break;
        }
    }
    if (index < 0)
    {
        printer_.ScriptPrint("process table full\n");
        return -1;
    }
    ScriptProcess& process = processes_[index];
    SpawnNames& names = NamesFor(entity, code_value, source ? source : entity);
    const EngineString& full_name = names.full_name;
    // An imported handler executes the source's "_main", so its name indexes are that object's.
    const bool imported = source != 0 && source != entity;
    // Two code objects matter for an imported handler: the entity's own, which is checked for its
    // kind, and the source's, which supplies the names and is executed.
    const ScriptCode executed = imported ? GetCodeObject(source, 0) : code;
    // A function whose name table holds the bytes the last table was built from is sound: the check reads
    // no more than the header, the name entries and their texts, and those bytes were found sound then.
    const bool known_table =
        !executed.IsNull() && (deferrable ? CallTableFits(executed, names) : LastTableFits(executed, names));
    // A known table vouches only for the code it belongs to. With an import that is the source's
    // object, so the entity's own code is still checked in full.
    if (!sound && !(known_table && !imported && CodeKind(code) == CODE_KIND_FUNCTION) &&
        !IsCodeObjectSound(code))
    {
        printer_.ScriptPrint("Invalid script object %s.", full_name.CStr());
        return -1;
    }

    // The checks below pair kinds with code: a function cannot be registered or run as a handler,
    // and handler code cannot be called, and registers only from ip 0. TASK_CODE is accepted for
    // both.
    const bool function = CodeKind(code) == CODE_KIND_FUNCTION;
    if (!function && kind == FUNCTION_CALL)
    {
        printer_.ScriptPrint("Attempt to run handler script %s as function", full_name.CStr());
        return -1;
    }
    if (!function && kind == HANDLER_REGISTRATION && ip != 0)
    {
        printer_.ScriptPrint("Attempt to register handlers %s from ip=%d", full_name.CStr(), ip);
        return -1;
    }
    if (function && kind == HANDLER_REGISTRATION)
    {
        printer_.ScriptPrint("Attempt to register function %s.", full_name.CStr());
        return -1;
    }
    if (function && (kind == SYSTEM_HANDLER || kind == USER_HANDLER || kind == CALLED_HANDLER))
    {
        printer_.ScriptPrint("Attempt to run function %s from ip=%d", full_name.CStr(), ip);
        return -1;
    }

    // Leftover locals are reported and freed before TakeSpawnNames, so the message still shows the
    // name of the process that left them.
    if (process.locals.count > 0)
    {
        printer_.ScriptPrintLevel(0, "Script memory leaks (variable) detected in process=%s (unknown)",
                                  process.name.CStr());
        ReleaseLocals(process.locals, true);
    }
    if (executed.IsNull())
    {
        printer_.ScriptPrint("Cannot find source script in %s", full_name.CStr());
        return -1;
    }
    if (imported && !IsCodeObjectSound(executed))
    {
        printer_.ScriptPrint("Invalid script object %s.", host_.EntityPath(source).CStr());
        return -1;
    }
    process.entity = entity;
    process.source = source ? source : entity;
    process.code = code_value;
    // This must come before BuildNameTable, which resolves relative names against the name taken
    // here.
    TakeSpawnNames(process, names);
    process.locals.ForgetNames();
    deferrable = deferrable && defer_blocks_;
    // After a failure the record is detached from its entity again, so it does not look as if it
    // belonged to one.
    if (!BuildNameTable(process, executed, names, known_table, deferrable))
    {
        process.entity = 0;
        process.source = 0;
        return -1;
    }
    // A callee runs at once, on the object just taken.
    // A record spawned again for the object it was bound to in this stretch keeps its binding: its decoded
    // sites, or none when it runs byte by byte (without the forms, or without names).
    const bool decoded = decoded_forms_ && process.name_table != nullptr;
    if (process.bound_stretch != code_stretch_ || process.bound_code.data != executed.data ||
        process.bound_code.size != executed.size || (process.bound_decoded != nullptr) != decoded)
        KeepBinding(process, executed);

    FillSpawnedRecord(process, kind, ip);
    ClearWrittenStack(process);
    // Whatever process is running now becomes the caller. Outside of any process current_ is -1
    // and the new one is the top of its own chain.
    process.caller = current_ >= 0 ? static_cast<uint16_t>(current_) : NO_PROCESS;
    process.callee = NO_PROCESS;

    if (kind == TASK_CODE && record != nullptr)
    {
        // The task's record may be freed before this process binds its parameters: keep a copy of the values.
        const int32_t given = ParameterCount(record);
        // A negative count copies nothing, and one above STACK_SIZE is cut to STACK_SIZE.
        const int32_t count = given < 0 ? 0 : (given > STACK_SIZE ? STACK_SIZE : given);
        ParameterRecord* copy = AllocParameterRecord(memory_, count);
        for (int32_t i = 0; copy != nullptr && i < count; ++i)
        {
            StackEntry entry = ParameterAt(record, i);
            // The index list is not copied, so the entry must not keep a pointer that it would
            // share with the original record.
            entry.index_count = 0;
            entry.index_list = nullptr;
            // Texts get copies that belong to the new record and the plain 4-byte values are kept.
            // Anything else may point at data that is gone by the time the process runs, so it
            // arrives as VALUE_UNKNOWN.
            if (entry.type == VALUE_STRING || entry.type == VALUE_IDENT || entry.type == VALUE_IDENT_STRUCT)
                entry.value.text = stack_.CopyText(entry.value.text);
            else if (entry.type != VALUE_INT && entry.type != VALUE_FLOAT && entry.type != VALUE_RESOURCEID)
            {
                entry.type = VALUE_UNKNOWN;
                entry.value.block = nullptr;
            }
            SetParameterAt(copy, i, entry);
        }
        process.parameter_record = copy;
    }

    // The link is made in both directions: kills follow callee downwards, while
    // KillInterruptedProcesses and KillAllButChain follow caller upwards. A called process takes
    // its argument count from the caller, a top one from its parameter record.
    if (process.caller != NO_PROCESS)
    {
        ScriptProcess& caller = processes_[process.caller];
        caller.callee = static_cast<uint16_t>(index);
        process.received_argument_count = caller.call_argument_count;
    }
    else if (process.parameter_record != nullptr)
    {
        process.received_argument_count = static_cast<uint8_t>(ParameterCount(process.parameter_record));
    }
    if (kind == SYSTEM_HANDLER)
        printer_.ScriptPrint("%s %s", HandlerKindName(process), process.name.CStr());
    return static_cast<int16_t>(index);
}

int16_t ScriptMachine::SpawnHandler(EntityHandle entity, uint32_t kind)
{
    if (kind < 1 || kind > 131071)
        return -1;
    const ScriptCode code = GetCodeObject(entity, 0);
    if (code.IsNull() || !IsCodeObjectSound(code))
        return -1;
    const uint8_t* slot = FindHandlerSlot(code, kind);
    // Execution from ip 0 is the registration of the handlers, so a slot with entry 0 has no
    // handler to run.
    if (slot == nullptr || SlotEntryIp(slot) == 0)
        return -1;
    const int32_t process_kind = kind == HANDLER_RUN || kind == HANDLER_STOP ? SYSTEM_HANDLER : USER_HANDLER;
    // The slot's source makes the spawn an imported one when it is another entity than this.
    return SpawnProcess(entity, 0, SlotEntryIp(slot), process_kind, SlotSource(slot), nullptr);
}

int16_t ScriptMachine::SpawnInputHandler(EntityHandle entity, uint32_t kind)
{
    const int16_t index = SpawnHandler(entity, kind);
    // Other processes are interrupted only once the handler exists, so an event that the entity
    // does not handle disturbs nothing.
    if (index >= 0)
        KillInterruptedProcesses();
    return index;
}

void ScriptMachine::SpawnEntityHandler(EntityHandle entity, uint32_t kind, bool run_now)
{
    if (entity == 0)
        return;
    // The index can be -1 when the entity has no such handler; PlanProcess ignores it.
    const int16_t index = SpawnHandler(entity, kind);
    if (run_now)
        ExecuteProcess(index);
    else
        PlanProcess(index);
}

void ScriptMachine::StartTaskCode(EntityHandle entity, uint32_t code, uint16_t entry_ip,
                                  const ParameterRecord* record)
{
    if (entity == 0)
        return;
    const int16_t index = SpawnProcess(entity, code, entry_ip, TASK_CODE, 0, record);
    if (index >= 0)
        ExecuteProcess(index);
}

void ScriptMachine::PlanProcess(int index)
{
    if (index < 0 || index >= PROCESS_COUNT)
        return;
    // Only an ACTIVE process is put off, so one that has already moved to another state is not set
    // back.
    if (processes_[index].state == ACTIVE)
        processes_[index].state = PS_PLAN;
}

void ScriptMachine::SetProcessMouse(int index, int32_t x, int32_t y)
{
    if (ScriptProcess* process = GetProcess(index))
    {
        process->mouse_x = x;
        process->mouse_y = y;
    }
}

// A null text just clears the old one. The text must not be the process's current event text,
// because that is freed before the copy is made.
void ScriptMachine::SetProcessEventText(int index, const char* text)
{
    if (ScriptProcess* process = GetProcess(index))
    {
        memory_.Free(process->event_text);
        process->event_text = text ? stack_.CopyText(text) : nullptr;
    }
}

void ScriptMachine::SetProcessSender(int index, const char* text)
{
    if (ScriptProcess* process = GetProcess(index))
    {
        memory_.Free(process->sender);
        process->sender = text ? stack_.CopyText(text) : nullptr;
    }
}

// Gives the code that the process executes, which for an import is the source's main object. With
// own_code set it gives the entity's own code, where the handler slots are.
ScriptCode ScriptMachine::GetProcessCode(const ScriptProcess& process, bool own_code)
{
    if (process.source != process.entity && !own_code)
        return GetCodeObject(process.source, 0);
    return GetCodeObject(process.entity, process.code);
}

// Both tables have the same entry layout and order, so an index from the code works in either. The
// raw one holds the names as written in the code, the process's own one holds them resolved.
void ScriptMachine::GetProcessNames(const ScriptProcess& process, const uint8_t** names, uint32_t* count,
                                    bool raw)
{
    const ScriptCode code = GetProcessCode(process, false);
    *count = code.IsNull() ? 0 : CodeNameCount(code);
    if (!raw && process.name_table)
        *names = process.name_table;
    else
        *names = code.IsNull() ? nullptr : code.data + CodeNameTableOffset(code);
}

const char* ScriptMachine::HandlerKindName(const ScriptProcess& process)
{
    if (process.entry_ip == 0)
        return "FUNC";
    // Handler slots belong to the entity's own code, even if the instructions come from a source,
    // so the entry ip is looked up there.
    const char* name = ::HandlerKindName(HandlerKindAtIp(GetProcessCode(process, true), process.entry_ip));
    return name ? name : "FUNC";
}

void ScriptMachine::FreeProcess(ScriptProcess& process)
{
    // The callee must forget this record, which may soon be taken by an unrelated process that
    // would then pass for its caller.
    if (process.callee != NO_PROCESS)
    {
        processes_[process.callee].caller = NO_PROCESS;
        process.callee = NO_PROCESS;
    }
    process.state = FREE;
    ReleaseProcess(process);
}

void ScriptMachine::ReleaseProcess(ScriptProcess& process)
{
    const int index = static_cast<int>(&process - processes_);
    if (deferring_ == index)
    {
        // A call that ran to its end holding only its deferred blocks gives them back as the frees below
        // would; one that holds more makes them real first, so that the frees keep their order.
        if ((process.name_table == nullptr || process.deferred_table) &&
            (process.sender == nullptr || process.deferred_sender) &&
            process.locals.count == process.deferred_locals && process.event_text == nullptr &&
            process.stack_top == 0 && process.parameter_record == nullptr && process.disable_nesting == 0)
        {
            GiveBackDeferredBlocks(process);
            return;
        }
        memory_.MakeDeferredReal();
    }
    // A call released before one it runs (a reset) takes every deferred block first.
    else if (IsDeferring(index))
    {
        memory_.MakeDeferredReal();
    }
    memory_.Free(process.event_text);
    process.event_text = nullptr;
    if (process.stack_top > 0)
    {
        // A killed process is stopped in the middle of its work and may well leave entries, so
        // only one that ended by itself is reported.
        if (!process.kill_flag)
            printer_.ScriptPrintLevel(0, "Script memory leaks (stack) detected in process=%s (%s)",
                                      process.name.CStr(), process.sender ? process.sender : "");
        for (int i = process.stack_top - 1; i >= 0; --i)
        {
            StackEntry& entry = process.stack[i];
            if (!process.kill_flag)
            {
                if ((entry.type == VALUE_STRING || entry.type == VALUE_IDENT) && entry.value.text)
                    printer_.ScriptPrintLevel(0, " %4d: \"%s\"", i, entry.value.text);
                else
                    printer_.ScriptPrintLevel(0, " %4d: %x (%d)", i, static_cast<uint32_t>(entry.value.i),
                                              entry.value.i);
            }
            stack_.release_entry(&entry);
        }
        process.stack_top = 0;
    }
    if (process.parameter_record != nullptr)
    {
        // For a task this is the copy made in SpawnCode, not the record that was passed in.
        stack_.FreeScriptValue(process.parameter_record);
        process.parameter_record = nullptr;
    }
    // Unmatched disable_begin commands are undone with the process, so a script that ends or is killed in a
    // cut scene gives the player the input back; the "_Sys.disable_end" function is not called from here.
    for (; process.disable_nesting > 0; --process.disable_nesting)
        host_.EndUserDisable();
    process.disable_nesting = 0;
    ReleaseLocals(process.locals, false);
    // Stack entries and locals may point into the name table, so it is freed after both.
    memory_.Free(process.name_table);
    process.name_table = nullptr;
    process.name_count = 0;
    memory_.Free(process.sender);
    process.sender = nullptr;
}

// Ends a call whose blocks were never allocated. The process must be the innermost deferring one,
// as ReleaseProcess checks, because the chain of outer calls is taken back by one step.
void ScriptMachine::GiveBackDeferredBlocks(ScriptProcess& process)
{
    // The call it runs inside is the innermost deferring one again.
    deferring_ = deferring_depth_ > 0 ? deferring_below_[--deferring_depth_] : -1;
    lent_table_ = nullptr;
    lent_size_ = 0;
    // An outer call without a deferred table leaves the range empty, so no text is mistaken for a
    // lent one.
    if (deferring_ >= 0 && processes_[deferring_].deferred_table)
    {
        const std::vector<uint8_t>& lent = *processes_[deferring_].lent_names;
        lent_table_ = lent.data();
        lent_size_ = lent.size();
    }
    LocalVariableTable& locals = process.locals;
    // The names are texts of the lent table and not blocks, so the fields are cleared without a
    // free.
    for (int r = 0; r < locals.count; ++r)
    {
        LocalVariable& local = locals.records[r];
        local.value.elements = nullptr;
        local.name = nullptr;
    }
    locals.count = 0;
    locals.ForgetNames();
    // The release frees the locals first, then the name table and the sender.
    const uint32_t first_back = (process.deferred_table ? 1u : 0u) + (process.deferred_sender ? 1u : 0u);
    // With a table, a sender and three local names deferred this passes 5 and 2: the total, and
    // how many of them were deferred ahead of the locals.
    memory_.GiveBackDeferred(first_back + process.deferred_locals, first_back);
    process.deferred_table = false;
    process.deferred_sender = false;
    process.deferred_locals = 0;
    // lent_names is left set, so the next call that is lent the same table finds it already held.
    process.name_table = nullptr;
    process.name_count = 0;
    process.sender = nullptr;
}

// Allocates all blocks that the chain of calls has put off, from the outermost call inwards. With
// 4 and 7 below and 9 innermost, the order is 4, 7, 9, the order in which those calls began.
void ScriptMachine::MakeDeferredBlocksReal()
{
    if (deferring_ < 0)
        return;
    int chain[MOST_DEFERRING];
    const int depth = deferring_depth_;
    // The chain is copied and the state cleared before the first allocation, so a nested request
    // made by the allocator finds nothing deferring and returns at once.
    std::copy(deferring_below_, deferring_below_ + depth, chain);
    chain[depth] = deferring_;
    deferring_ = -1;
    deferring_depth_ = 0;
    lent_table_ = nullptr;
    lent_size_ = 0;
    for (int k = 0; k <= depth; ++k)
        MakeBlocksRealOf(processes_[chain[k]]);
}

// Table, sender and names are allocated in this fixed order. Until each is done the record reads
// the lent texts, which lent_names keeps alive.
void ScriptMachine::MakeBlocksRealOf(ScriptProcess& process)
{
    if (process.deferred_table)
    {
        process.deferred_table = false;
        const std::vector<uint8_t>& lent = *process.lent_names;
        uint8_t* table = static_cast<uint8_t*>(memory_.Alloc(static_cast<int32_t>(lent.size())));
        if (table != nullptr)
        {
            std::memcpy(table, lent.data(), lent.size());
            // Texts of the lent table that the record's stack and locals hold are the block's from here on.
            const auto moved = [&](char* text)
            {
                // One unsigned comparison covers both ends: for a table of 50 bytes at 1000, a
                // text at 1010 gives 10 and is moved, while one at 990 wraps to a huge offset and
                // stays.
                const uintptr_t offset =
                    reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(lent.data());
                return offset < lent.size() ? reinterpret_cast<char*>(table + offset) : text;
            };
            for (int i = 0; i < process.stack_top; ++i)
            {
                StackEntry& entry = process.stack[i];
                // The other entry types do not refer to the name table and keep their pointers.
                if (entry.type == VALUE_TABLE_STRING || entry.type == VALUE_TABLE_IDENT)
                    entry.value.text = moved(entry.value.text);
            }
            for (int r = 0; r < process.locals.count; ++r)
            {
                LocalVariable& local = process.locals.records[r];
                if (!local.is_array && local.type == VALUE_TABLE_STRING)
                    local.value.text = moved(local.value.text);
            }
            // Calls of one function lend the same table: only the record the stack is bound to is rebound.
            if (stack_.Entries() == process.stack)
                stack_.RebindNames(lent.data(), table);
            process.name_table = table;
        }
    }
    if (process.deferred_sender)
    {
        process.deferred_sender = false;
        process.sender = stack_.CopyText(process.sender);
    }
    // Only the first deferred_locals records still carry lent names; those created later already
    // own a block.
    for (int r = 0; r < process.deferred_locals; ++r)
    {
        LocalVariable& local = process.locals.records[r];
        local.name = stack_.CopyText(local.name);
    }
    process.deferred_locals = 0;
}

// Marks the process and the live chain of its callees as DONE but frees nothing here. Callers are
// not touched, so ending a whole chain means starting at its top.
void ScriptMachine::KillProcess(int index)
{
    ScriptProcess* process = GetProcess(index);
    if (process == nullptr)
        return;
    // A broken chain of links could point back up; a kill visits each record once.
    for (int guard = 0; process != nullptr && guard < PROCESS_COUNT; ++guard)
    {
        printer_.ScriptPrint("Kill %s, %s, %s", process->name.CStr(), HandlerKindName(*process),
                             process->sender ? process->sender : "");
        process->state = DONE;
        process->kill_flag = 1;
        ScriptProcess* callee = GetProcess(process->callee);
        process = callee && IsLive(callee->state) ? callee : nullptr;
    }
}

void ScriptMachine::KillInterruptedProcesses()
{
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        ScriptProcess& process = processes_[i];
        if (process.interrupt_request != 2 || !IsLive(process.state))
            continue;
        int top = i;
        // The request may come from deep inside a chain. If 3 called 5 and 5 called 8, a request
        // on 8 climbs to 3 and ends all three, and the loop then skips them as no longer live.
        for (int guard = 0; guard < PROCESS_COUNT && processes_[top].caller != NO_PROCESS; ++guard)
            top = processes_[top].caller;
        KillProcess(top);
    }
}

void ScriptMachine::KillProcessOf(const char* name, uint32_t kind)
{
    KillProcess(FindProcess(name, kind));
}

void ScriptMachine::KillEntityProcesses(EntityHandle entity)
{
    // The unpresented entity's own processes go, a STOP handler still waiting included.
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        const ScriptProcess& process = processes_[i];
        if (process.state == FREE || process.state == PROTECTED)
            continue;
        // Entity 0 stands for all entities. Since KillProcess follows the callees, a process of
        // another entity also goes when one of these called it.
        if (entity == 0 || process.entity == entity)
            KillProcess(i);
    }
}

void ScriptMachine::KillAllButChain(int index)
{
    // A negative index means the process noted in deferred_load_index_. If that is negative too,
    // the chain is empty and every process is freed.
    if (index < 0)
        index = deferred_load_index_;
    bool keep[PROCESS_COUNT] = {};
    // Walks from the given process up through its callers. The guard ends the walk if the links
    // form a circle.
    for (int i = index, guard = 0; i >= 0 && i < PROCESS_COUNT && guard < PROCESS_COUNT; ++guard)
    {
        keep[i] = true;
        i = processes_[i].caller == NO_PROCESS ? -1 : processes_[i].caller;
    }
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        if (keep[i] || processes_[i].state == FREE)
            continue;
        // These are released at once and not just marked DONE; the flag keeps their unfinished
        // stacks from being reported as leaks.
        processes_[i].kill_flag = 1;
        FreeProcess(processes_[i]);
    }
}

void ScriptMachine::ResetProcessTable()
{
    for (ScriptProcess& process : processes_)
    {
        if (process.state == FREE)
            continue;
        process.kill_flag = 1;
        // Records are released in table order, so a caller can go before its callee, which then
        // must not point back at it.
        if (process.callee != NO_PROCESS)
        {
            processes_[process.callee].caller = NO_PROCESS;
            process.callee = NO_PROCESS;
        }
        process.state = FREE;
        ReleaseProcess(process);
    }
    current_ = -1;
    SetResultText("");
    input_group_ = "";
    for (SpawnNames& names : spawn_names_)
    {
        // Clearing the entity empties the slot for FindNames. The higher generation tells holders
        // of the old names that the slot has changed.
        names.entity = 0;
        ++names.generation;
    }
    ++names_stamp_;
    printer_.ScriptPrintLevel(5, "done process table");
    memory_.Dump(1, "Script Memory Dump After Reset Process Table");
}

void ScriptMachine::FreeAllProcesses()
{
    for (ScriptProcess& process : processes_)
    {
        ReleaseLocals(process.locals, false);
        std::free(process.locals.records);
        std::free(process.locals.index);
        // With the arrays gone the table is reset, so that the release in ResetProcessTable finds
        // no locals to walk through.
        process.locals = LocalVariableTable();
    }
    ResetProcessTable();
}

void ScriptMachine::DumpProcessTable(int level)
{
    printer_.ScriptPrintLevel(level, "  ID Caller State     Handler    Name/Sender");
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        ScriptProcess& process = processes_[i];
        if (process.state == FREE)
            continue;
        printer_.ScriptPrintLevel(level, "%4d  %4d  %-9s %-10s %s", i, static_cast<int16_t>(process.caller),
                                  ProcessStateName(process.state), HandlerKindName(process),
                                  process.name.CStr());
        printer_.ScriptPrintLevel(level, "                   %s", process.sender ? process.sender : "");
    }
}

// Finds the first process, in table order, that runs the named code. Kind 0 looks for one entered
// at ip 0; any other kind is turned into the entry ip of its handler slot.
int ScriptMachine::FindProcess(const char* name, uint32_t kind)
{
    uint32_t code_value = 0;
    const EntityHandle entity = host_.ResolveCodeName(name, &code_value);
    if (entity == 0)
        return -1;
    uint16_t entry = 0;
    if (kind != 0)
    {
        const ScriptCode code = GetCodeObject(entity, code_value);
        const uint8_t* slot = FindHandlerSlot(code, kind);
        if (slot == nullptr || SlotEntryIp(slot) == 0)
            return -1;
        entry = SlotEntryIp(slot);
    }
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        const ScriptProcess& process = processes_[i];
        // PS_CALL does not count as a match here, although IsLive accepts it.
        const bool live = process.state == ACTIVE || process.state == PASSIVE || process.state == PROTECTED;
        if (live && process.entity == entity && process.code == code_value && process.entry_ip == entry)
            return i;
    }
    return -1;
}

bool ScriptMachine::IsRegistrationInProgress(EntityHandle entity)
{
    // Registration is recognised by its entry at ip 0 together with the PROTECTED state; either
    // one alone is not enough.
    for (const ScriptProcess& process : processes_)
        if (process.state == PROTECTED && process.entity == entity && process.entry_ip == 0)
            return true;
    return false;
}

// Entity flag 0 says whether the entity is present: this sets it and HideObject clears it. quiet
// suppresses only the message about an entity that is already active; an unknown name is always
// reported.
bool ScriptMachine::AddObject(const char* name, bool quiet)
{
    const EntityHandle entity = host_.FindEntity(name);
    if (entity == 0)
    {
        printer_.ScriptPrint("Cannot add entity %s. Entity not found.", name);
        return false;
    }
    if (host_.GetEntityFlag(entity, 0))
    {
        if (!quiet)
            printer_.ScriptPrint("Cannot add entity %s. Entity is already active.", name);
        return false;
    }
    host_.SetEntityFlag(entity, 0, true);
    return true;
}

bool ScriptMachine::HideObject(const char* name, bool quiet)
{
    // As in AddObject, a false result covers both an unknown entity and one already in the wanted
    // state.
    const EntityHandle entity = host_.FindEntity(name);
    if (entity == 0)
    {
        printer_.ScriptPrint("Cannot hide entity %s. Entity not found.", name);
        return false;
    }
    if (!host_.GetEntityFlag(entity, 0))
    {
        if (!quiet)
            printer_.ScriptPrint("Cannot hide entity %s. Entity is not present.", name);
        return false;
    }
    host_.SetEntityFlag(entity, 0, false);
    return true;
}

bool ScriptMachine::IsInInputGroup(EntityHandle entity, const char* group)
{
    // A null group means the current input group. With no group set there is no restriction, and
    // every entity is accepted.
    const char* name = group ? group : input_group_.CStr();
    if (name == nullptr || *name == '\0')
        return true;
    const EngineString path = host_.EntityPath(entity);
    uint8_t value = 0;
    // Membership is a boolean variable of the entity, named like the group. An entity for which it
    // cannot be read is not in the group.
    if (!ShellReadVariable(path.CStr(), name, &value, VALUE_BOOLEAN, sizeof value))
        return false;
    return value != 0;
}
