// Resolving script names to local or entity variables, reading and writing them, and binding a function's
// parameters.

#include "engine/script/machine/script_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


namespace
{
// The types a plain store accepts. VALUE_BOOLEAN and VALUE_RESOURCEID are not among them:
// AssignTop leaves the stack as it is for such a value, while SetVariable admits VALUE_RESOURCEID
// by a test of its own when the name is no local.
bool IsStoredValueType(int32_t type)
{
    return type == VALUE_INT || type == VALUE_FLOAT || type == VALUE_STRING || type == VALUE_TABLE_STRING ||
           type == VALUE_VAR_STRING;
}
} // namespace

// Reads through the host. *type is input as well as output: the caller sets the type it wants, and
// VALUE_ANY is also passed on as a flag. The callers take 1 as found, -1 as an unknown name, -2 as
// a wrong type, -3 as a bad index and -4 as a struct whose member has to be read next.
int ScriptMachine::ShellGetVariable(const char* path, int32_t* type, void** value, uint16_t index_count,
                                    const uint16_t* indexes, EntityHandle* entity, uint32_t* code,
                                    bool silent)
{
    (void)silent;
    return host_.ReadVariable(path, value, type, index_count, indexes, entity, code, *type == VALUE_ANY);
}

// Writes through the host with the same result codes as the read. entity and code start at 0 for a
// fresh name and are handed on unchanged to the next call when WriteStructMember goes down to a
// member.
int ScriptMachine::ShellSetVariable(const char* path, const void* value, int32_t type, uint16_t index_count,
                                    const uint16_t* indexes, EntityHandle* entity, uint32_t* code)
{
    return host_.WriteVariable(path, value, type, index_count, indexes, entity, code);
}

// Starts the read from the entity found by its path, where ResolveValue starts from handle 0. A
// path that finds no entity gives -1, the same result as an unknown variable, so the caller can't
// tell the two apart.
int ScriptMachine::ShellGetVariableOf(const char* entity_path, const char* name, int32_t* type, void** value,
                                      uint16_t index_count, const uint16_t* indexes, bool silent)
{
    EntityHandle entity = host_.FindEntity(entity_path);
    if (entity == 0)
        return -1;
    uint32_t code = 0;
    return ShellGetVariable(name, type, value, index_count, indexes, &entity, &code, silent);
}

// The write twin of ShellGetVariableOf, with the same -1 for a missing entity. A struct's -4 goes
// back to the caller as it is, because no member is followed here.
int ScriptMachine::ShellSetVariableOf(const char* entity_path, const char* name, const void* value,
                                      int32_t type, uint16_t index_count, const uint16_t* indexes)
{
    EntityHandle entity = host_.FindEntity(entity_path);
    if (entity == 0)
        return -1;
    uint32_t code = 0;
    return ShellSetVariable(name, value, type, index_count, indexes, &entity, &code);
}

// Copies a value into a buffer of the caller. The switch goes by the type the read left in `type`,
// which starts as the requested one, so the size is checked against what was found. On false, out
// is untouched, and nothing is printed nor error_ set here. A struct (-4) counts as a failure too.
bool ScriptMachine::ShellReadVariable(const char* entity_path, const char* name, void* out, int32_t requested,
                                      size_t out_size)
{
    int32_t type = requested;
    void* value = nullptr;
    if (ShellGetVariableOf(entity_path, name, &type, &value, 0, nullptr, true) != 1 || value == nullptr)
        return false;
    switch (type)
    {
    case VALUE_INT:
    case VALUE_FLOAT:
        if (out_size < 4)
            return false;
        std::memcpy(out, value, 4);
        return true;
    case VALUE_BOOLEAN:
        if (out_size < 1)
            return false;
        std::memcpy(out, value, 1);
        return true;
    case VALUE_STRING:
    {
        if (out_size < 1)
            return false;
        // Cut to the caller's buffer; the read stops there too.
        const char* text = static_cast<const char*>(value);
        // One byte is kept for the terminator, and the earlier size test keeps out_size - 1 from
        // wrapping at 0. With out_size 8 and the text "playground", length is 7: out receives
        // "playgro" and the terminator goes to out[7].
        const size_t length = strnlen(text, out_size - 1);
        std::memcpy(out, text, length);
        static_cast<char*>(out)[length] = '\0';
        return true;
    }
    default:
        return false;
    }
}

