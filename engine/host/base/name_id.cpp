#include "engine/host/base/name_id.h"

#include "engine/host/base/name_hash_steps.h"

namespace
{

// "@" ids are read like atoi: optional white space and sign, then digits up to the first non-digit. The value
// is gathered modulo 2^32, so a number too large for 32 bits keeps its low 32 bits instead of overflowing.
uint32_t ReadIdNumber(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return negative ? 0u - value : value;
}

} // namespace

uint32_t HashName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (name[0] == '@')
        return ReadIdNumber(name + 1);
    uint32_t h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
        h = name_hash::MixByte(h, *c);
    return name_hash::Finish(h);
}

uint32_t HashName(const EngineString& name)
{
    return HashName(name.CStr());
}

EngineString MakeIdName(int32_t id)
{
    return EngineString::Format("@%d", id);
}
