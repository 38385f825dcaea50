#include "engine/script/machine/decoded_code.h"

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/script_process.h"

#include <algorithm>
#include <cstring>

DecodedCode::DecodedCode(const uint8_t* data, uint32_t size) : data_(data), size_(size), index_(size, 0)
{
    // Number 0 stands for "not decoded" and "none".
    sites_.emplace_back();
    singles_.emplace_back();
}

void DecodedCode::Remember(DecodedSite& site, uint16_t ip, uint32_t length) const
{
    // Windows of 8 bytes that lie inside the object (it holds at least MAX_SPAN bytes) and together cover
    // [ip, ip + length), then the far run; a byte of a window outside its run is masked out. The decoder
    // keeps both runs within the windows there are.
    const uint32_t last_window = size_ - 8;
    const uint32_t runs[2][2] = {{ip, length}, {site.far_ip, site.far_length}};
    int w = 0;
    for (const auto& run : runs)
    {
        const uint32_t begin = run[0];
        const uint32_t end = run[0] + run[1];
        for (uint32_t offset = 0; offset < run[1] && w < DecodedSite::WINDOWS; offset += 8, ++w)
        {
            const uint32_t start = std::min<uint32_t>(begin + offset, last_window);
            uint64_t mask = 0;
            for (uint32_t byte = 0; byte < 8; ++byte)
            {
                const uint32_t at = start + byte;
                if (at >= begin && at < end)
                    mask |= uint64_t{0xFF} << (8 * byte);
            }
            site.window[w] = static_cast<uint16_t>(start);
            site.mask[w] = mask;
            site.expect[w] = Load(data_ + start) & mask;
        }
    }
    site.windows = static_cast<uint8_t>(std::max(1, w));
}

namespace
{
// The form of an instruction that has none: the ordinary dispatch runs it.
bool WithoutForm(ScriptMachine&, ScriptProcess&, const DecodedSite&)
{
    return false;
}

bool UnusualEnd(const DecodedSite& site)
{
    return site.leave != 0 || site.jump_skips_last || site.stops_early;
}

// A jump alone (the skip over a function's header, which every call begins with, or a jump that no run
// before it took) goes on in the site at its target: the two become one site that stands for the jump's
// bytes and, as its far run, the target's. False when the target's site has no form, has a far run of its
// own, may stop early or does not fit the windows beside the jump.
bool JoinJumpTarget(const uint8_t* data, uint32_t size, uint16_t ip, uint32_t length, DecodedSite& site)
{
    if ((data[ip] != opcode::HEADER_SKIP && data[ip] != opcode::JUMP) || site.count != 1 || site.jump_ip >= size)
        return false;
    DecodedSite target;
    uint32_t target_length = 0;
    if (!DecodeSiteForm(data, size, site.jump_ip, target, &target_length) || target.form == nullptr ||
        target.far_length != 0 || target.stops_early || target.count >= UINT8_MAX ||
        DecodedSite::WindowsFor(length, target_length) > DecodedSite::WINDOWS)
        return false;
    target.far_ip = site.jump_ip;
    target.far_length = static_cast<uint8_t>(target_length);
    ++target.count;
    site = target;
    return true;
}
} // namespace

