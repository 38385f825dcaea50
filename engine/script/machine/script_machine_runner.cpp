// The process runner, which acts on the interpreter's result codes, and the scheduler around it.

#include "engine/script/machine/script_machine.h"

namespace
{
bool EndsPass(int result)
{
    return result == PS_LOADGAME || result == PS_RUNSCENE || result == PS_CALLSCENE ||
           result == PS_RETURNSCENE;
}
} // namespace

int ScriptMachine::ExecuteProcess(int index)
{
    // A callee goes on in its caller's stretch; a run from outside follows whatever the world did meanwhile.
    if (call_entry_)
        call_entry_ = false;
    else
        NewCodeStretch();
    if (index < 0 || index >= PROCESS_COUNT)
        return DONE;
    ScriptProcess& process = processes_[index];
    // What the runner does for the process may run handlers that end it (a new game, a load): from then on
    // the record is not the process's, and the runner leaves it alone.
    const uint64_t serial = process.serial;
    if (process.kind == USER_HANDLER && process.ip == process.entry_ip)
    {
        const bool grouped = !input_group_.IsEmpty() && !IsInInputGroup(process.entity, nullptr);
        if (!host_.IsUserEnabled() || grouped)
        {
            process.state = DONE;
            return PS_SKIPPED;
        }
    }
    for (;;)
    {
        current_ = index;
        const int code = InterpretProcess(process);
        switch (code)
        {
        case DONE:
            FreeProcess(process);
            current_ = -1;
            return DONE;
        case PS_CTXSW:
            current_ = -1;
            host_.CursorPosition(&process.mouse_x, &process.mouse_y);
            return PS_CTXSW;
        case PS_RUNSCENE:
            host_.EnterScene(result_argument_.CStr());
            FreeProcess(process);
            current_ = -1;
            return code;
        case PS_CALLSCENE:
            host_.CallScene(result_argument_.CStr());
            FreeProcess(process);
            current_ = -1;
            return code;
        case PS_RETURNSCENE:
            NewCodeStretch();
            if (!host_.ReturnScene())
                continue;
            FreeProcess(process);
            current_ = -1;
            return code;
        case PS_ADDOBJECT:
        case PS_HIDEOBJECT:
        case PS_NEWGAME:
        case PS_LOADNODE:
        case PS_SETONMOUSE:
            // The process is held while the runner acts for it, then goes on.
            current_ = -1;
            process.state = PROTECTED;
            ActFor(index, code);
            if (!StillRuns(process, serial))
                return PS_NOP;
            process.state = ACTIVE;
            continue;
        case PS_LOADGAME:
            // The slot is kept with the request: any script that runs before the next tick sets the result
            // words again.
            deferred_load_code_ = PS_LOADGAME;
            deferred_load_index_ = index;
            deferred_load_serial_ = serial;
            deferred_load_slot_ = static_cast<int>(call_handler_kind_);
            KillAllButChain(-1);
            current_ = -1;
            return PS_LOADGAME;
        case PS_CALL:
        case PS_CALLNOWAIT:
        {
            const int result = RunCall(process, index, code);
            if (result == PS_QUIT)
                return PS_QUIT;
            if (!StillRuns(process, serial))
            {
                current_ = -1;
                return PS_NOP;
            }
            if (process.state == ACTIVE)
                continue;
            current_ = -1;
            return result;
        }
        case PS_QUIT:
            return PS_QUIT;
        case PS_NOP:
            current_ = -1;
            return PS_NOP;
        default:
            // 0, 1, 3 to 6, 19 and codes above 21: the interpreter runs again.
            if (process.state == FREE)
                return DONE;
            continue;
        }
    }
}

void ScriptMachine::ActFor(int index, int code)
{
    NewCodeStretch();
    const EngineString name = result_argument_;
    switch (code)
    {
    case PS_ADDOBJECT:
        AddObject(name.CStr(), false);
        return;
    case PS_HIDEOBJECT:
        HideObject(name.CStr(), false);
        return;
    case PS_NEWGAME:
        KillAllButChain(index);
        host_.NewGame();
        return;
    case PS_LOADNODE:
        host_.LoadNode(name.CStr());
        return;
    default:
        host_.SetObjectOnMouse(name.CStr());
        return;
    }
}