// Finishes a read begun by ShellGetVariable, whose result comes in as `result`. While it is -4,
// the next member name is taken off the stack and read with the same entity and code, so each read
// goes on from what the last one left there. Returns the value, or null after reporting the
// failure unless silent.
void* ScriptMachine::FollowStructMembers(int result, int32_t name_index, const char* name, int32_t* type,
                                         void** value, EntityHandle* entity, uint32_t* code, bool silent)
{
    const int32_t requested = *type;
    // The guard bounds the loop even if the host keeps answering -4: each round takes a name off
    // the stack, which holds at most STACK_SIZE entries.
    for (int guard = 0; result == -4 && guard < STACK_SIZE; ++guard)
    {
        const char* member = nullptr;
        if (name_index >= 0)
        {
            // With a name index the member has to be a VALUE_VAR entry marked as a member name.
            // Any other entry belongs to another part of the expression, so it is looked at first
            // and popped only when it fits.
            if (stack_.Top() > 0 && stack_.top_raw_type(1) == VALUE_VAR)
            {
                const int32_t member_index = stack_.At(1).value.i;
                if (stack_.IsMemberName(member_index))
                {
                    stack_.pop_var(nullptr, nullptr);
                    member = stack_.name_text(member_index);
                }
            }
        }
        else
        {
            member = stack_.pop_struct_ident(nullptr, nullptr);
        }
        if (member == nullptr)
        {
            // A struct without a member name has no value of its own. Turning -4 into -2 ends in
            // the "Unexpected type" message below.
            result = -2;
            break;
        }
        // Tells the users of struct_member_ that the last access went through a member. The wanted
        // type is then put back, since the read that answered -4 may have changed *type.
        struct_member_ = true;
        *type = requested;
        result = ShellGetVariable(member, type, value, 0, nullptr, entity, code, silent);
    }
    if (result == 1 && *type == VALUE_ERROR)
    {
        // The variable exists, but its kind of value (script code, a pack membership ...) is none a script
        // can hold.
        if (!silent)
        {
            printer_.ScriptPrint("Unsupported variable type (%s, %s).", name, ValueTypeName(*type));
            error_ = ERROR_VARIABLE;
        }
        return nullptr;
    }
    if (result == 1)
    {
        if (*type == VALUE_BOOLEAN && *value != nullptr)
        {
            const int32_t widened = *static_cast<uint8_t*>(*value);
            std::memcpy(*value, &widened, sizeof(widened));
            *type = VALUE_INT;
        }
        return *value;
    }
    // -1 and -3 have messages of their own; -2, and a -4 left when the guard runs out, share the
    // last one. A silent caller gets just the null, and error_ stays as it was.
    if (!silent)
    {
        if (result == -1)
            printer_.ScriptPrint("Variable %s used before definition\n", name);
        else if (result == -3)
            printer_.ScriptPrint("Invalid array index of %s.", name);
        else
            printer_.ScriptPrint("Unexpected type (%s) of variable %s.", ValueTypeName(*type), name);
        error_ = ERROR_VARIABLE;
    }
    return nullptr;
}

// Finds a value by one of four routes: a local's record number, a given `name` that is looked up
// as an entity variable only, a name index, or the identifier on top of the stack. Locals come
// before entity variables, so a local hides an entity variable of the same name. Null means no
// value; what was wrong has then been reported by the read unless silent.
void* ScriptMachine::ResolveValue(int32_t name_index, int32_t* type, uint16_t index_count, uint16_t* indexes,
                                  bool silent, uint16_t record, const char* name)
{
    // Cleared for each access, so that a member access made earlier doesn't show in this one.
    struct_member_ = false;
    uint16_t* taken_list = nullptr;
    bool entity_only = false;
    if (record == LOCAL_NONE)
    {
        if (name != nullptr)
        {
            // The caller has already looked among the locals, as StackToVarIdent does, so the
            // search below is skipped.
            entity_only = true;
        }
        else if (name_index >= 0)
        {
            name = stack_.name_text(name_index);
        }
        else
        {
            // The index list popped with the identifier replaces the caller's indexes. It is
            // remembered in taken_list because this method has to free it; a list passed in by the
            // caller stays the caller's to free.
            name = stack_.pop_ident(&index_count, &taken_list, false);
            indexes = taken_list;
        }
        if (name == nullptr)
        {
            stack_.FreeIndexes(taken_list);
            return nullptr;
        }
        if (!entity_only)
        {
            // A name index can use the slot remembered for it by RememberName, whereas a name from
            // the stack has to be searched by its text.
            const int found = name_index >= 0 ? FindNamedLocal(name_index, name) : FindLocal(name);
            record = found >= 0 ? static_cast<uint16_t>(found) : LOCAL_NONE;
        }
    }
    void* result = nullptr;
    if (record != LOCAL_NONE && locals_ != nullptr && record < locals_->count)
    {
        result = ReadLocal(locals_->records[record], type, index_count, indexes, silent);
    }
    else
    {
        EntityHandle entity = 0;
        uint32_t code = 0;
        void* value = nullptr;
        const int read = ShellGetVariable(name, type, &value, index_count, indexes, &entity, &code, silent);
        result = FollowStructMembers(read, name_index, name, type, &value, &entity, &code, silent);
    }
    // Freed only after the read, which still uses the list through `indexes`. For the other routes
    // taken_list is null.
    stack_.FreeIndexes(taken_list);
    return result;
}

