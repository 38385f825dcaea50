// A call of a function that only works on its own numbers (leaf_shape.h), run on the record the call would
// spawn, without spawning it: the record gets what the function's forms read (its stack, its parameters as
// locals, its names' count), the function runs from its decoded sites, and when it has ended with at most a
// number on its stack, the value goes back to the caller and everything the spawn, the run and the release
// would have left is left: the record as a call leaves it, its serial, the caller's stack and links, and the
// pool, whose blocks the call would have taken deferred and given back at once. Anything the forms cannot
// carry out (and an F12 poll due inside the function) undoes the attempt, which no one has seen, and the
// call is made the ordinary way from its start.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/leaf_codes.h"
#include "engine/script/machine/script_machine.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsNumber(const StackEntry& entry)
{
    return entry.type == VALUE_INT || entry.type == VALUE_FLOAT;
}
} // namespace

LeafCode* LeafCodes::For(const uint8_t* data, uint32_t size,
                         const std::shared_ptr<const std::vector<uint8_t>>& table, uint32_t name_count,
                         uint64_t stretch)
{
    if (data == nullptr || size > MOST_BYTES || table == nullptr)
        return nullptr;
    LeafCode* entry = &entries_[last_];
    if (entry->data != data || entry->size != size || entry->table != table)
    {
        entry = nullptr;
        for (int k = 0; k < CAPACITY && entry == nullptr; ++k)
            if (entries_[k].data == data && entries_[k].size == size && entries_[k].table == table)
            {
                entry = &entries_[k];
                last_ = k;
            }
    }
    if (entry != nullptr)
    {
        if (entry->stretch == stretch)
            return entry;
        if (std::memcmp(entry->bytes.data(), data, size) == 0)
        {
            entry->stretch = stretch;
            return entry;
        }
    }
    else
    {
        entry = &entries_[next_];
        last_ = next_;
        next_ = (next_ + 1) % CAPACITY;
    }
    entry->data = data;
    entry->size = size;
    entry->bytes.assign(data, data + size);
    entry->table = table;
    entry->stretch = stretch;
    entry->leaf = ReadLeafShape(data, size, table->data(), table->size(), name_count, entry->shape);
    entry->decoded = nullptr;
    entry->made = 0;
    entry->refusals = 0;
    ++entry->readings;
    return entry;
}

void LeafCodes::Clear()
{
    for (LeafCode& entry : entries_)
    {
        const uint32_t readings = entry.readings;
        entry = LeafCode();
        entry.readings = readings + 1;
    }
    next_ = 0;
    last_ = 0;
}

bool ScriptMachine::FindLeafCall(const ScriptProcess& caller, uint32_t changes)
{
    LeafSite& site = leaf_site_;
    // Resolved as the runner resolves it, through the call instruction's site, which the runner's call
    // then finds filled.
    bool entity_main = false;
    site.entity = ResolveCallName(result_argument_.CStr(), caller, &site.code_value, &entity_main, &site.object);
    // What the callee's names and bytes say stands for the stretch, kept with the instruction's site; a
    // table not built yet or sites not decoded yet are not kept, since the ordinary call makes them.
    CallSite* const kept = last_call_site_;
    const auto refuse = [&]()
    {
        if (kept != nullptr)
            kept->leaf_refused_stretch = code_stretch_;
        return false;
    };
    if (site.entity == 0 || entity_main)
        return refuse();
    site.names = &NamesFor(site.entity, site.code_value, site.entity);
    if (site.names->is_main)
        return refuse();
    if (site.object.IsNull() || CodeKind(site.object) != CODE_KIND_FUNCTION)
        return refuse();
    // The spawn lends the table it built last only when the object's names are those it was built from.
    if (!CallTableFits(site.object, *site.names))
        return false;
    LeafCode* leaf = leaf_codes_->For(site.object.data, site.object.size, site.names->built_table,
                                      CodeNameCount(site.object), code_stretch_);
    if (leaf == nullptr || !leaf->leaf)
        return refuse();
    if (leaf->decoded == nullptr || leaf->made != decoded_codes_.Made())
    {
        const uint32_t made = decoded_codes_.Made();
        DecodedCode* decoded = decoded_codes_.For(site.object.data, site.object.size);
        if (decoded_codes_.Made() != made)
        {
            // It may have pushed out the sites another record keeps, the caller's among them.
            NewCodeStretch();
            return false;
        }
        if (decoded == nullptr)
            return false;
        leaf->decoded = decoded;
        leaf->made = made;
    }
    site.fill = ++leaf_fills_;
    site.name_count = CodeNameCount(site.object);
    // The site's instruction after the call, in the caller's bytes, which stand through the stretch.
    site.pops_after = caller.ip < code_.size && code_.data[caller.ip] == opcode::POP_PARAMS &&
                      instruction_length_[opcode::POP_PARAMS] == 1;
    // The host's root task, as a spawn asks for it; the world changes it only where a new stretch begins.
    site.root_task = host_.RootTaskId();
    site.sender_size = static_cast<int32_t>(caller.name.Length() + 1);
    site.longest = std::max(std::max(static_cast<int32_t>(site.names->built_table->size()), site.sender_size),
                            leaf->shape.longest_name);
    // Kept for the next call only where the host counts its name changes, as the call sites are.
    if (changes == 0)
    {
        site.leaf = leaf;
        site.caller_code = nullptr;
        return true;
    }
    site.caller_code = code_.data;
    site.caller_ip = caller.ip;
    site.caller_names = caller.names_stamp;
    site.result_texts = result_texts_;
    site.stretch = code_stretch_;
    site.name_changes = changes;
    site.names_stamp = names_stamp_;
    site.leaf = leaf;
    return true;
}