ScriptMachine::CallSite& ScriptMachine::CallSiteSlot(const ScriptProcess& caller)
{
    // The instruction is told by the calling code's bytes and the ip after it; the slot is a hash of both.
    const uintptr_t key =
        reinterpret_cast<uintptr_t>(code_.data) ^ (static_cast<uintptr_t>(caller.ip) * 0x9E3779B1u);
    return call_sites_[(key ^ (key >> 7)) % CALL_SITE_COUNT];
}

ScriptMachine::CallSite* ScriptMachine::KeptCallSite(const ScriptProcess& caller, const char* name,
                                                     uint32_t changes)
{
    CallSite& site = CallSiteSlot(caller);
    // The name is the result argument's text, compared only when the argument has changed since.
    if (changes == 0 || site.name_changes != changes || site.object != code_.data || site.ip != caller.ip ||
        (site.result_text != result_texts_ && site.name != name))
        return nullptr;
    site.result_text = result_texts_;
    return &site;
}

EntityHandle ScriptMachine::ResolveCallName(const char* name, const ScriptProcess& caller,
                                            uint32_t* code_value, bool* entity_main, ScriptCode* object)
{
    CallSite& site = CallSiteSlot(caller);
    const uint32_t changes = host_.NameChanges();
    last_call_site_ = nullptr;
    if (KeptCallSite(caller, name, changes) != nullptr)
    {
        // The code variable's bytes are taken anew when the world may have emptied or replaced them since
        // (the machine without the forms takes them at every call).
        if (decoded_forms_ && site.code_stretch == code_stretch_)
        {
            *object = site.code;
        }
        else
        {
            *object = GetCodeObject(site.entity, site.code_value);
            site.code = *object;
            site.code_stretch = code_stretch_;
        }
        if (!object->IsNull())
        {
            *code_value = site.code_value;
            *entity_main = site.entity_main;
            last_call_site_ = &site;
            return site.entity;
        }
    }
    const EntityHandle entity = host_.ResolveCodeName(name, code_value);
    if (entity == 0)
        return 0;
    *entity_main = NamesFor(entity, *code_value, entity).is_main;
    *object = GetCodeObject(entity, *code_value);
    if (changes != 0)
    {
        site.object = code_.data;
        site.ip = caller.ip;
        site.name_changes = changes;
        if (site.name != name)
            site.name = name;
        site.result_text = result_texts_;
        site.entity = entity;
        site.code_value = *code_value;
        site.entity_main = *entity_main;
        site.code_stretch = 0;
        site.slot_stretch = 0;
        site.leaf_refused_stretch = 0;
        last_call_site_ = &site;
    }
    return entity;
}

bool ScriptMachine::FindCalledSlot(const ScriptCode& object, uint32_t kind, uint16_t* ip, EntityHandle* source)
{
    // Without the forms every call looks its slot up, which the tests hold the forms' way to.
    CallSite* site = decoded_forms_ ? last_call_site_ : nullptr;
    if (site != nullptr && site->slot_stretch == code_stretch_ && site->slot_data == object.data &&
        site->slot_size == object.size && site->slot_kind == kind)
    {
        *ip = site->slot_ip;
        *source = site->slot_source;
        return true;
    }
    const uint8_t* slot = IsCodeObjectSound(object) ? FindHandlerSlot(object, kind) : nullptr;
    if (slot == nullptr || SlotEntryIp(slot) == 0)
        return false;
    *ip = SlotEntryIp(slot);
    *source = SlotSource(slot);
    if (site != nullptr)
    {
        site->slot_stretch = code_stretch_;
        site->slot_data = object.data;
        site->slot_size = object.size;
        site->slot_kind = kind;
        site->slot_ip = *ip;
        site->slot_source = *source;
    }
    return true;
}