// Goes on with a store that the host answered with -4, writing to one member after another until
// the result is something else. Returns that result, or -2 when no member name is at hand, which
// SetVariable reports as an invalid type.
int ScriptMachine::WriteStructMember(int32_t name_index, const void* value, int32_t type,
                                     EntityHandle* entity, uint32_t* code)
{
    int result = -4;
    for (int guard = 0; result == -4 && guard < STACK_SIZE; ++guard)
    {
        const char* member = nullptr;
        if (name_index >= 0)
        {
            // The member entry is popped only when it is marked as a member name. Otherwise it
            // stays on the stack, and member stays null.
            if (stack_.Top() > 0 && stack_.top_raw_type(1) == VALUE_VAR &&
                stack_.IsMemberName(stack_.At(1).value.i))
                member = stack_.name_text(stack_.pop_var(nullptr, nullptr));
        }
        else if (stack_.Top() > 1)
        {
            // The identifier on top is the struct's own name; its member part lies below it.
            member = stack_.top_ident(2, nullptr, nullptr, true);
        }
        if (member == nullptr)
            return -2;
        struct_member_ = true;
        result = ShellSetVariable(member, value, type, 0, nullptr, entity, code);
    }
    return result;
}

// Stores a value under a name index or, with name_index below 0, under the identifier on top of
// the stack, which is dropped at the end. A local of that name is written first; otherwise the
// host is asked for an entity variable, and if it knows none, a new local is made. Failures go to
// error_, as nothing is returned.
void ScriptMachine::SetVariable(int32_t name_index, const void* value, int32_t type, uint16_t index_count,
                                uint16_t* indexes)
{
    struct_member_ = false;
    const char* name = nullptr;
    const bool from_stack = name_index < 0;
    uint16_t* stack_list = nullptr;
    if (from_stack)
    {
        name = stack_.top_ident(1, &index_count, &stack_list, false);
        indexes = stack_list;
    }
    else
    {
        name = stack_.name_text(name_index);
    }
    // The entry is dropped even without a usable name, so that the stack has the same depth after
    // a failed store as after a good one.
    if (name == nullptr)
    {
        if (from_stack)
            stack_.drop();
        return;
    }
    const int found = from_stack ? FindLocal(name) : FindNamedLocal(name_index, name);
    // The early return skips the drop at the end, which is why a name from the stack can't take
    // this way. Any other type goes through StoreLocal, which does the conversions.
    if (found >= 0 && type == VALUE_INT && value != nullptr && index_count == 0 && !from_stack)
    {
        // An INT into a local that holds one INT, as the store below does it: counters and sums at every
        // turn of a loop.
        LocalVariable& local = locals_->records[found];
        if (!local.is_array && local.type == VALUE_INT)
        {
            std::memcpy(&local.value, value, 4);
            return;
        }
    }
    if (found >= 0)
    {
        const int stored = StoreLocal(static_cast<uint16_t>(found), name, value, type, index_count, indexes);
        if (stored == -3)
        {
            printer_.ScriptPrint("Invalid array index for %s.", name);
            error_ = ERROR_VARIABLE;
        }
        else if (stored == -2)
        {
            printer_.ScriptPrint("Invalid type (%s) setting variable %s.", ValueTypeName(type), name);
            error_ = ERROR_VARIABLE;
        }
    }
    else if (type == VALUE_IDENT || type == VALUE_ERROR ||
             (!IsStoredValueType(type) && type != VALUE_RESOURCEID))
    {
        // Refused before the host is asked, so neither an entity variable nor a new local ever
        // receives such a type. For a local that exists, StoreLocal decides instead.
        printer_.ScriptPrint("Invalid type (%s) setting variable %s.", ValueTypeName(type), name);
        error_ = ERROR_VARIABLE;
    }
    else
    {
        EntityHandle entity = 0;
        uint32_t code = 0;
        // A name the host found to be no entity variable stays one while its names stand.
        const uint32_t changes = index_count == 0 ? host_.NameChanges() : 0;
        const bool unbound = unbound_names_.Holds(name, changes);
        // A name held as unbound goes straight to the -1 branch without a host call. The first
        // store to a local "i" asks the host, gets -1 and keeps the name; a later call that makes
        // its own "i" under the same change count spares the question.
        int written = unbound ? -1 : ShellSetVariable(name, value, type, index_count, indexes, &entity, &code);
        if (written == -1 && !unbound)
            unbound_names_.Keep(name, changes);
        else if (written == -4)
            written = WriteStructMember(name_index, value, type, &entity, &code);
        if (written == -1)
        {
            // The identifier's text may live in the stack entry: keep a copy while the local is made. A
            // name table's text stands, and the local's name may then share the block of the call's table
            // (see LocalNameCopy).
            char copy[EvaluationStack::IDENT_BUFFER_SIZE];
            const size_t length = std::min(std::strlen(name), sizeof(copy) - 1);
            const char* local_name = name;
            if (from_stack || name[length] != '\0')
            {
                std::memcpy(copy, name, length);
                copy[length] = '\0';
                local_name = copy;
            }
            // The count before the store is the number a new record gets. With 3 locals, made is
            // 3, and a count of 4 afterwards proves that record 3 was added; if the store failed
            // and the count stayed at 3, no slot is remembered.
            const int16_t made = locals_ != nullptr ? locals_->count : 0;
            const int stored = StoreLocal(LOCAL_NONE, local_name, value, type, index_count, indexes);
            // The new record is the name index's from here on: the loads that follow find it by slot.
            if (!from_stack && name_index < LOCAL_NAME_SLOTS && locals_ != nullptr && locals_->count == made + 1)
                locals_->RememberName(name_index, static_cast<uint16_t>(made));
            if (stored == -2)
            {
                printer_.ScriptPrint("Invalid type (%s) setting variable %s.", ValueTypeName(type), local_name);
                error_ = ERROR_VARIABLE;
            }
            else if (stored == -3)
            {
                printer_.ScriptPrint("Invalid array index for %s.", local_name);
                error_ = ERROR_VARIABLE;
            }
        }
        else if (written == -2)
        {
            printer_.ScriptPrint("Invalid type (%s) setting variable %s.", ValueTypeName(type), name);
            error_ = ERROR_VARIABLE;
        }
        else if (written == -3)
        {
            printer_.ScriptPrint("Invalid array index for %s.", name);
            error_ = ERROR_VARIABLE;
        }
    }
    // The identifier stays on the stack until here because `name` may point into its entry, and
    // WriteStructMember finds the member relative to it.
    if (from_stack)
        stack_.drop();
}