bool ScriptMachine::RunLeafCall(ScriptProcess& caller)
{
    if (call_handler_kind_ != 0 || caller.event_text != nullptr || interpreter_stopped_ || current_ < 0 ||
        &processes_[current_] != &caller)
        return false;
    LeafSite& site = leaf_site_;
    const uint32_t changes = host_.NameChanges();
    // The call the same caller made last from the same place, of the same name, in the same stretch, finds
    // the same function under the same names. A site is kept only while leaf calls are on (with the forms
    // and deferred blocks they need): turning any off forgets it.
    bool same = site.caller_code == code_.data && site.caller_ip == caller.ip &&
                site.caller_names == caller.names_stamp && caller.names_stamp != 0 &&
                site.stretch == code_stretch_ && site.name_changes == changes && site.names_stamp == names_stamp_;
    if (same && site.result_texts != result_texts_)
    {
        // Another call gave the result argument its text since (a callee that calls a leaf and is called in
        // a loop): the instruction's call site tells whether this call names the same function.
        const CallSite* kept = KeptCallSite(caller, result_argument_.CStr(), changes);
        same = kept != nullptr && kept->entity == site.entity && kept->code_value == site.code_value;
        if (same)
            site.result_texts = result_texts_;
    }
    if (!same)
    {
        site.caller_code = nullptr;
        site.leaf = nullptr;
        if (!leaf_calls_ || !decoded_forms_ || !defer_blocks_)
            return false;
        // A callee found to be no leaf's in this stretch is none while the stretch lasts: its bytes stand.
        CallSite* kept = KeptCallSite(caller, result_argument_.CStr(), changes);
        if (kept != nullptr && kept->leaf_refused_stretch == code_stretch_)
            return false;
        if (!FindLeafCall(caller, changes))
            return false;
    }
    LeafCode* leaf = site.leaf;
    if (!leaf->leaf || leaf->refusals >= LeafCodes::MOST_REFUSALS)
        return false;
    int index = -1;
    for (int i = 0; i < PROCESS_COUNT && index < 0; ++i)
        if (processes_[i].state == FREE)
            index = i;
    if (index < 0)
        return false;
    ScriptProcess& record = processes_[index];
    if (record.locals.count != 0)
        return false;
    const LeafShape& shape = leaf->shape;
    // The arguments, read once for the binding and for the pop_params that mostly follows the call: whether
    // each is a number, and whether any carries an index list.
    const int count = caller.call_argument_count;
    const StackEntry* arguments = caller.call_arguments;
    uint32_t not_numbers = 0;
    uintptr_t lists = 0;
    // One unsigned compare tells a number (an INT or a FLOAT) from every other type.
    static_assert(VALUE_FLOAT == VALUE_INT + 1, "the two number types follow each other");
    if (arguments != nullptr)
        for (int i = 0; i < count; ++i)
        {
            not_numbers |= static_cast<uint32_t>(arguments[i].type - VALUE_INT) > 1u ? 1u : 0u;
            lists |= reinterpret_cast<uintptr_t>(arguments[i].index_list);
        }
    if (shape.binds && (arguments == nullptr || count != shape.params || not_numbers != 0))
        return false;
    // Its blocks are taken after those the calling call holds deferred, which stay deferred.
    const std::vector<uint8_t>& table = *leaf->table;
    // The call's blocks: its name table, its sender and its parameters' names.
    const uint32_t blocks = 2u + static_cast<uint32_t>(shape.params);
    if (!memory_.CanDefer(site.longest, blocks))
        return false;
    // F12 is polled at the instruction that brings the counter to the interval: the function runs here only
    // when that is none of its own.
    // One poll may fall inside the function, polled here as the interpreter polls it. When the call then
    // goes the ordinary way (F12 is down, or a form refuses later), the ordinary call's poll at the same
    // instruction takes this answer instead of asking again.
    int counted = opcode_counter_ + shape.header_count;
    int polled = -1;
    if (counted >= F12_POLL_INTERVAL)
    {
        // Due at an instruction of the header, which changes nothing anyone sees before it.
        polled = PollF12() ? 1 : 0;
        if (polled == 1)
        {
            f12_answer_ = F12_ANSWER_DOWN;
            return false;
        }
        counted -= F12_POLL_INTERVAL;
    }

    // The record as the function's forms read it after the binding: cleared as a spawn clears it, with the
    // parameters bound as the binding binds numbers. It stays FREE and nobody's callee until the call is
    // carried out.
    ClearWrittenStack(record);
    record.kind = FUNCTION_CALL;
    record.caller = NO_PROCESS;
    record.callee = NO_PROCESS;
    record.name_count = site.name_count;
    record.ip = shape.body_ip;
    LocalVariableTable& locals = record.locals;
    // The record as the last call of this site left it, untouched since: no spawn, release or leaf call
    // undone has forgotten its names, and only those write a free record's fields.
    const bool kept =
        site.kept_record == index && site.kept_fill == site.fill && site.kept_forgets == locals.forgets;
    const int params = shape.params;
    LocalVariable* const records = locals.records;
    const uint8_t* const texts = table.data();
    for (int i = 0; i < params; ++i)
        SetNumberRecord(records[i], reinterpret_cast<char*>(const_cast<uint8_t*>(texts + shape.offsets[i])),
                        arguments[i]);
    // The name order, which the run leaves.
    if (!kept)
        for (int i = 0; i < params; ++i)
            locals.index[i] = shape.index[i];
    // The names the same leaf left remembered here stand while no one has forgotten them since: the
    // spawn's forgetting and remembering them again would leave the same.
    if (!kept && (site.names_record != index || site.names_leaf != leaf ||
                  site.names_readings != leaf->readings || site.names_forgets != locals.forgets))
    {
        locals.ForgetNames();
        for (const LeafShape::NameSlot& slot : shape.name_slots)
            locals.RememberName(slot.name, slot.parameter);
    }
    locals.count = static_cast<int16_t>(shape.params);

    const bool struct_member = struct_member_;
    const uint16_t opcode_ip = opcode_ip_;
    DecodedCode::Stop stop;
    int after = RunLeafBody(*this, shape.body, *leaf->decoded, record, counted, F12_POLL_INTERVAL,
                            code_stretch_, &stop);
    // Stopped for the poll due at the next instruction: polled as the interpreter polls it, which counts
    // that instruction as the first after the poll.
    if (stop.leave == 0 && !stop.ordinary && after == F12_POLL_INTERVAL - 1 && polled < 0)
    {
        polled = PollF12() ? 1 : 0;
        if (polled == 0)
            after = leaf->decoded->Run(*this, record, -1, F12_POLL_INTERVAL, code_stretch_, &stop);
    }
    bool carried =
        stop.leave == DONE && record.state == DONE && error_ == ERROR_NONE && record.stack_top <= 1;
    const int placeholder = caller.stack_top - count - 1;
    if (carried && record.stack_top == 1)
    {
        // The value goes into the caller's place holder; without one it would stay with the record, which
        // its release reports.
        const StackEntry& value = record.stack[0];
        carried = IsNumber(value) && value.index_list == nullptr && placeholder >= 0 &&
                  placeholder < caller.stack_top && caller.stack[placeholder].type == VALUE_DUMMY;
    }
    if (!carried)
    {
        // Undone: the record is as free as before, and the call is made the ordinary way.
        if (stop.ordinary || stop.leave != 0)
            ++leaf->refusals;
        locals.count = 0;
        locals.ForgetNames();
        record.stack_top = 0;
        record.state = FREE;
        struct_member_ = struct_member;
        opcode_ip_ = opcode_ip;
        if (polled >= 0)
            f12_answer_ = polled == 1 ? F12_ANSWER_DOWN : F12_ANSWER_UP;
        return false;
    }
    leaf->refusals = 0;
    ++leaf_calls_carried_;
    opcode_counter_ = after;

    // The end: the waiting caller takes the value and goes on, as the callee's end resumes it. The record
    // has been nobody's callee all along, and the caller is left nobody's caller.
    caller.state = ACTIVE;
    caller.callee = NO_PROCESS;
    if (record.stack_top == 1)
    {
        if (record.stack[0].type == VALUE_INT)
            GiveIntBack(caller.stack[placeholder], record);
        else
            ReturnValueToCaller(caller, record);
    }
    BindProcess(caller);

    // The pool as the call leaves it: its blocks taken in the order the spawn, the caller and the binding
    // take them, and given back in the order the release gives them back (the locals' names first).
    // The same site's last give-back, with nothing reaching the pool since, copied the same bytes: the
    // same leaf's names from the same table (which its entry keeps alive, unchanged) and the same caller's
    // name (which stays while the caller runs).
    if (site.owed_fill != site.fill || memory_.OwedMark() != site.owed_mark || !memory_.OweAgain())
    {
        ScriptMemory::BlockCopy copies[2 + LeafShape::MOST_PARAMETERS];
        copies[0] = {table.data(), static_cast<uint32_t>(table.size())};
        copies[1] = {caller.name.CStr(), static_cast<uint32_t>(site.sender_size)};
        for (int i = 0; i < shape.params; ++i)
            copies[2 + i] = {locals.records[i].name, static_cast<uint32_t>(shape.lengths[i] + 1)};
        memory_.TakeAndGiveBack(copies, blocks, 2);
        site.owed_mark = memory_.OwedMark();
        site.owed_fill = site.fill;
    }

    // The record as the spawn, the run and the release leave it.
    for (int i = 0; i < shape.params; ++i)
    {
        locals.records[i].value.elements = nullptr;
        locals.records[i].name = nullptr;
    }
    locals.count = 0;
    // Left remembered for the next call of this leaf: the record is free, and a spawn on it forgets them.
    site.names_record = index;
    site.names_leaf = leaf;
    site.names_readings = leaf->readings;
    site.names_forgets = locals.forgets;
    // Numbered as a spawn numbers it; ended at the ip after its end, its stack as the run and the return
    // left it, freed, and nobody's callee.
    record.serial = ++spawn_serial_;
    record.state = FREE;
    record.received_argument_count = static_cast<uint8_t>(count);
    record.mouse_x = caller.mouse_x;
    record.mouse_y = caller.mouse_y;
    record.name_count = 0;
    if (!kept)
        FillLeafRecord(record);
    site.kept_record = index;
    site.kept_fill = site.fill;
    site.kept_forgets = locals.forgets;
    // The pop_params after the call when its poll is not due: the arguments are the ones read above.
    if (site.pops_after && opcode_counter_ + 1 < F12_POLL_INTERVAL)
    {
        const bool on_top =
            count <= caller.stack_top && arguments == caller.stack + (caller.stack_top - count);
        TakeArgumentsOff(caller, on_top ? (not_numbers | lists) == 0 : ArgumentsOwnNothing(caller));
    }
    return true;
}

