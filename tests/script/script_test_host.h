/*
 * Keeps entities in a vector and variables in a separate map keyed by full path, and answers the
 * script machine's host calls from them. Code is reached through an entity handle and a code
 * value, where 0 is the main code and n is the nth function. Variables are reached by path, or by
 * a number that an earlier resolution handed out. Each change that could make a name mean
 * something else raises one counter, and both kinds of read deliver their value through one shared
 * buffer.
 */
#pragma once

// A small world for the script machine's tests: named entities with code objects and typed variables, a game
// clock and an F12 key the test steps itself.

#include "engine/script/machine/script_host.h"
#include "engine/script/machine/script_types.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TestScriptHost : public ScriptHost
{
  public:
    // Called at every write of a variable that exists, before it is written: what a world may do meanwhile.
    std::function<void()> on_write;
    // An entity variable as the shell sees it: its VariableType (1 integer, 2 boolean, 3 float, 8 string).
    struct Variable
    {
        // Types 1 and 2 both keep their value in i, a boolean as 0 or 1; type 3 uses f and type 8
        // uses s.
        int variable_type = 1;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };

    // Forgets every entity and variable (the handles given out name nothing afterwards).
    void Clear()
    {
        // The resolved list points into the variable map, so it has to be emptied along with the
        // map or its pointers would dangle.
        entities_.clear();
        variables_.clear();
        resolved_.clear();
        ++name_changes_;
    }

    EntityHandle AddEntity(const std::string& path)
    {
        entities_.push_back({path, {}, {}});
        ++name_changes_;
        return Handle(entities_.size() - 1);
    }
    // The entity's path becomes path (an entity moved or renamed in the world).
    void Rename(EntityHandle entity, const std::string& path)
    {
        // The handle must be a live one, as it is not checked. Variables do not follow the rename:
        // after "Game" becomes "Hall", a read of "score" on this entity looks for "Hall.score"
        // while the value still sits under "Game.score".
        entities_[Slot(entity)].path = path;
        ++name_changes_;
    }
    // Code "_main" or a function variable; returns the code value (0 for "_main").
    uint32_t AddCode(EntityHandle entity, const std::string& name, std::vector<uint8_t> bytes)
    {
        ++name_changes_;
        EntityRecord& record = entities_[Slot(entity)];
        if (name == "_main")
        {
            record.main = std::move(bytes);
            return 0;
        }
        record.functions.push_back({name, std::move(bytes)});
        // The size after the append is the new function's position plus one, so the first function
        // gets 1 and 0 stays free for "_main". A repeated name is appended too, but looking it up
        // by name finds the earlier one.
        return static_cast<uint32_t>(record.functions.size());
    }
    // Neither argument is checked. The reference lasts only until another entity or function is
    // added, since that may move the records, and changes made through it do not raise the name
    // counter.
    std::vector<uint8_t>& Bytes(EntityHandle entity, uint32_t code)
    {
        EntityRecord& record = entities_[Slot(entity)];
        return code == 0 ? record.main : record.functions[code - 1].bytes;
    }
    void SetInt(const std::string& path, int32_t value)
    {
        // A new variable, or one of another type, may change what a kept resolution names.
        ++name_changes_;
        // Assigning a default Variable resets the type to 1 and drops any old float or text. An
        // existing map entry is overwritten in place, so numbers already resolved for it stay
        // usable and see the new value.
        variables_[path] = Variable();
        variables_[path].i = value;
    }
    void SetBool(const std::string& path, bool value)
    {
        // SetInt resets the entry and counts the change; only the type is left to correct.
        SetInt(path, value ? 1 : 0);
        variables_[path].variable_type = 2;
    }
    void SetFloat(const std::string& path, float value)
    {
        // A new variable, or one of another type, may change what a kept resolution names.
        ++name_changes_;
        variables_[path] = Variable();
        variables_[path].variable_type = 3;
        variables_[path].f = value;
    }
    void SetString(const std::string& path, const std::string& value)
    {
        // A new variable, or one of another type, may change what a kept resolution names.
        ++name_changes_;
        variables_[path] = Variable();
        variables_[path].variable_type = 8;
        variables_[path].s = value;
    }
    const Variable* Find(const std::string& path) const
    {
        auto it = variables_.find(path);
        return it == variables_.end() ? nullptr : &it->second;
    }

    int log_level = 0;
    bool f12_down = false;
    // Counts the polls of F12, which a run must make at the same instructions however it is carried out.
    int f12_polls = 0;
    uint32_t game_time = 0;
    bool user_enabled = true;
    int reads = 0;

    int LogLevel() override { return log_level; }
    bool IsF12Down() override
    {
        ++f12_polls;
        return f12_down;
    }
    uint32_t GameTime() override { return game_time; }
    bool IsUserEnabled() override { return user_enabled; }

    // The returned object points into the host's own bytes, not a copy. An unknown handle, a code
    // value past the last function and empty code all give the same null object.
    ScriptCode GetCodeObject(EntityHandle entity, uint32_t code) override
    {
        if (!Valid(entity))
            return ScriptCode();
        EntityRecord& record = entities_[Slot(entity)];
        std::vector<uint8_t>* bytes = nullptr;
        if (code == 0)
            bytes = &record.main;
        else if (code <= record.functions.size())
            bytes = &record.functions[code - 1].bytes;
        if (bytes == nullptr || bytes->empty())
            return ScriptCode();
        ScriptCode result;
        result.data = bytes->data();
        result.size = static_cast<uint32_t>(bytes->size());
        return result;
    }

    uint32_t NameChanges() override { return name_changes_; }
    EntityHandle ResolveCodeName(const char* name, uint32_t* code) override
    {
        *code = 0;
        const std::string text = name ? name : "";
        const EntityHandle whole = FindEntity(text.c_str());
        // An entity with this whole path wins over a function of that name: if it has no main code
        // the answer is 0, without trying the split below. Otherwise "Game.vars" is split at its
        // last dot into entity "Game" and function "vars", and the first function added there
        // gives code 1.
        if (whole != 0 && !text.empty())
            return GetCodeObject(whole, 0).IsNull() ? 0 : whole;
        const size_t dot = text.rfind('.');
        if (dot == std::string::npos)
            return 0;
        const EntityHandle entity = FindEntity(text.substr(0, dot).c_str());
        if (entity == 0)
            return 0;
        const std::string variable = text.substr(dot + 1);
        EntityRecord& record = entities_[Slot(entity)];
        for (size_t i = 0; i < record.functions.size(); ++i)
        {
            if (record.functions[i].name == variable)
            {
                *code = static_cast<uint32_t>(i + 1);
                return entity;
            }
        }
        return variable == "_main" && !record.main.empty() ? entity : 0;
    }

    EngineString EntityPath(EntityHandle entity) override
    {
        return Valid(entity) ? EngineString(entities_[Slot(entity)].path.c_str()) : EngineString();
    }

    EngineString CodeVariableName(EntityHandle entity, uint32_t code) override
    {
        // An unknown entity is also answered with "_main"; only a code value past the last
        // function gives an empty name.
        if (!Valid(entity) || code == 0)
            return "_main";
        const EntityRecord& record = entities_[Slot(entity)];
        return code <= record.functions.size() ? record.functions[code - 1].name.c_str() : "";
    }

    EntityHandle FindEntity(const char* path) override
    {
        for (size_t i = 0; i < entities_.size(); ++i)
            if (entities_[i].path == (path ? path : ""))
                return Handle(i);
        return 0;
    }
    bool GetEntityFlag(EntityHandle entity, int flag) override
    {
        return Valid(entity) && (entities_[Slot(entity)].flags & (1u << flag)) != 0;
    }
    void SetEntityFlag(EntityHandle entity, int flag, bool value) override
    {
        if (!Valid(entity))
            return;
        uint32_t& flags = entities_[Slot(entity)].flags;
        flags = value ? (flags | (1u << flag)) : (flags & ~(1u << flag));
    }

    int ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count, const uint16_t*,
                     EntityHandle* entity, uint32_t*, bool accept_any) override
    {
        // Failed reads count as well. The result is 1 for success, -1 when there is no such
        // variable or an index is given, and -2 when the type does not fit.
        ++reads;
        *value = nullptr;
        // The type is both request and answer: it is saved, set to the error value for the early
        // return, and put back before ReadValue, which takes the request from it again.
        const int32_t requested = *type;
        *type = VALUE_ERROR;
        auto it = variables_.find(FullPath(path, *entity));
        if (it == variables_.end() || index_count != 0)
            return -1;
        *type = requested;
        return ReadValue(it->second, value, type, accept_any);
    }

    bool ResolveVariableForReads(const char* path, EntityHandle* entity, uint32_t* code) override
    {
        *entity = 0;
        *code = 0;
        auto it = variables_.find(path ? path : "");
        if (it == variables_.end())
            return false;
        const int kind = it->second.variable_type;
        if (kind != 1 && kind != 2 && kind != 3 && kind != 8)
            return false;
        // Each call appends an entry, even for a variable resolved before, and the new size is its
        // number: the first call gives 1, which ReadResolvedVariable turns back into index 0. The
        // entity stays 0 because the number alone is enough.
        resolved_.push_back(&it->second);
        *code = static_cast<uint32_t>(resolved_.size());
        return true;
    }

    int ReadResolvedVariable(EntityHandle, uint32_t code, void** value, int32_t* type,
                             bool accept_any) override
    {
        ++reads;
        *value = nullptr;
        if (code == 0 || code > resolved_.size())
        {
            *type = VALUE_ERROR;
            return -1;
        }
        return ReadValue(*resolved_[code - 1], value, type, accept_any);
    }

    int WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                      const uint16_t*, EntityHandle* entity, uint32_t*) override
    {
        auto it = variables_.find(FullPath(path, *entity));
        if (it == variables_.end() || index_count != 0)
            return -1;
        // The callback runs before the type check, so it also runs for writes refused with -2. It
        // may add or retype variables, since map entries stay in place and the type is read
        // afterwards, but it must not call Clear: the entry found above is still used.
        if (on_write)
            on_write();
        Variable& variable = it->second;
        const bool text = type == VALUE_STRING || type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING;
        switch (variable.variable_type)
        {
        case 1:
            if (type != VALUE_INT)
                return -2;
            std::memcpy(&variable.i, value, 4);
            return 1;
        case 2:
            if (type != VALUE_INT && type != VALUE_BOOLEAN)
                return -2;
            // An integer is reduced to 0 or 1, so 5 is stored as 1, while a boolean's single byte
            // is taken as it is.
            variable.i = type == VALUE_INT ? (*static_cast<const int32_t*>(value) != 0)
                                           : *static_cast<const uint8_t*>(value);
            return 1;
        case 3:
            if (type == VALUE_INT)
                variable.f = static_cast<float>(*static_cast<const int32_t*>(value));
            else if (type == VALUE_FLOAT)
                std::memcpy(&variable.f, value, 4);
            else
                return -2;
            return 1;
        case 8:
            if (!text)
                return -2;
            variable.s = static_cast<const char*>(value);
            return 1;
        default:
            return -2;
        }
    }

  private:
    // ReadVariable's read of a variable found, into the buffer.
    int ReadValue(const Variable& variable, void** value, int32_t* type, bool accept_any)
    {
        const int32_t requested = *type;
        *type = VALUE_ERROR;
        const bool any = requested == VALUE_ANY;
        switch (variable.variable_type)
        {
        case 1:
            if (requested != VALUE_INT && !any)
                return -2;
            *type = VALUE_INT;
            std::memcpy(buffer_, &variable.i, 4);
            break;
        case 2:
            if (requested != VALUE_BOOLEAN && !any)
                return -2;
            *type = VALUE_BOOLEAN;
            buffer_[0] = static_cast<char>(variable.i != 0);
            break;
        case 3:
            if (requested != VALUE_FLOAT && !any)
                return -2;
            *type = VALUE_FLOAT;
            std::memcpy(buffer_, &variable.f, 4);
            break;
        case 8:
            if (requested != VALUE_STRING && !any)
                return -2;
            *type = VALUE_STRING;
            // Longer texts are cut to 2047 characters; strncpy adds no terminator when it cuts, so
            // the last byte is set by hand.
            std::strncpy(buffer_, variable.s.c_str(), sizeof(buffer_) - 1);
            buffer_[sizeof(buffer_) - 1] = '\0';
            break;
        default:
            // For a type with no copy rule, accept_any turns the refusal into success without a
            // value: the pointer stays null and the type stays the error value.
            if (!accept_any)
                return -2;
            return 1;
        }
        *value = buffer_;
        return 1;
    }

    struct Function
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    struct EntityRecord
    {
        std::string path;
        std::vector<uint8_t> main;
        std::vector<Function> functions;
        uint32_t flags = 0;
    };

    // The index plus one goes into the upper 16 bits, so the first entity is 0x10001 and the third
    // 0x30001, and 0 can mean no entity. Slot undoes this from the upper bits alone.
    static EntityHandle Handle(size_t index) { return static_cast<EntityHandle>((index + 1) << 16 | 1); }
    static size_t Slot(EntityHandle entity) { return (entity >> 16) - 1; }
    bool Valid(EntityHandle entity) const { return entity != 0 && Slot(entity) < entities_.size(); }
    std::string FullPath(const char* path, EntityHandle entity)
    {
        // With entity 0 the path is already complete; otherwise "score" on entity "Game" becomes
        // "Game.score". A nonzero handle must be live.
        const std::string name = path ? path : "";
        return entity == 0 ? name : entities_[Slot(entity)].path + "." + name;
    }

    std::vector<EntityRecord> entities_;
    std::map<std::string, Variable> variables_;
    // The variables resolved for reads, by code - 1 (map entries stay where they are until Clear).
    std::vector<const Variable*> resolved_;
    // Every entity or code added, and every clear, may change what a name resolves to.
    uint32_t name_changes_ = 1;
    // Every value read is handed out as a pointer to this buffer, so the caller must use or copy
    // it before the next read overwrites it.
    char buffer_[2048] = {};
};
