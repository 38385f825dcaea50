#pragma once

// The names a write found to be no entity variable, kept while the host's count of name changes stands: a
// function that makes a local asks the host for an entity variable of that name first, at every call, and
// the host's answer depends on its names only. A count of 0 means the host counts nothing and keeps nothing.

#include <cstdint>
#include <cstring>

class UnboundNames
{
  public:
    // Whether name was found unbound while changes stood.
    bool Holds(const char* name, uint32_t changes) const
    {
        if (changes == 0)
            return false;
        const size_t length = std::strlen(name);
        if (length >= TEXT_SIZE)
            return false;
        for (const Entry& entry : entries_)
            if (entry.changes == changes && entry.length == length && std::memcmp(entry.text, name, length) == 0)
                return true;
        return false;
    }
    void Keep(const char* name, uint32_t changes)
    {
        const size_t length = std::strlen(name);
        if (changes == 0 || length >= TEXT_SIZE)
            return;
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % COUNT;
        std::memcpy(entry.text, name, length + 1);
        entry.length = static_cast<uint8_t>(length);
        entry.changes = changes;
    }
    void Clear()
    {
        for (Entry& entry : entries_)
            entry.changes = 0;
    }

  private:
    static const int COUNT = 16;
    static const size_t TEXT_SIZE = 32;
    struct Entry
    {
        char text[TEXT_SIZE] = {};
        uint8_t length = 0;
        uint32_t changes = 0;
    };
    Entry entries_[COUNT];
    int next_ = 0;
};
