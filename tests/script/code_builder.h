#pragma once

// Writes compiled script objects for the tests: the header, the name table, the slot table and the
// instructions, laid out as the script compiler does.

#include "engine/script/instructions/opcode_list.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CodeBuilder
{
  public:
    // kind 1: a function script; any other kind: a handler script with a slot for each kind bit in mask.
    explicit CodeBuilder(uint8_t kind = 1, uint32_t mask = 0) : kind_(kind), mask_(mask) {}

    // Adds a name; literal names (0x8000) are copied as they stand, 0 resolves relative to the process name.
    int Name(const std::string& text, uint16_t flags = 0x8000)
    {
        names_.push_back({text, flags});
        return static_cast<int>(names_.size() - 1);
    }

    CodeBuilder& Op(uint8_t opcode) { return Byte(opcode); }
    CodeBuilder& Byte(uint8_t value)
    {
        code_.push_back(value);
        return *this;
    }
    CodeBuilder& I16(int16_t value) { return Raw(&value, 2); }
    CodeBuilder& I32(int32_t value) { return Raw(&value, 4); }
    CodeBuilder& U32(uint32_t value) { return Raw(&value, 4); }
    CodeBuilder& F32(float value) { return Raw(&value, 4); }

    // Common instructions.
    CodeBuilder& PushInt(int32_t value) { return Op(opcode::PUSH_INT32).I32(value); }
    CodeBuilder& PushFloat(float value) { return Op(opcode::PUSH_FLOAT).F32(value); }
    CodeBuilder& PushString(int name) { return Op(opcode::PUSH_STRING).U32(static_cast<uint32_t>(name)); }
    CodeBuilder& Var(int name) { return Op(opcode::PUSH_VAR16).I16(static_cast<int16_t>(name)); }
    CodeBuilder& Load(int name) { return Op(opcode::LOAD16).I16(static_cast<int16_t>(name)); }
    CodeBuilder& Store(int name) { return Var(name).Op(opcode::ASSIGN); }
    CodeBuilder& Print(int format, int values)
    {
        return PushString(format).Op(opcode::PRINT).I32(values + 1);
    }
    CodeBuilder& End() { return Op(opcode::END); }

    // The position of the next instruction, counted from the first instruction.
    size_t Here() const { return code_.size(); }
    // A jump (8 or 9) whose distance is filled in by Land.
    size_t Jump(uint8_t opcode)
    {
        Op(opcode);
        const size_t at = code_.size();
        I16(0);
        return at;
    }
    void Land(size_t jump) { PutI16(jump, static_cast<int16_t>(code_.size() - (jump + 2))); }
    void JumpBack(uint8_t opcode, size_t target)
    {
        Op(opcode);
        I16(static_cast<int16_t>(static_cast<int64_t>(target) - static_cast<int64_t>(code_.size() + 2)));
    }

    // The ip of the first instruction in the built object.
    uint32_t CodeStart() const
    {
        return static_cast<uint32_t>(18 + NameTableSize() + 8 * SlotCount());
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> out(CodeStart(), 0);
        out[0] = opcode::HEADER_SKIP;
        const int16_t skip = static_cast<int16_t>(CodeStart() - 5);
        std::memcpy(&out[3], &skip, 2);
        out[5] = kind_;
        std::memcpy(&out[6], &mask_, 4);
        const uint16_t table = 18;
        const uint16_t count = static_cast<uint16_t>(names_.size());
        const uint16_t slots_at = static_cast<uint16_t>(NameTableSize());
        const uint16_t slot_bytes = static_cast<uint16_t>(8 * SlotCount());
        std::memcpy(&out[10], &table, 2);
        std::memcpy(&out[12], &count, 2);
        std::memcpy(&out[14], &slots_at, 2);
        std::memcpy(&out[16], &slot_bytes, 2);
        size_t text = 4 * names_.size();
        for (size_t i = 0; i < names_.size(); ++i)
        {
            const uint16_t offset = static_cast<uint16_t>(text);
            std::memcpy(&out[table + 4 * i], &offset, 2);
            std::memcpy(&out[table + 4 * i + 2], &names_[i].flags, 2);
            std::memcpy(&out[table + text], names_[i].text.c_str(), names_[i].text.size() + 1);
            text += names_[i].text.size() + 1;
        }
        out.insert(out.end(), code_.begin(), code_.end());
        return out;
    }

  private:
    struct NameEntry
    {
        std::string text;
        uint16_t flags;
    };

    CodeBuilder& Raw(const void* bytes, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        code_.insert(code_.end(), p, p + n);
        return *this;
    }
    void PutI16(size_t at, int16_t value) { std::memcpy(&code_[at], &value, 2); }
    size_t NameTableSize() const
    {
        size_t size = 4 * names_.size();
        for (const NameEntry& name : names_)
            size += name.text.size() + 1;
        return size;
    }
    size_t SlotCount() const
    {
        if (kind_ == 1)
            return 0;
        if (mask_ & 0x40000)
            return 17;
        size_t count = 0;
        for (uint32_t bit = 1; bit <= 65536; bit <<= 1)
            count += (mask_ & bit) ? 1 : 0;
        return count;
    }

    uint8_t kind_;
    uint32_t mask_;
    std::vector<NameEntry> names_;
    std::vector<uint8_t> code_;
};