// Assigns the value on top of the stack to the identifier below it. The value has to be popped
// first, so that the identifier is on top when SetVariable(-1, ...) looks for it. With an error
// pending, or a type that can't be stored, nothing is popped.
void ScriptMachine::AssignTop()
{
    const int32_t type = stack_.top_raw_type(1);
    if (error_ != ERROR_NONE || !IsStoredValueType(type))
        return;
    int32_t popped_type = VALUE_UNKNOWN;
    void* value = stack_.pop_value(&popped_type);
    // The two other text types are passed on as they were on the stack, since popped_type may not
    // tell them from a plain string.
    SetVariable(-1, value, type == VALUE_VAR_STRING || type == VALUE_TABLE_STRING ? type : popped_type, 0,
                nullptr);
    // The text popped from a VALUE_STRING entry is released here, after the store has used it. The
    // other text types are not freed here.
    if (type == VALUE_STRING)
        memory_.Free(value);
}

// Replaces the identifier on top of the stack by the value of its variable. If there is no value,
// nothing is pushed and the identifier is gone all the same.
void ScriptMachine::PushVariableValue()
{
    int32_t type = VALUE_ANY;
    void* value = ResolveValue(-1, &type, 0, nullptr, false, LOCAL_NONE, nullptr);
    if (value == nullptr)
        return;
    switch (type)
    {
    case VALUE_INT:
    case VALUE_BOOLEAN:
    case VALUE_FLOAT:
    case VALUE_RESOURCEID:
    case VALUE_STRING:
    case VALUE_TABLE_STRING:
        stack_.push(value, type);
        return;
    default:
        printer_.ScriptPrint("Unsupported variable type (%s) in get function.", ValueTypeName(type));
        error_ = ERROR_VARIABLE;
        return;
    }
}

// Pops the identifier and tells whether it has a value, without messages. An existing local
// decides alone: if its read fails, for instance on a bad index, the answer is false and no entity
// variable is tried.
bool ScriptMachine::IdentifierExists()
{
    uint16_t index_count = 0;
    uint16_t* indexes = nullptr;
    const char* name = stack_.pop_ident(&index_count, &indexes, false);
    bool exists = false;
    if (name != nullptr)
    {
        const int record = FindLocal(name);
        if (record >= 0)
        {
            int32_t type = VALUE_ANY;
            exists = ReadLocal(locals_->records[record], &type, index_count, indexes, true) != nullptr;
        }
        else
        {
            int32_t type = VALUE_ANY;
            void* value = nullptr;
            EntityHandle entity = 0;
            uint32_t code = 0;
            const int read =
                ShellGetVariable(name, &type, &value, index_count, indexes, &entity, &code, true);
            // A struct by itself doesn't count. Its members are followed by the names on the
            // stack, which takes them off, and the last one must yield a value.
            exists = read == 1 || (read == -4 && FollowStructMembers(read, -1, name, &type, &value, &entity,
                                                                     &code, true) != nullptr);
        }
    }
    stack_.FreeIndexes(indexes);
    return exists;
}