// Out of line: it runs once a site, and kept apart it leaves the loop of Run its registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
const DecodedSite*
DecodedCode::Decode(uint16_t ip)
{
    DecodedSite site;
    uint32_t length = 0;
    if (!DecodeSiteForm(data_, size_, ip, site, &length))
    {
        site = DecodedSite();
        length = InstructionLengthAt(data_, size_, ip);
        // Nothing to remember: the ordinary dispatch reports the instruction.
        if (length == 0)
            return nullptr;
    }
    else
    {
        JoinJumpTarget(data_, size_, ip, length, site);
    }
    Remember(site, ip, length);
    site.checked_in_run = run_;
    site.unusual_end = UnusualEnd(site);
    uint32_t number = index_[ip];
    // The first instruction lies inside the site's bytes, so it is checked with them.
    DecodedSite single;
    uint32_t single_length = 0;
    if (site.form == nullptr)
        site.form = WithoutForm;
    else if (site.count > 1 && DecodeSiteForm(data_, size_, ip, single, &single_length, true))
    {
        site.single = number != 0 ? sites_[number].single : 0;
        if (site.single == 0 && singles_.size() <= UINT16_MAX)
        {
            site.single = static_cast<uint16_t>(singles_.size());
            singles_.emplace_back();
        }
        if (site.single != 0)
        {
            single.unusual_end = UnusualEnd(single);
            singles_[site.single] = single;
        }
    }
    if (number == 0)
    {
        // Every ip of the largest object fits; a full table leaves further sites to the ordinary dispatch.
        if (sites_.size() > UINT16_MAX)
            return nullptr;
        number = static_cast<uint32_t>(sites_.size());
        sites_.push_back(site);
        index_[ip] = static_cast<uint16_t>(number);
    }
    else
    {
        sites_[number] = site;
    }
    return &sites_[number];
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
int DecodedCode::Run(ScriptMachine& machine, ScriptProcess& process, int counter, int limit, uint64_t stretch,
                     Stop* stop)
{
    run_ = stretch;
    stop->leave = 0;
    stop->ordinary = true;
    stop->carried = false;
    for (;;)
    {
        const DecodedSite* site = At(process.ip);
        if (site == nullptr)
            return counter;
        // When the poll is due among the site's instructions, its first one goes alone.
        if (counter + site->count >= limit && site->single != 0)
            site = &singles_[site->single];
        if (counter + site->count >= limit)
        {
            stop->ordinary = false;
            return counter;
        }
        if (!site->form(machine, process, *site))
        {
            // The first instruction alone may still have what its form needs, unless the form has raised
            // the error of that instruction (a load's read), which ends the run there.
            if (site->single == 0 || machine.Error() != ERROR_NONE)
                return counter;
            site = &singles_[site->single];
            if (!site->form(machine, process, *site))
                return counter;
        }
        counter += site->count;
        // All are rare: one test for them keeps the common site's way short.
        if (site->unusual_end)
        {
            if (site->leave != 0)
            {
                // Nothing read from this object before a call is used after it: the callee's run may have
                // decoded sites anew, and a call not carried may even have pushed this object out.
                const int leave = site->leave;
                if (leave == PS_CALL || leave == PS_CALLNOWAIT)
                {
                    const LeafCallEnd end = machine.CarryLeafCall(process, *this, stretch, &counter);
                    if (end != LeafCallEnd::NOT_CARRIED)
                    {
                        // Said even when the run ends for another reason later: the counter may then have
                        // come round to where it began.
                        stop->carried = true;
                        if (end == LeafCallEnd::GO_ON)
                            continue;
                        stop->ordinary = false;
                        return counter;
                    }
                }
                stop->leave = leave;
                return counter;
            }
            if (site->stops_early && process.ip == site->first_next_ip)
                counter -= site->count - 1;
            else if (site->jump_skips_last && process.ip == site->jump_ip)
                --counter;
        }
    }
}

DecodedCode* DecodedCodeCache::For(const uint8_t* data, uint32_t size)
{
    if (data == nullptr || size < DecodedCode::MAX_SPAN)
        return nullptr;
    const DecodedCode* last = entries_[last_].get();
    if (last != nullptr && last->Data() == data && last->Size() == size)
        return entries_[last_].get();
    for (int k = 0; k < CAPACITY; ++k)
    {
        const std::unique_ptr<DecodedCode>& entry = entries_[k];
        if (entry != nullptr && entry->Data() == data && entry->Size() == size)
        {
            last_ = k;
            return entry.get();
        }
    }
    last_ = next_;
    ++made_;
    std::unique_ptr<DecodedCode>& slot = entries_[next_];
    next_ = (next_ + 1) % CAPACITY;
    slot = std::make_unique<DecodedCode>(data, size);
    return slot.get();
}

void DecodedCodeCache::Clear()
{
    for (std::unique_ptr<DecodedCode>& entry : entries_)
        entry.reset();
    next_ = 0;
    last_ = 0;
    ++made_;
}