void ScriptMachine::FillLeafRecord(ScriptProcess& record)
{
    // What the spawn writes that the run and the release leave: the same for every call of the site.
    const LeafSite& site = leaf_site_;
    record.entity = site.entity;
    record.source = site.entity;
    record.code = site.code_value;
    TakeSpawnNames(record, *site.names);
    if (record.lent_names != site.leaf->table)
        record.lent_names = site.leaf->table;
    record.bound_code = site.object;
    record.bound_decoded = site.leaf->decoded;
    record.bound_stretch = code_stretch_;
    ClearSpawnedWaits(record);
    record.entry_ip = 0;
    record.task_group = site.root_task;
    record.name_table = nullptr;
}

bool ScriptMachine::ArgumentsOwnNothing(const ScriptProcess& caller)
{
    const int arguments = caller.call_argument_count;
    if (arguments > caller.stack_top)
        return false;
    for (int k = 1; k <= arguments; ++k)
    {
        const StackEntry& entry = caller.stack[caller.stack_top - k];
        if (!IsNumber(entry) || entry.index_list != nullptr)
            return false;
    }
    return true;
}

void ScriptMachine::TakeArgumentsOff(ScriptProcess& caller, bool own_nothing)
{
    // A call is mostly followed by its pop_params, whose form would take the numbers off next: done here
    // instead, as that form does it (the instruction counted, the entries cleared as their release would
    // leave them), when the arguments own nothing.
    if (!own_nothing)
        return;
    const int top = caller.stack_top - caller.call_argument_count;
    for (StackEntry* entry = caller.stack + top; entry < caller.stack + caller.stack_top; ++entry)
    {
        entry->type = VALUE_UNKNOWN;
        entry->value.block = nullptr;
        entry->index_count = 0;
    }
    caller.stack_top = static_cast<int16_t>(top);
    caller.call_arguments = nullptr;
    caller.call_argument_count = 0;
    ++caller.ip;
    ++opcode_counter_;
}