// Makes or overwrites the local for parameter i. False comes back only for a type no parameter can
// have, and stops BindCallParameters; other failures return true, so the parameters after it are
// still bound.
bool ScriptMachine::BindParameter(int i, const char* local_name, int32_t name_length, int32_t name_index,
                                  const StackEntry& value)
{
    const bool number =
        value.type == VALUE_INT || value.type == VALUE_FLOAT || value.type == VALUE_RESOURCEID;
    const bool text =
        value.type == VALUE_STRING || value.type == VALUE_TABLE_STRING || value.type == VALUE_VAR_STRING;
    if (!number && !text)
    {
        printer_.ScriptPrint("Function parameter %d invalid type (%s)\n", i, ValueTypeName(value.type));
        error_ = ERROR_STACK_INVALIDTYPE;
        return false;
    }
    // A text entry without a text is bound as an empty string, so that the store and CopyText get
    // a valid pointer.
    const char* value_text = text && value.value.text ? value.value.text : "";
    // The name's place in the sorted index is searched once, for the look-up and for the insertion.
    bool exists = false;
    // slot is a place in the sorted index, not a record number. If the name exists, index[slot]
    // gives its record; if not, slot is where InsertLocal has to put it to keep the index sorted.
    const int slot = FindLocalSlot(local_name, &exists);
    uint16_t record = LOCAL_NONE;
    if (exists)
    {
        // An existing local (a name given twice) takes the value with the store's conversions.
        record = static_cast<uint16_t>(locals_->index[slot]);
        const int stored = number ? StoreLocal(record, local_name, &value.value, value.type, 0, nullptr)
                                  : StoreLocal(record, local_name, value_text, VALUE_STRING, 0, nullptr);
        if (stored != 1)
            return true;
    }
    else
    {
        record = InsertLocal(local_name, number ? value.type : VALUE_STRING, 1, 1, slot, name_length);
        if (record == LOCAL_NONE)
        {
            printer_.ScriptPrint("Too many local variables\n");
            error_ = ERROR_VARIABLE;
            return true;
        }
        LocalVariable& local = locals_->records[record];
        if (number)
            std::memcpy(&local.value, &value.value, 4);
        else
            local.value.text = stack_.CopyText(value_text);
    }
    // Ties the name index to the record so that later loads find it without a search. Indexes from
    // LOCAL_NAME_SLOTS upwards have no slot and are searched by name.
    if (name_index >= 0 && name_index < LOCAL_NAME_SLOTS)
        locals_->RememberName(name_index, record);
    return true;
}

// Binds the parameters of a function call straight from their name indexes, without the stack. It
// serves numbers only, with exactly as many arguments as names. Each return of false comes before
// the first local is made, so the general binding can still do the whole job.
bool ScriptMachine::BindNamedParameters(ScriptProcess& process, const int32_t* names, int count)
{
    // The names would have been pushed and popped again: the stack needs their room.
    const ScriptProcess* caller = process.kind == FUNCTION_CALL ? GetProcess(process.caller) : nullptr;
    // Room is checked for all names at once, as nothing below may run out halfway. For 3 names, a
    // stack_top above STACK_SIZE - 3 or fewer than 3 free local records gives false.
    if (caller == nullptr || caller->call_arguments == nullptr || caller->call_argument_count != count ||
        count > MAX_NAMED_PARAMETERS || process.stack_top > STACK_SIZE - count ||
        locals_->count > locals_->capacity - count)
        return false;
    const char* texts[MAX_NAMED_PARAMETERS];
    int32_t lengths[MAX_NAMED_PARAMETERS];
    BoundNames& bound = bound_names_;
    // The lengths and the order found for the last list of names are used again when the lent
    // table, the count and each name index are the same. Without a lent table nothing is taken as
    // known.
    bool known = process.lent_names != nullptr && process.lent_names == bound.table && bound.count == count;
    for (int i = 0; known && i < count; ++i)
        known = bound.names[i] == names[i];
    if (known && BindLentNumbers(process, names, count, caller->call_arguments))
        return true;
    for (int i = 0; i < count; ++i)
    {
        const int32_t type = caller->call_arguments[i].type;
        texts[i] = stack_.name_text(names[i]);
        if (texts[i] == nullptr || (type != VALUE_INT && type != VALUE_FLOAT && type != VALUE_RESOURCEID))
            return false;
        if (known)
        {
            lengths[i] = bound.lengths[i];
            continue;
        }
        const size_t length = std::strlen(texts[i]);
        if (length >= EvaluationStack::IDENT_BUFFER_SIZE)
            return false;
        lengths[i] = static_cast<int32_t>(length);
    }
    if (!known)
    {
        for (int i = 1; i < count; ++i)
            for (int j = 0; j < i; ++j)
            {
                // order[j][i], filled for j below i, is -1 when name j sorts before name i, 1 when
                // it sorts after and 0 when they are equal.
                const int order = std::strcmp(texts[j], texts[i]);
                bound.order[j][i] = static_cast<int8_t>(order < 0 ? -1 : (order > 0 ? 1 : 0));
            }
        bound.table = process.lent_names;
        bound.count = process.lent_names != nullptr ? count : 0;
        std::memcpy(bound.names, names, sizeof(names[0]) * count);
        std::memcpy(bound.lengths, lengths, sizeof(lengths[0]) * count);
        // The index the insertions leave, one after the other, when no name is given twice and each name
        // index is remembered.
        bound.distinct = true;
        // The longest name counts its terminator, because BindLentNumbers passes it to CanDefer as
        // a block size.
        bound.longest = 0;
        for (int i = 0; i < count; ++i)
        {
            bound.distinct = bound.distinct && names[i] >= 0 && names[i] < LOCAL_NAME_SLOTS;
            bound.longest = std::max(bound.longest, lengths[i] + 1);
            int slot = 0;
            // slot counts the earlier names that sort before name i, and the entries from there on
            // move up by one. For "speed", "angle", "range" the index goes from {0} to {1, 0} to
            // {1, 2, 0}, which reads as angle, range, speed.
            for (int j = 0; j < i; ++j)
            {
                bound.distinct = bound.distinct && bound.order[j][i] != 0;
                slot += bound.order[j][i] < 0 ? 1 : 0;
            }
            for (int k = i; k > slot; --k)
                bound.index[k] = bound.index[k - 1];
            bound.index[slot] = static_cast<int16_t>(i);
        }
    }
    // Numbers only, which every binding takes.
    int first = 0;
    // The quick way numbers its records from 0, so it needs an empty table. It returns how many
    // parameters it has bound, and the general binding takes over from there.
    if (locals_->count == 0)
        first = BindFreshNumbers(texts, lengths, names, bound.order, caller->call_arguments, count);
    for (int i = first; i < count; ++i)
        BindParameter(i, texts[i], lengths[i], names[i], caller->call_arguments[i]);
    return true;
}