int ScriptMachine::RunCall(ScriptProcess& process, int index, int code)
{
    const uint64_t serial = process.serial;
    process.state = PROTECTED;
    // The called name stays in the result argument until the callee runs, which may set it anew.
    const char* name = result_argument_.CStr();
    const uint32_t kind = call_handler_kind_;
    uint32_t code_value = 0;
    bool entity_main = false;
    ScriptCode object;
    const EntityHandle entity = ResolveCallName(name, process, &code_value, &entity_main, &object);
    if (entity == 0)
    {
        printer_.ScriptPrint("Function/Handler %s not found in %s.", name, process.name.CStr());
        process.state = ACTIVE;
        return code;
    }
    uint16_t ip = 0;
    int32_t process_kind = FUNCTION_CALL;
    EntityHandle source = 0;
    if (kind != 0)
    {
        if (!entity_main)
        {
            printer_.ScriptPrint("Attempt to call function script (%s) as handler in %s.", name,
                                 process.name.CStr());
            process.state = ACTIVE;
            return code;
        }
        // The same call in the same stretch finds the same slot in the same bytes.
        if (!FindCalledSlot(object, kind, &ip, &source))
        {
            printer_.ScriptPrint("Handler (%s) not found in %s.", name, process.name.CStr());
            process.state = ACTIVE;
            return code;
        }
        process_kind = CALLED_HANDLER;
    }
    else if (entity_main)
    {
        printer_.ScriptPrint("Attempt to call entity script (%s) as function in %s.", name,
                             process.name.CStr());
        process.state = ACTIVE;
        return code;
    }

    current_ = index;
    // A handler's object was found sound above, and nothing ran since.
    const int16_t callee_index = SpawnCode(object, entity, code_value, ip, process_kind, source, nullptr,
                                           process_kind == CALLED_HANDLER, true);
    if (callee_index < 0)
    {
        process.state = ACTIVE;
        return code;
    }
    ScriptProcess& callee = processes_[callee_index];
    callee.mouse_x = process.mouse_x;
    callee.mouse_y = process.mouse_y;
    // The spawn left the callee without an event text.
    if (process.event_text != nullptr)
        SetProcessEventText(callee_index, process.event_text);
    // The sender is the caller's name, which stands while the callee runs: only a spawn of the caller's own
    // record names it anew, and every spawn other than a call's makes the deferred blocks real first. A
    // callee without names has no table to lend, and may begin deferring with its sender.
    const bool defers = deferring_ == callee_index ||
                        (defer_blocks_ && callee.name_table == nullptr && CanBeginDeferring());
    if (defers && callee.sender == nullptr &&
        memory_.Defer(process.name.CStr(), static_cast<int32_t>(process.name.Length() + 1)))
    {
        callee.sender = const_cast<char*>(process.name.CStr());
        callee.deferred_sender = true;
        if (deferring_ != callee_index)
            BeginDeferring(callee_index);
    }
    else
    {
        SetProcessSender(callee_index, process.name.CStr());
    }

    call_entry_ = true;
    const int result = ExecuteProcess(callee_index);
    current_ = index;
    // A callee that lives on past its call (it waits, or the interpreter was stopped) holds its blocks
    // for real.
    if (IsDeferring(callee_index))
        memory_.MakeDeferredReal();
    if (result == PS_QUIT)
        return PS_QUIT;
    // A handler the callee started may have ended this process too (ExecuteProcess then stops it); neither
    // record is touched.
    if (!StillRuns(process, serial))
        return code;
    if (callee.state == ACTIVE)
    {
        if (code == PS_CALL)
        {
            callee.state = PS_CALL;
        }
        else
        {
            callee.caller = NO_PROCESS;
            process.callee = NO_PROCESS;
            process.state = ACTIVE;
        }
    }
    else if (callee.state == PROTECTED && code == PS_CALLNOWAIT)
    {
        callee.caller = NO_PROCESS;
        process.callee = NO_PROCESS;
        process.state = ACTIVE;
    }
    return code;
}

void ScriptMachine::ReapProcesses()
{
    for (ScriptProcess& process : processes_)
    {
        if (process.interrupt_request == 1)
            process.interrupt_request = 2;
        if (process.state == DONE)
        {
            printer_.ScriptPrintLevel(5, "Process done: %s, %s", process.name.CStr(),
                                      process.sender ? process.sender : "");
            FreeProcess(process);
        }
        else if (process.state == PS_CALL)
        {
            process.state = ACTIVE;
        }
    }
}

