#pragma once

// Instruction sites of an object decoded once, kept beside the object's bytes: the interpreter reads the
// operands, the jump targets and the shape of a short run of common instructions from the decoded site
// instead of parsing the bytes again at every turn of a loop.
//
// The bytes belong to the world, which may replace or rewrite them at any time (a new build, a reset, a
// registration writing handler slots), and an address may come back holding another object. A site
// therefore remembers the bytes it was decoded from and is used only while they still stand: every use
// compares them with the object as it is now, so a stale decode is never run, whatever changed the bytes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class ScriptMachine;
struct ScriptProcess;
struct DecodedSite;

// Carries out a site's instructions: true when done (the ip is past them), false when the site's
// conditions do not hold this time (an operand of another type, a local not made yet, a full stack, a zero
// divisor ...) and nothing was changed, so that the first instruction runs the ordinary way instead.
typedef bool (*SiteForm)(ScriptMachine& machine, ScriptProcess& process, const DecodedSite& site);

struct DecodedSite
{
    // Null for an instruction without a specialised form: the ordinary dispatch runs it.
    SiteForm form = nullptr;
    // The ip after the site's last instruction, and for a branch the ip it jumps to.
    uint16_t next_ip = 0;
    uint16_t jump_ip = 0;
    // How many instructions the site stands for (each one counts toward the F12 poll).
    uint8_t count = 1;
    // The operator of a fused run (a relation, arithmetic, integer or assignment opcode).
    uint8_t op = 0;
    // Operands: a name index or a constant for each of the two values a run reads, and the name index of
    // the local a run stores into.
    int32_t a = 0;
    int32_t b = 0;
    int32_t target = 0;
    // Whether a and b name locals (else they are constants).
    bool a_local = false;
    bool b_local = false;

    // The bytes decoded: two 8-byte windows of the object, each compared under its mask.
    uint16_t window[2] = {0, 0};
    uint64_t expect[2] = {0, 0};
    uint64_t mask[2] = {0, 0};
};

// The decoded sites of one object (its address and length).
class DecodedCode
{
  public:
    // The longest run of bytes a site stands for.
    static const uint32_t MAX_SPAN = 16;

    DecodedCode(const uint8_t* data, uint32_t size);

    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

    // The site at ip, decoded now when it is new or its bytes have changed; null for an ip that has no
    // specialised form (the ordinary dispatch runs it and reports what is wrong with it).
    const DecodedSite* At(uint16_t ip)
    {
        if (ip >= size_)
            return nullptr;
        const uint32_t number = index_[ip];
        if (number != 0)
        {
            const DecodedSite& site = sites_[number];
            if (Matches(site))
                return site.form != nullptr ? &site : nullptr;
        }
        return Decode(ip);
    }

  private:
    static uint64_t Load(const uint8_t* at)
    {
        uint64_t value;
        std::memcpy(&value, at, sizeof(value));
        return value;
    }
    bool Matches(const DecodedSite& site) const
    {
        return (((Load(data_ + site.window[0]) ^ site.expect[0]) & site.mask[0]) |
                ((Load(data_ + site.window[1]) ^ site.expect[1]) & site.mask[1])) == 0;
    }
    const DecodedSite* Decode(uint16_t ip);
    // Records which bytes from ip on the site stands for.
    void Remember(DecodedSite& site, uint16_t ip, uint32_t length) const;

    const uint8_t* data_;
    uint32_t size_;
    // By ip: the number of its site in sites_, 0 for none yet.
    std::vector<uint16_t> index_;
    std::vector<DecodedSite> sites_;
};

// The decoded objects of the latest few objects run, found by address and length. An object that falls
// out is decoded again when it runs next.
class DecodedCodeCache
{
  public:
    // The decoded sites of the object; null for an object too short to decode (it runs byte by byte).
    DecodedCode* For(const uint8_t* data, uint32_t size);
    void Clear();

  private:
    static const int CAPACITY = 16;
    std::unique_ptr<DecodedCode> entries_[CAPACITY];
    int next_ = 0;
};

// The specialised form of the instructions at ip, with its operands; false when they have none. Reads only
// whole instructions inside the object.
bool DecodeSiteForm(const uint8_t* data, uint32_t size, uint16_t ip, DecodedSite& site, uint32_t* length);