// The pointer member is cleared first because the number fills just 4 bytes; where pointers are
// wider, the rest would keep what an earlier local left. The name is taken as given, so the caller
// has to provide a text that outlives the record or has its own copy.
void ScriptMachine::SetNumberRecord(LocalVariable& local, char* name, const StackEntry& value)
{
    local.name = name;
    local.type = value.type;
    local.value.elements = nullptr;
    std::memcpy(&local.value, &value.value, 4);
    local.first = 1;
    local.second = 1;
    local.is_array = false;
}

// Works from bound_names_, so it may be called only once that has been matched with these names.
// On false, no block is deferred and no local changed.
bool ScriptMachine::BindLentNumbers(ScriptProcess& process, const int32_t* names, int count,
                                    const StackEntry* values)
{
    // The first binding of a call whose names are all deferred with its lent table: what BindFreshNumbers
    // does with the names' blocks deferred, in one go, when every block can be (else nothing is done).
    // The record's names are texts of its lent table while that table's block is deferred.
    const BoundNames& bound = bound_names_;
    LocalVariableTable& locals = process.locals;
    // One refused condition gives up the whole shortcut. The table must be empty because record i
    // is written for parameter i and the prepared index holds just these records; `distinct` rules
    // out double names and name indexes without a slot.
    if (!bound.distinct || locals.count != 0 || deferring_ != &process - processes_ || locals_ != &locals ||
        process.deferred_locals != 0 || lent_size_ == 0 || process.name_table != lent_table_ ||
        !memory_.CanDefer(bound.longest, static_cast<uint32_t>(count)))
        return false;
    const char* texts[MAX_NAMED_PARAMETERS];
    // A pass of checks alone. Were a bad type found while writing, some blocks would be deferred
    // already and the caller couldn't start afresh.
    for (int i = 0; i < count; ++i)
    {
        const int32_t type = values[i].type;
        texts[i] = stack_.name_text(names[i]);
        if (texts[i] == nullptr || (type != VALUE_INT && type != VALUE_FLOAT && type != VALUE_RESOURCEID))
            return false;
    }
    for (int i = 0; i < count; ++i)
    {
        memory_.Defer(texts[i], bound.lengths[i] + 1);
        SetNumberRecord(locals.records[i], const_cast<char*>(texts[i]), values[i]);
        locals.RememberName(names[i], static_cast<uint16_t>(i));
    }
    // The sorted index was worked out when the names were first seen, so it is copied instead of
    // being built by insertions.
    for (int i = 0; i < count; ++i)
        locals.index[i] = bound.index[i];
    locals.count = static_cast<int16_t>(count);
    process.deferred_locals = static_cast<uint8_t>(count);
    return true;
}