int ScriptMachine::SchedulerPass()
{
    ReapProcesses();
    int last = PS_NOP;
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        if (processes_[i].state != ACTIVE)
            continue;
        last = ExecuteProcess(i);
        if (last == PS_QUIT)
            return 1;
        if (EndsPass(last))
            break;
    }
    ReapProcesses();
    return last == PS_LOADGAME ? 1 : 0;
}

int ScriptMachine::InterpreterPass()
{
    if (interpreter_stopped_ != last_reported_stopped_)
    {
        printer_.ScriptPrint(interpreter_stopped_ ? "Interpreter stopped." : "Interpreter running.");
        last_reported_stopped_ = interpreter_stopped_;
    }
    return SchedulerPass();
}

int ScriptMachine::ExecutePlannedProcesses()
{
    const uint32_t depth = ++plan_depth_;
    for (ScriptProcess& process : processes_)
        if (process.state == PS_PLAN && process.plan_stamp == 0)
            process.plan_stamp = depth;
    int last = PS_NOP;
    for (int i = 0; i < PROCESS_COUNT; ++i)
    {
        ScriptProcess& process = processes_[i];
        if (process.state != PS_PLAN || process.plan_stamp != depth)
            continue;
        process.state = ACTIVE;
        last = ExecuteProcess(i);
        if (last == PS_QUIT)
            return PS_QUIT;
        if (last == PS_LOADGAME || last == PS_RUNSCENE || last == PS_CALLSCENE || last == PS_NEWGAME ||
            last == PS_RETURNSCENE)
            break;
    }
    for (ScriptProcess& process : processes_)
    {
        if (process.state == PS_CALL)
            process.state = ACTIVE;
        else if (process.state == DONE)
        {
            printer_.ScriptPrintLevel(5, "Process done: %s, %s", process.name.CStr(),
                                      process.sender ? process.sender : "");
            FreeProcess(process);
        }
        if (process.plan_stamp == depth)
            process.plan_stamp = 0;
    }
    --plan_depth_;
    return last;
}

bool ScriptMachine::RunDeferredLoad()
{
    if (deferred_load_code_ != PS_LOADGAME)
        return false;
    const int index = deferred_load_index_;
    // The process goes on as the instruction left it, with nothing on its stack from the load: a load that
    // is refused says why in the engine log, and one that is made gives the world the saved values.
    host_.LoadGame(deferred_load_slot_);
    const bool resumed =
        index >= 0 && index < PROCESS_COUNT && StillRuns(processes_[index], deferred_load_serial_);
    deferred_load_code_ = PS_NOP;
    deferred_load_index_ = -1;
    deferred_load_serial_ = 0;
    deferred_load_slot_ = 0;
    // A process ended meanwhile (a new game started by input before this tick) is not resumed in a record
    // another may have taken.
    return resumed && ExecuteProcess(index) == PS_QUIT;
}

bool ScriptMachine::RegisterObject(EntityHandle entity, uint32_t code, EntityHandle import_source)
{
    current_ = -1;
    const int16_t index = SpawnProcess(entity, code, 0, HANDLER_REGISTRATION, import_source, nullptr);
    if (index < 0)
        return false;
    ScriptProcess& process = processes_[index];
    current_ = index;
    int result = ScanObjectCode(process);
    while (result == PS_IMPORT)
    {
        const EngineString name = result_argument_;
        uint32_t imported_code = 0;
        const EntityHandle imported = host_.ResolveCodeName(name.CStr(), &imported_code);
        const EngineString path = host_.EntityPath(entity);
        if (imported == 0)
            printer_.ScriptPrint("Cannot import %s in %s.", name.CStr(), path.CStr());
        else if (imported == entity || imported == import_source)
            printer_.ScriptPrint("Cannot import itself %s.", path.CStr());
        else if (IsRegistrationInProgress(imported))
            printer_.ScriptPrint("Cannot import in %s. Nested import.", path.CStr());
        else
        {
            process.state = PROTECTED;
            const int saved = current_;
            RegisterObject(entity, code, imported);
            current_ = saved;
            process.state = ACTIVE;
        }
        result = ScanObjectCode(process);
    }
    current_ = -1;
    const bool registered = process.state != ERROR;
    FreeProcess(process);
    return registered;
}