// Binds numbers into an empty table and returns how many it did. 0 for a double name leaves
// everything to BindParameter; a smaller number than count means that a name's copy failed, with
// the records before it complete.
int ScriptMachine::BindFreshNumbers(const char* const* texts, const int32_t* lengths, const int32_t* names,
                                    const int8_t (*order)[MAX_NAMED_PARAMETERS], const StackEntry* values,
                                    int count)
{
    // Which names sort before which, as each insertion's search finds it; a name given twice is stored
    // into its first local, which the general binding does.
    bool before[MAX_NAMED_PARAMETERS][MAX_NAMED_PARAMETERS];
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
        {
            if (order[j][i] == 0)
                return 0;
            before[j][i] = order[j][i] < 0;
            before[i][j] = order[j][i] > 0;
        }
    int16_t* index = locals_->index;
    for (int i = 0; i < count; ++i)
    {
        char* copy = LocalNameCopy(texts[i], lengths[i]);
        if (copy == nullptr)
            return i;
        int slot = 0;
        for (int j = 0; j < i; ++j)
            slot += before[j][i] ? 1 : 0;
        for (int k = i; k > slot; --k)
            index[k] = index[k - 1];
        index[slot] = static_cast<int16_t>(i);
        SetNumberRecord(locals_->records[i], copy, values[i]);
        // The count grows with each finished record, so a return at the next name leaves a table
        // whose count, index and records agree.
        locals_->count = static_cast<int16_t>(i + 1);
        if (names[i] >= 0 && names[i] < LOCAL_NAME_SLOTS)
            locals_->RememberName(names[i], static_cast<uint16_t>(i));
    }
    return count;
}

// The general binding. The names are popped off the new process's stack, the first parameter's
// name first, and paired with the caller's arguments or, for a code task, with the values of its
// parameter record. Arguments beyond `declared` get made-up names.
void ScriptMachine::BindCallParameters(ScriptProcess& process, int32_t declared)
{
    const StackEntry* values = nullptr;
    int count = 0;
    StackEntry task_values[STACK_SIZE];
    if (process.kind == FUNCTION_CALL)
    {
        ScriptProcess* caller = GetProcess(process.caller);
        if (caller != nullptr && caller->call_arguments != nullptr)
        {
            values = caller->call_arguments;
            count = caller->call_argument_count;
        }
    }
    else if (process.kind == TASK_CODE && process.parameter_record != nullptr)
    {
        count = ParameterCount(process.parameter_record);
        // task_values has STACK_SIZE places, so the count is cut to that, and a negative one
        // becomes 0.
        count = count < 0 ? 0 : (count > STACK_SIZE ? STACK_SIZE : count);
        for (int i = 0; i < count; ++i)
            task_values[i] = ParameterAt(process.parameter_record, i);
        values = task_values;
    }
    for (int i = 0; i < count; ++i)
    {
        char name[EvaluationStack::IDENT_BUFFER_SIZE];
        const char* local_name = name;
        // The name's length where it is known already; -1 has it measured.
        int32_t name_length = -1;
        // A parameter named by a name index: the local made for it is that index's from the start.
        int32_t name_index = -1;
        if (i < declared)
        {
            const char* popped = nullptr;
            if (process.stack_top > 0 && stack_.At(1).type == VALUE_VAR)
            {
                name_index = stack_.At(1).value.i;
                // The name index's text, as pop_ident gives it, without its general path. The stack is this
                // process's, and a name reference owns at most its index list, which the release frees.
                popped = stack_.name_text(name_index);
                if (popped != nullptr)
                {
                    --process.stack_top;
                    stack_.release_popped();
                }
            }
            if (popped == nullptr)
                popped = stack_.pop_ident(nullptr, nullptr, false);
            // Without a name the binding ends here, and the parameters after it get no locals.
            if (popped == nullptr)
                return;
            const size_t whole = std::strlen(popped);
            if (name_index >= 0 && whole < sizeof(name))
            {
                // A text of the process's own name table, which outlives every local: no copy is needed.
                local_name = popped;
                name_length = static_cast<int32_t>(whole);
            }
            else
            {
                const size_t length = std::min(whole, sizeof(name) - 1);
                std::memcpy(name, popped, length);
                name[length] = '\0';
                name_length = static_cast<int32_t>(length);
                // A cut name is no longer the text its name index stands for, so the index must
                // not be remembered for this local.
                if (length != whole)
                    name_index = -1;
            }
        }
        else
        {
            // An argument without a declared name is still reachable under the function's name and
            // its own position. In "Fire" with one declared parameter, the second argument (i = 1)
            // becomes "Fire.__param001".
            std::snprintf(name, sizeof(name), "%s.__param%03d", process.name.CStr(), i);
        }
        if (!BindParameter(i, local_name, name_length, name_index, values[i]))
            return;
    }
    // Too few arguments end the call in error: the loop drops entries until error_ is set, so it
    // relies on drop raising an error on the empty stack. With an error pending already, it drops
    // nothing.
    if (count < declared)
    {
        while (error_ == ERROR_NONE)
            stack_.drop();
        printer_.ScriptPrint("Bad number of parameters in function call");
    }
}

// Replaces a variable reference on top of the stack by an identifier whose name is the text in
// that variable, so that a script can name a variable through a string. Anything but a VALUE_VAR
// entry is an error, reported only if none is pending.
void ScriptMachine::StackToVarIdent()
{
    if (stack_.top_raw_type(1) != VALUE_VAR)
    {
        if (error_ == ERROR_NONE)
        {
            printer_.ScriptPrint("stack_to_varident stack invalid type (%s)\n",
                                 ValueTypeName(stack_.top_raw_type(1)));
            error_ = ERROR_STACK_INVALIDTYPE;
        }
        return;
    }
    uint16_t index_count = 0;
    uint16_t* indexes = nullptr;
    const int32_t name_index = stack_.pop_var(&index_count, &indexes);
    const char* name = stack_.name_text(name_index);
    if (name == nullptr)
    {
        stack_.FreeIndexes(indexes);
        return;
    }
    const int record = FindNamedLocal(name_index, name);
    int32_t type = VALUE_STRING;
    if (record >= 0)
    {
        void* text = ReadLocal(locals_->records[record], &type, index_count, indexes, false);
        if (text != nullptr && (type == VALUE_STRING || type == VALUE_TABLE_STRING))
        {
            // The entry points at the local's own text instead of a copy, so it holds good only
            // while that text stands.
            StackEntry entry = {};
            entry.type = VALUE_VAR_IDENT;
            entry.value.text = static_cast<char*>(text);
            stack_.push_typed(entry);
        }
        else if (error_ == ERROR_NONE)
        {
            printer_.ScriptPrint("Unexpected type (%s) of variable %s.", ValueTypeName(type), name);
            error_ = ERROR_VARIABLE;
        }
    }
    else
    {
        // Passing the name makes ResolveValue skip the locals, which were searched above. It
        // doesn't free the caller's index list, so the list is freed below for both branches.
        void* text = ResolveValue(-1, &type, index_count, indexes, false, LOCAL_NONE, name);
        if (text != nullptr)
            stack_.push_ident(static_cast<const char*>(text), 0, nullptr, false);
    }
    stack_.FreeIndexes(indexes);
}

// False means that the kept way can't serve this name and nothing was pushed, so the caller has to
// load it in the usual way. True with nothing pushed means that the read was made and its failure
// reported.
bool ScriptMachine::LoadKeptVariable(int32_t name_index, DecodedSite::KeptVariable& kept)
{
    void* value = nullptr;
    int32_t type = VALUE_ANY;
    if (!ReadKeptVariable(name_index, kept, &value, &type))
        return false;
    if (value != nullptr)
        stack_.push(value, type);
    return true;
}

// Reads an entity variable through the entity and code kept at the place of use, which spares
// resolving the name each time. Locals aren't looked at, so the caller must know that no local has
// this name.
bool ScriptMachine::ReadKeptVariable(int32_t name_index, DecodedSite::KeptVariable& kept, void** result,
                                     int32_t* result_type)
{
    const uint32_t changes = host_.NameChanges();
    const char* name = stack_.name_text(name_index);
    if (changes == 0 || name == nullptr)
        return false;
    // The kept pair is valid for one name under one change count. When either differs, the name is
    // resolved again, and kept is overwritten only once that has worked.
    if (kept.name_changes != changes || std::strncmp(kept.name, name, sizeof(kept.name)) != 0)
    {
        const size_t length = std::strlen(name);
        EntityHandle entity = 0;
        uint32_t code = 0;
        // The name must fit with its terminator, as the comparison above relies on the whole text
        // being kept.
        if (length >= sizeof(kept.name) || !host_.ResolveVariableForReads(name, &entity, &code))
            return false;
        kept.name_changes = changes;
        kept.entity = entity;
        kept.code = code;
        std::memcpy(kept.name, name, length + 1);
    }
    // What the load does with a name that is no local: the shell's read, then the value pushed by its type.
    struct_member_ = false;
    int32_t type = VALUE_ANY;
    void* value = nullptr;
    // FollowStructMembers moves on through these copies, so reading a member leaves the kept pair
    // pointing at the variable itself for the next load.
    EntityHandle entity = kept.entity;
    uint32_t code = kept.code;
    const int read = host_.ReadResolvedVariable(kept.entity, kept.code, &value, &type, true);
    // An INT found is what loops read most; it needs none of the struct, BOOLEAN or error steps.
    *result = read == 1 && type == VALUE_INT
                  ? value
                  : FollowStructMembers(read, name_index, name, &type, &value, &entity, &code, false);
    *result_type = type;
    return true;
}
