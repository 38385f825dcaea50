#include "engine/world/xml_build_reader.h"

#include "common/xml/xml_base64.h"
#include "common/xml/xml_chars.h"
#include "common/xml/xml_pull_reader.h"
#include "engine/host/services/core_render.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/component_type.h"
#include "engine/world/dropped_components.h"
#include "engine/world/entity.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"
#include "engine/world/xml_build_values.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Whole NUL-terminated names, byte for byte: most compared names differ in their first byte, and the short
// ones that match cost less compared here than through a library call.
bool SameName(const char* a, const char* b)
{
    while (*a == *b)
    {
        if (*a == '\0')
        {
            return true;
        }
        ++a;
        ++b;
    }
    return false;
}

// A name the reader looks for, zero-padded, so that a name of the text can be compared with it eight bytes at
// a time where the bytes after that name may be read: every element, attribute and kind name of a build is
// compared with a few of these, and byte by byte that took more than the values' conversion.
struct PaddedName
{
    static const size_t ROOM = 24;
    char bytes[ROOM];
    size_t length;     // below ROOM; longer names are not padded and are compared byte by byte
    size_t words;      // the words that hold the name and its NUL
    uint64_t last_use; // the bytes of the last word that do
};

PaddedName Padded(const char* name)
{
    PaddedName padded{};
    const size_t length = std::strlen(name);
    padded.length = length < PaddedName::ROOM ? length : PaddedName::ROOM;
    if (length < PaddedName::ROOM)
    {
        std::memcpy(padded.bytes, name, length);
        padded.words = (length + 8) / 8;
        const size_t last_bytes = length + 1 - 8 * (padded.words - 1);
        padded.last_use = last_bytes == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * last_bytes)) - 1;
    }
    return padded;
}

uint64_t WordAt(const char* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Padded, for a text that may be read a word at a time for the whole padding: the words are taken whole and
// cut at the text's NUL, without a library call, for a text that may change with every element.
PaddedName PaddedWords(const char* text)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    PaddedName padded{};
    const uint64_t LOW = 0x0101010101010101u;
    const uint64_t HIGH = 0x8080808080808080u;
    for (size_t word = 0; word < PaddedName::ROOM / 8; ++word)
    {
        const uint64_t bytes = WordAt(text + 8 * word);
        // The lowest byte flagged here is the first NUL (bytes above it may be flagged wrongly).
        const uint64_t zeros = (bytes - LOW) & ~bytes & HIGH;
        if (zeros == 0)
        {
            std::memcpy(padded.bytes + 8 * word, &bytes, sizeof bytes);
            continue;
        }
        const size_t nul = static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
        const uint64_t kept = nul == 0 ? 0 : bytes & (~uint64_t(0) >> (64 - 8 * nul));
        std::memcpy(padded.bytes + 8 * word, &kept, sizeof kept);
        padded.length = 8 * word + nul;
        padded.words = word + 1;
        padded.last_use = nul == 7 ? ~uint64_t(0) : (uint64_t(1) << (8 * (nul + 1))) - 1;
        return padded;
    }
    padded.length = PaddedName::ROOM;
    return padded;
#else
    return Padded(text);
#endif
}

// strlen(text), a word at a time for a text that may be read so past its NUL (IsName's words): the values of
// a build are short, and a library call cost more than finding their ends.
size_t TextLength(const char* text, bool words)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (words)
    {
        const uint64_t LOW = 0x0101010101010101u;
        const uint64_t HIGH = 0x8080808080808080u;
        for (size_t at = 0;; at += 8)
        {
            const uint64_t bytes = WordAt(text + at);
            // The lowest byte flagged is the first NUL (bytes above it may be flagged wrongly).
            const uint64_t zeros = (bytes - LOW) & ~bytes & HIGH;
            if (zeros != 0)
            {
                return at + static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
            }
        }
    }
#endif
    (void)words;
    return std::strlen(text);
}

// Whether the names of an element may be read a word at a time past their ends: the pull reader's may
// (XmlPullReader::kReadablePastEnd bytes past their NUL, wherever they lie), the tree's are compared byte by
// byte. The padded names compared a word at a time are shorter than that.
static_assert(PaddedName::ROOM <= XmlPullReader::kReadablePastEnd,
              "a padded name is read past the text's NUL");
static_assert(kXmlBuildTail == XmlPullReader::kReadablePastEnd,
              "a build read in place has the reader's tail");

// Whether text is the whole name, as SameName finds; for names that fit their padding. With words, text may
// be read a word at a time for the whole padding.
// Inline at every caller: a call costs more than the usual one-word comparison.
inline __attribute__((always_inline)) bool IsName(const char* text, bool words, const PaddedName& name)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (words)
    {
        // The text's bytes up to the name's NUL must be the name's: a shorter text has its NUL where the name
        // has a letter, a longer one a letter where the name has its NUL. Bytes past that are masked off.
        // Most names fit one word.
        const uint64_t first = WordAt(text) ^ WordAt(name.bytes);
        if (name.words == 1)
        {
            return (first & name.last_use) == 0;
        }
        if (first != 0)
        {
            return false;
        }
        const size_t last = name.words - 1;
        for (size_t word = 1; word < last; ++word)
        {
            if (WordAt(text + 8 * word) != WordAt(name.bytes + 8 * word))
            {
                return false;
            }
        }
        return ((WordAt(text + 8 * last) ^ WordAt(name.bytes + 8 * last)) & name.last_use) == 0;
    }
#endif
    (void)words;
    return SameName(text, name.bytes);
}

// Whether the texts a and b are the same, both of which may be read a word at a time past their NULs
// (IsName's words): a word at a time up to the one that holds b's NUL, where a must have its NUL too. a is
// read no further than b, and up to there it has no NUL before b's.
inline bool SameWords(const char* a, const char* b)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint64_t LOW = 0x0101010101010101u;
    const uint64_t HIGH = 0x8080808080808080u;
    for (size_t at = 0;; at += 8)
    {
        const uint64_t own = WordAt(b + at);
        const uint64_t difference = WordAt(a + at) ^ own;
        // The lowest byte flagged here is the first NUL (bytes above it may be flagged wrongly).
        const uint64_t zeros = (own - LOW) & ~own & HIGH;
        if (zeros != 0)
        {
            const size_t nul = static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
            const uint64_t used = nul == 7 ? ~uint64_t(0) : (uint64_t(1) << (8 * (nul + 1))) - 1;
            return (difference & used) == 0;
        }
        if (difference != 0)
        {
            return false;
        }
    }
#else
    return SameName(a, b);
#endif
}

// One element as the handlers see it, from the tree or from the pull reader: its name and its attributes,
// valid until the next element is read.
struct ElementView
{
    const char* name;
    bool declaration;
    const XmlNode* node;            // from the tree, or null
    const XmlAttribute* attributes; // from the pull reader
    int count;
    bool words; // whether its names and values may be read a word at a time past their ends (IsName)

    XmlAttribute At(int i) const
    {
        if (i < 0 || i >= count)
        {
            return XmlAttribute{nullptr, nullptr};
        }
        return Nth(i);
    }
    // The attribute at i, below count.
    XmlAttribute Nth(int i) const { return attributes != nullptr ? attributes[i] : node->GetAttributeAt(i); }
    // The value of the first attribute named name (without regard to case), null for none or a bare one.
    const char* Get(const char* wanted) const
    {
        for (int i = 0; i < count; ++i)
        {
            const XmlAttribute attribute = At(i);
            if (xml_chars::NamesEqual(attribute.name, wanted))
            {
                return attribute.value;
            }
        }
        return nullptr;
    }
    const char* GetOr(const char* wanted, const char* fallback) const
    {
        const char* value = Get(wanted);
        return value != nullptr ? value : fallback;
    }
};

// The elements of a tree in document order, below the node it starts at.
class TreeElements
{
  public:
    explicit TreeElements(const XmlNode& top) { open_.push_back(Open{top, 0}); }

    // The next child of the innermost open element, which it then opens; false (and that element closed)
    // when it has no more.
    bool NextChild(ElementView& view)
    {
        Open& top = open_.back();
        if (top.next >= top.node.GetChildCount())
        {
            open_.pop_back();
            return false;
        }
        open_.push_back(Open{top.node.GetChildNode(top.next++), 0});
        const XmlNode& child = open_.back().node;
        view = ElementView{child.GetName(), child.IsDeclaration(),     &child,
                           nullptr,         child.GetAttributeCount(), false};
        return true;
    }
    // Closes the innermost open element without reading its children.
    void Skip() { open_.pop_back(); }
    size_t Depth() const { return open_.size(); }

  private:
    struct Open
    {
        XmlNode node;
        int next;
    };
    // Elements stay where they are while deeper ones open: views point at them.
    std::deque<Open> open_;
};

// One pulled event: an element start, or (count below 0) the end of an element.
struct PulledEvent
{
    const char* name;
    const XmlAttribute* attributes;
    int count;
    bool declaration;

    bool IsEnd() const { return count < 0; }
};

// The events of a text in blocks of a fixed size: a build of 60,000 entities pulls some 700,000 of them,
// and a vector that grows by doubling would copy them all again, and fault in fresh pages for each copy.
class PulledEvents
{
  public:
    void push_back(const PulledEvent& event)
    {
        if ((size_ & (BLOCK_EVENTS - 1)) == 0)
        {
            blocks_.emplace_back(new PulledEvent[BLOCK_EVENTS]);
        }
        blocks_.back()[size_ & (BLOCK_EVENTS - 1)] = event;
        ++size_;
    }
    size_t size() const { return size_; }
    const PulledEvent& operator[](size_t at) const
    {
        return blocks_[at / BLOCK_EVENTS][at & (BLOCK_EVENTS - 1)];
    }

  private:
    static const size_t BLOCK_EVENTS = 4096; // a power of two
    std::vector<std::unique_ptr<PulledEvent[]>> blocks_;
    size_t size_ = 0;
};

// The elements of a text as the pull reader handed them out, kept until the whole text has been read: only
// a text that the reader takes to its end is read from them, before anything reaches the world.
class PulledElements
{
  public:
    PulledElements() : next_(0), depth_(1) {}

    // Pulls the whole text; false when the reader leaves it to the tree parser.
    bool Pull(XmlPullReader& reader)
    {
        for (;;)
        {
            const XmlPullEvent event = reader.Next();
            if (event == XML_PULL_DONE)
            {
                return true;
            }
            if (event == XML_PULL_STOPPED)
            {
                return false;
            }
            if (event == XML_PULL_END)
            {
                events_.push_back(PulledEvent{nullptr, nullptr, -1, false});
                continue;
            }
            const bool declaration = reader.IsDeclaration();
            events_.push_back(
                PulledEvent{reader.Name(), reader.Attributes(), reader.AttributeCount(), declaration});
            // Declarations anywhere but alone first at the top bring in the tree's rules for the document
            // node.
            if (reader.Depth() == 1)
            {
                ++top_elements_;
                if (top_elements_ == 1)
                {
                    leading_declaration_ = declaration;
                }
                else
                {
                    tree_rules_ = tree_rules_ || declaration || leading_declaration_;
                }
            }
            else
            {
                tree_rules_ = tree_rules_ || declaration;
            }
        }
    }
    // Whether the text holds an element at all.
    bool AnyElement() const { return top_elements_ > 0; }
    // Whether the text must be read from the tree for where its declarations stand.
    bool NeedsTreeRules() const { return tree_rules_; }

    bool NextChild(ElementView& view)
    {
        // Past the last event every element still open ends.
        if (next_ >= events_.size() || events_[next_].IsEnd())
        {
            next_ += next_ < events_.size() ? 1 : 0;
            --depth_;
            return false;
        }
        const PulledEvent& event = events_[next_++];
        view = ElementView{event.name, event.declaration, nullptr, event.attributes, event.count, true};
        ++depth_;
        return true;
    }
    void Skip()
    {
        size_t open = 1;
        while (open > 0 && next_ < events_.size())
        {
            open += events_[next_++].IsEnd() ? static_cast<size_t>(-1) : 1;
        }
        --depth_;
    }
    size_t Depth() const { return depth_; }

  private:
    PulledEvents events_;
    size_t next_;
    size_t depth_; // open elements, the top counted
    size_t top_elements_ = 0;
    bool leading_declaration_ = false;
    bool tree_rules_ = false;
};

uint32_t FindOrAddPack(CoreRender& core, const char* name)
{
    uint32_t index = core.FindPack(name);
    if (index == PACK_NONE)
    {
        if (Pack* pack = core.AddPack(name))
        {
            index = pack->index;
        }
    }
    return index;
}

// The names of the "Variable" elements around an element, innermost first.
struct VariableChain
{
    std::string name;
    const VariableChain* outer;
};

// The kind variable each component attribute name stands for, looked up once per kind and name: a build
// names the same few variables of a kind in every component. A kind's variables only grow (a "System"
// element adds script variables), so a kind whose count changed is looked up afresh.
class VariableNames
{
  public:
    // The last number text a component gave one variable of a kind, with what its conversion gave: the
    // components of a kind mostly give a variable the same text again (a scale "1 1 1", a light's type, a
    // colour), which is then taken from here instead of being converted again.
    struct LastNumber
    {
        // The pull reader's value, which may be read a word at a time past its end; null when there is none.
        // A build's reader keeps every element's names and values for its life (KEEP_ALL: those decoded
        // apart too), so the text stands for the whole read; with KEEP_CURRENT it would not.
        const char* text = nullptr;
        uint32_t type_word = 0;
        bool converted = false; // XmlNumber's result
        int32_t integer = 0;
        uint8_t boolean = 0; // integer as a boolean's byte
        float floats[4] = {0, 0, 0, 0};

        // The value as SetFoundComponentValue takes it, or null when the text gave none.
        const void* Value() const
        {
            if (!converted)
            {
                return nullptr;
            }
            const uint32_t type = type_word & VARIABLE_TYPE_MASK;
            return type == VARIABLE_BOOLEAN   ? static_cast<const void*>(&boolean)
                   : type == VARIABLE_INTEGER ? static_cast<const void*>(&integer)
                                              : static_cast<const void*>(floats);
        }
    };

    struct Named
    {
        std::string name;
        PaddedName padded;
        uint32_t variable;
        LastNumber last;
        // What the variable's descriptor tells, taken when the name is first met: a kind's variables keep
        // their types, and one whose count changed is looked up afresh.
        bool settable = false;  // a variable that a code addresses
        bool number = false;    // its value is converted from the text, not taken as a text
        uint32_t type_word = 0; // its value type with its hint byte
        // Where a number goes in an instance while a build is read: the variable's packed type, whether it
        // is written in place (IsPlainPackedType) and its offset.
        uint32_t packed_type = 0;
        bool plain = false;
        uint16_t offset = 0;
    };

  private:
    struct Kind
    {
        const ComponentType* kind = nullptr;
        uint32_t count = 0;
        size_t next = 0;
        std::vector<Named> names;
    };

  public:
    // The names of a kind as they stand, for the attributes of one component: null when the kind's
    // variables changed since (or were never looked at), for Find to look up afresh. Valid while no handler
    // runs and no other kind is looked at.
    Kind* NamesOf(uint32_t kind_index, const ComponentType& kind)
    {
        if (kind_index < kinds_.size())
        {
            Kind& entry = kinds_[kind_index];
            if (entry.kind == &kind && entry.count == kind.GetVariableCount())
            {
                return &entry;
            }
        }
        return nullptr;
    }

    // Find for the attributes of one component, with the kind's names taken once by NamesOf: the name after
    // the last one found, in place at the caller, else FindAny (after which entry holds the names it kept).
    inline __attribute__((always_inline)) Named& FindIn(Kind*& entry, uint32_t kind_index,
                                                        const ComponentType& kind, const char* name, bool words)
    {
        if (entry != nullptr)
        {
            // Pointers instead of a count: the size of a vector of these is a division.
            Named* const first = entry->names.data();
            Named* const end = first + (entry->names.end() - entry->names.begin());
            // After the last name the first comes again, with the next component of the kind.
            Named* at = first + entry->next;
            at = at < end ? at : first;
            if (at != end && at->padded.length < PaddedName::ROOM && IsName(name, words, at->padded))
            {
                entry->next = static_cast<size_t>(at - first) + 1;
                return *at;
            }
        }
        Named& found = FindAny(kind_index, kind, name, words);
        entry = &kinds_[kind_index];
        return found;
    }

    // The variable of kind that name stands for (FindVariable's answer), with the last number it was given.
    // Valid until the next call. FindIn takes the usual case in place at the caller: the name after the
    // last one found, of a kind whose variables are as they were; the rest comes here.
    __attribute__((noinline)) Named& FindAny(uint32_t kind_index, const ComponentType& kind, const char* name,
                                             bool words)
    {
        if (kind_index >= kinds_.size())
        {
            kinds_.resize(kind_index + 1);
        }
        Kind& entry = kinds_[kind_index];
        const uint32_t count = kind.GetVariableCount();
        if (entry.kind != &kind || entry.count != count)
        {
            entry.kind = &kind;
            entry.count = count;
            entry.names.clear();
        }
        // Components of a kind name their variables in the same order: the name after the last one found
        // is tried first.
        const size_t count_named = entry.names.size();
        size_t at = entry.next < count_named ? entry.next : 0;
        for (size_t tried = 0; tried < count_named; ++tried, at = at + 1 < count_named ? at + 1 : 0)
        {
            Named& named = entry.names[at];
            if (named.padded.length < PaddedName::ROOM ? IsName(name, words, named.padded)
                                                       : SameName(named.name.c_str(), name))
            {
                entry.next = at + 1;
                return named;
            }
        }
        Named added{name, Padded(name), kind.FindVariable(name), LastNumber{}};
        if (const VariableDescriptor* descriptor = kind.GetVariable(added.variable))
        {
            const uint32_t type = ValueTypeOfVariable(descriptor->type_word);
            added.settable = added.variable < MAX_KIND_VARIABLES;
            added.number = !IsTextType(static_cast<uint8_t>(type));
            added.type_word = type | (descriptor->type_word & VARIABLE_HINT_MASK);
            added.packed_type = descriptor->Type();
            added.plain = IsPlainPackedType(descriptor->Type());
            added.offset = descriptor->offset;
        }
        entry.names.push_back(std::move(added));
        entry.next = count_named + 1;
        return entry.names.back();
    }

    // XmlVariableType's answer for word: every "Variable" element names one of a few type words, which are
    // kept with their answers as they come (a text that may not be read a word at a time, or one longer than
    // the padding, is looked up each time).
    uint32_t VariableType(const char* word, bool words)
    {
        if (!words || word == nullptr)
        {
            return XmlVariableType(word);
        }
        for (const TypeWord& known : type_words_)
        {
            if (known.padded.bytes[0] == word[0] && IsName(word, true, known.padded))
            {
                return known.type;
            }
        }
        const uint32_t type = XmlVariableType(word);
        const PaddedName padded = PaddedWords(word);
        if (padded.length < PaddedName::ROOM && type_words_.size() < MAX_TYPE_WORDS)
        {
            type_words_.push_back(TypeWord{padded, type});
        }
        return type;
    }

    // The kind World::FindComponentType gives for name: a build adds components of a few kinds by the
    // thousand. The answers are kept while the World's kinds stay the same ones.
    ComponentType* FindKind(World& world, const char* name, bool words)
    {
        const uint32_t kind_count = world.GetComponentTypeCount();
        if (kind_count != kind_count_)
        {
            kind_count_ = kind_count;
            found_kinds_.clear();
        }
        for (const FoundKind& found : found_kinds_)
        {
            if (world.GetComponentType(found.index) == found.kind &&
                found.kind->GetNameKey() == found.name_key &&
                (found.padded.length < PaddedName::ROOM ? IsName(name, words, found.padded)
                                                        : SameName(found.kind->GetName().CStr(), name)))
            {
                return found.kind;
            }
        }
        ComponentType* kind = world.FindComponentType(name);
        if (kind != nullptr && found_kinds_.size() < MAX_FOUND_KINDS)
        {
            found_kinds_.push_back(
                FoundKind{kind, kind->GetKindIndex(), kind->GetNameKey(), Padded(kind->GetName().CStr())});
        }
        return kind;
    }

    // FindOrAddPack's answer for name: a build's entities name the same pack or two by the thousand, and each
    // look-up compared the name with every pack's. The last answer holds while the same pack object stands
    // at its index, with that name, among as many packs: packs are only appended, or removed (which moves
    // every later one down), and keep their names, so no pack before it can have come to hold the name.
    uint32_t FindPack(CoreRender& core, const char* name)
    {
        if (last_pack_ != nullptr && core.GetPackCount() == last_pack_count_ &&
            core.GetPack(last_pack_index_) == last_pack_)
        {
            const char* own = last_pack_->name.CStr();
            if (SameName(own != nullptr ? own : "", name))
            {
                return last_pack_index_;
            }
        }
        const uint32_t index = FindOrAddPack(core, name);
        last_pack_index_ = index;
        last_pack_ = core.GetPack(index);
        last_pack_count_ = core.GetPackCount();
        return index;
    }

  private:
    struct FoundKind
    {
        ComponentType* kind;
        uint32_t index;
        uint32_t name_key;
        PaddedName padded; // of the kind's name when it was found
    };
    static const size_t MAX_FOUND_KINDS = 16;
    std::vector<Kind> kinds_;
    std::vector<FoundKind> found_kinds_;
    struct TypeWord
    {
        PaddedName padded;
        uint32_t type;
    };
    static const size_t MAX_TYPE_WORDS = 32;
    std::vector<TypeWord> type_words_;
    uint32_t kind_count_ = 0;
    const Pack* last_pack_ = nullptr; // compared, never read, until found at its index again
    uint32_t last_pack_index_ = 0;
    uint32_t last_pack_count_ = 0;
};

// An element is read with an entity (given by handle: handlers that run while flags are set may change the
// entity table) or with a script kind.
struct Context
{
    World& world;
    EntityHandle entity;
    ComponentType* kind;
    VariableNames& names;
    const VariableChain* chain;
    DroppedComponents* dropped; // or null

    Entity* GetEntity() const { return entity != 0 ? world.GetEntity(entity) : nullptr; }
    Context With(EntityHandle other_entity, ComponentType* other_kind) const
    {
        return Context{world, other_entity, other_kind, names, nullptr, dropped};
    }
};

template <typename Elements> void ReadChildren(Elements& elements, const Context& context);

// The values of several attributes of an element in one pass over its attributes, each as GetOr gives it:
// the first attribute of that name without regard to case; an absent or bare one keeps the default already
// in values. Entities and variables come by the ten thousand, their attributes mostly written in the order
// of names and in its case: the name after the last one found is tried first, byte for byte.
template <size_t N>
void ReadAttributes(const ElementView& element, const PaddedName (&names)[N], const char* (&values)[N])
{
    bool found[N] = {};
    size_t left = N;
    size_t guess = 0;
    const int count = element.count;
    int i = 0;
    if (element.words && element.attributes != nullptr)
    {
        // Written in the order of names and in its case, as tools write them: each attribute is the next name
        // or the one after it, one word compare each (and then the first attribute of that name, as the names
        // differ in more than case and every earlier one was of an earlier name). The first that is neither
        // goes to the search below, with the names before it found.
        const XmlAttribute* attributes = element.attributes;
        size_t matched = 0;
        for (; i < count && guess < N; ++i)
        {
            const XmlAttribute attribute = attributes[i];
            if (attribute.name == nullptr)
            {
                break;
            }
            size_t k = guess;
            if (!IsName(attribute.name, true, names[k]))
            {
                // A name left out (an attribute written only where it differs from its default) is passed
                // over: the one after it is tried as well.
                if (k + 1 >= N || !IsName(attribute.name, true, names[k + 1]))
                {
                    break;
                }
                ++k;
            }
            found[k] = true;
            ++matched;
            guess = k + 1;
            if (attribute.value != nullptr)
            {
                values[k] = attribute.value;
            }
        }
        left = N - matched;
    }
    for (; i < count && left > 0; ++i)
    {
        const XmlAttribute attribute = element.Nth(i);
        if (attribute.name == nullptr)
        {
            continue;
        }
        size_t k = guess;
        if (k >= N || found[k] || !IsName(attribute.name, element.words, names[k]))
        {
            // The first letters, folded as the whole comparison folds them, rule out the other names at once.
            const uint8_t first = xml_chars::kFold[static_cast<uint8_t>(attribute.name[0])];
            for (k = 0; k < N; ++k)
            {
                if (!found[k] && xml_chars::kFold[static_cast<uint8_t>(names[k].bytes[0])] == first &&
                    xml_chars::NamesEqual(attribute.name, names[k].bytes))
                {
                    break;
                }
            }
            if (k == N)
            {
                continue;
            }
        }
        found[k] = true;
        --left;
        guess = k + 1;
        if (attribute.value != nullptr)
        {
            values[k] = attribute.value;
        }
    }
}

// An attribute text in the buffer form of its value type (variable_value.h): texts go in as they stand,
// numbers are converted into the fields here, without a BuildValue's text and bytes. Null for the types
// without a value from text (containers, script code, words).
class TextValue
{
  public:
    TextValue(const char* text, uint32_t type_word, bool enum_names)
    {
        const uint32_t type = type_word & VARIABLE_TYPE_MASK;
        if (IsTextType(static_cast<uint8_t>(type)))
        {
            pointer_ = text_.emplace(type, text).Get();
            return;
        }
        if (XmlNumber(text, type_word, enum_names, integer_, floats_))
        {
            PointAtNumber(type);
        }
    }
    TextValue(const TextValue&) = delete;
    TextValue& operator=(const TextValue&) = delete;

    const void* Get() const { return pointer_; }

  private:
    void PointAtNumber(uint32_t type)
    {
        boolean_ = integer_ != 0 ? 1 : 0;
        pointer_ = type == VARIABLE_BOOLEAN   ? static_cast<const void*>(&boolean_)
                   : type == VARIABLE_INTEGER ? static_cast<const void*>(&integer_)
                                              : static_cast<const void*>(floats_);
    }

    int32_t integer_ = 0;
    uint8_t boolean_ = 0;
    float floats_[4] = {0, 0, 0, 0};
    std::optional<BuildValueBuffer> text_;
    const void* pointer_ = nullptr;
};

void SetValueFromText(Entity* entity, VariableCode code, uint32_t type_word, const char* text,
                      bool enum_names)
{
    const TextValue value(text, ValueTypeOfCode(code) | (type_word & VARIABLE_HINT_MASK), enum_names);
    if (value.Get() != nullptr)
    {
        entity->SetValue(code, value.Get());
    }
}

ScriptCodeValue DecodeScript(World& world, const ElementView& element)
{
    ScriptCodeValue value;
    value.extra = 1;
    const char* text = element.Get("bytecode");
    const int size = text != nullptr && text[0] != '\0' ? XmlBase64::DecodeSize(text) : 0;
    if (size > 0)
    {
        ValuePool& pool = world.GetValuePool();
        value.code = pool.NewBlock(static_cast<size_t>(size));
        value.size = static_cast<uint32_t>(size);
        XmlBase64::Decode(text, pool.BlockData(value.code), size);
    }
    return value;
}

template <typename Elements>
void ReadEntity(Elements& elements, const ElementView& element, const Context& context)
{
    Entity* parent = context.GetEntity();
    if (parent == nullptr)
    {
        return;
    }
    static const PaddedName NAMES[] = {Padded("name"), Padded("present"), Padded("show"), Padded("active"),
                                       Padded("packs")};
    const char* values[] = {"Noname", "true", "true", "true", ""};
    ReadAttributes(element, NAMES, values);
    Entity* child = parent->AddChild(values[0]);
    if (child == nullptr)
    {
        return;
    }
    const EntityHandle handle = child->GetHandle();
    const std::pair<int, const char*> flags[] = {
        {FLAG_PRESENT, values[1]}, {FLAG_SHOW, values[2]}, {FLAG_ACTIVE, values[3]}};
    // Setting a flag can run handlers: the entity is fetched again after each change. A flag that already has
    // its value (a new entity's are all set) changes nothing.
    const bool fresh =
        child->TakeStartFlags(XmlBoolean(values[1]), XmlBoolean(values[2]), XmlBoolean(values[3]));
    Entity* flagged = fresh ? nullptr : child;
    for (const auto& flag : flags)
    {
        const bool value = XmlBoolean(flag.second);
        if (flagged != nullptr && flagged->GetFlag(flag.first) != value)
        {
            flagged->SetFlag(flag.first, value);
            flagged = context.world.GetEntity(handle);
        }
    }
    CoreRender& core = *context.world.GetCore();
    ForEachXmlPackName(values[4],
                       [&](const char* pack)
                       {
                           // The index found or added is the one a look-up by the name gives.
                           const uint32_t index = context.names.FindPack(core, pack);
                           if (Entity* entity = context.world.GetEntity(handle))
                           {
                               entity->AddPack(index & 0xFF);
                           }
                       });
    ReadChildren(elements, context.With(handle, nullptr));
}

template <typename Elements>
void ReadComponent(Elements& elements, const ElementView& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    const XmlAttribute first = element.At(0);
    const char* kind_name = first.name != nullptr ? (first.value != nullptr ? first.value : "") : "Noname";
    // Only the element's own texts may be read past their ends.
    const bool words = element.words && first.name != nullptr && first.value != nullptr;
    ComponentType* found =
        entity != nullptr ? context.names.FindKind(context.world, kind_name, words) : nullptr;
    if (entity != nullptr && found == nullptr && context.dropped != nullptr)
    {
        context.dropped->Note(kind_name, std::strlen(kind_name));
    }
    const ComponentHandle component = found != nullptr ? entity->AddComponent(*found) : COMPONENT_NONE;
    if (component == COMPONENT_NONE)
    {
        return;
    }
    // The component is of the kind found: its index is the handle's upper half.
    ComponentType* kind = found;
    const uint32_t kind_index = component >> 16;
    // The component's slot and each variable as MakeVariableCode by name would address them, found once
    // for the component and once per kind and name: past what a code addresses nothing is set.
    const uint32_t slot = entity->FindComponentSlot(component);
    // While a build is read a number runs no handler: it goes straight into the new instance, which holds
    // still until the next instance of its kind is made, as SetInstanceValue copies it (its changed bit is
    // set again). So the instance, the kind's names and the entity are taken once for the component and
    // again only after a value that went through the entity, which may have run handlers; the changed bit
    // is set before that and at the end.
    const bool building = context.world.IsBuildReading();
    VariableNames& names = context.names;
    auto* kind_names = names.NamesOf(kind_index, *kind);
    uint8_t* instance = building ? kind->GetInstanceData(component) : nullptr;
    bool changed = false;
    auto set_through_entity = [&](uint32_t variable, const void* value)
    {
        if (changed)
        {
            kind->SetChanged(component, true);
            changed = false;
        }
        entity->SetFoundComponentValue(*kind, component, slot, variable, value);
        entity = context.GetEntity();
        kind_names = names.NamesOf(kind_index, *kind);
        instance = building ? kind->GetInstanceData(component) : nullptr;
    };
    for (int i = 1; i < element.count && slot <= variable_code::MAX_SLOT && entity != nullptr; ++i)
    {
        const XmlAttribute attribute = element.Nth(i);
        if (attribute.name == nullptr)
        {
            continue;
        }
        VariableNames::Named& named = names.FindIn(kind_names, kind_index, *kind, attribute.name, element.words);
        const uint32_t variable = named.variable;
        if (!named.settable)
        {
            continue;
        }
        const uint32_t type_word = named.type_word;
        if (element.words && attribute.value != nullptr && named.number)
        {
            VariableNames::LastNumber& last = named.last;
            if (last.type_word != type_word || last.text == nullptr || !SameWords(attribute.value, last.text))
            {
                last.converted = XmlNumber(attribute.value, type_word, true, last.integer, last.floats);
                last.boolean = last.integer != 0 ? 1 : 0;
                last.type_word = type_word;
                last.text = attribute.value;
            }
            const void* value = last.Value();
            if (value != nullptr && instance != nullptr && named.plain)
            {
                WritePlainPackedValue(instance + named.offset, named.packed_type, value);
                changed = true;
            }
            else if (value != nullptr)
            {
                set_through_entity(variable, value);
            }
            continue;
        }
        const TextValue value(attribute.value, type_word, true);
        if (value.Get() != nullptr)
        {
            set_through_entity(variable, value.Get());
        }
    }
    if (changed)
    {
        kind->SetChanged(component, true);
    }
    ReadChildren(elements, context.With(context.entity, context.kind));
}

void ReadArray(const ElementView& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    if (entity == nullptr)
    {
        return;
    }
    const char* name = element.GetOr("name", "Noname");
    const long size_text = std::strtol(element.GetOr("size", "0"), nullptr, 10);
    // Indices of a code run to 32767.
    const uint32_t size = size_text > 0 ? static_cast<uint32_t>(size_text > 0x7FFF ? 0x7FFF : size_text) : 0;
    const VariableCode code = entity->FindVariableCode(name, 0);
    if (code == 0)
    {
        return;
    }
    if ((code & 0x80000000u) != 0 && (code & 0x40000000u) != 0)
    {
        entity->EditComponentArray(code, nullptr, size, ARRAY_RESIZE);
    }
    for (uint32_t i = 0; i < size; ++i)
    {
        entity = context.GetEntity();
        if (entity == nullptr)
        {
            return;
        }
        const uint16_t index = static_cast<uint16_t>(i);
        int status = 0;
        const VariableCode element_code = entity->ResolveVariablePath(name, 0, 1, &index, &status);
        if (element_code != 0)
        {
            const std::string key = "m" + std::to_string(i);
            SetValueFromText(entity, element_code, 0, element.GetOr(key.c_str(), "0"), false);
        }
    }
}

// The attribute list a "Variable" goes into: its enclosing "Variable" elements, found by name from the
// outermost inwards.
VariableCode VariableContainer(const VariableChain* chain, Entity& entity)
{
    if (chain == nullptr)
    {
        return 0;
    }
    return entity.FindVariableCode(chain->name.c_str(), VariableContainer(chain->outer, entity));
}

template <typename Elements>
void ReadEntityVariable(Elements& elements, const ElementView& element, const Context& context)
{
    Entity* entity = context.GetEntity();
    static const PaddedName NAMES[] = {Padded("name"), Padded("type"), Padded("value")};
    static const char* const NO_TYPE = "none";
    static const char* const NO_VALUE = "0";
    const char* values[] = {"Noname", NO_TYPE, NO_VALUE};
    ReadAttributes(element, NAMES, values);
    // Only the element's own texts may be read past their ends.
    const uint32_t type = context.names.VariableType(values[1], element.words && values[1] != NO_TYPE);
    if (entity == nullptr || type == VARIABLE_NONE)
    {
        return;
    }
    const char* name = values[0];
    const VariableCode container = VariableContainer(context.chain, *entity);
    if (IsContainerType(type))
    {
        entity->AddAttribute(name, type, nullptr, container);
        // The element's own name outlives its attributes, which the next element read replaces.
        const VariableChain chain{name, context.chain};
        ReadChildren(elements, Context{context.world, context.entity, context.kind, context.names, &chain,
                                       context.dropped});
        return;
    }
    if (OwnsStrings(type))
    {
        entity->AddTextAttribute(name, type, values[2],
                                 TextLength(values[2], element.words && values[2] != NO_VALUE), container);
        return;
    }
    const TextValue value(values[2], type, false);
    entity->AddAttribute(name, type, value.Get(), container);
}

void ReadKindVariable(const ElementView& element, const Context& context)
{
    const uint32_t type = XmlVariableType(element.GetOr("type", "none"));
    if (type == VARIABLE_NONE || type == VARIABLE_STRUCT)
    {
        return;
    }
    const char* name = element.GetOr("name", "Noname");
    if (IsArrayType(type))
    {
        context.kind->AddVariable(name, type, nullptr, name[0] == '@');
        return;
    }
    const TextValue value(element.GetOr("value", "0"), type, false);
    context.kind->AddVariable(name, type, value.Get(), name[0] == '@');
}

void ReadScript(const ElementView& element, const Context& context)
{
    const char* name = element.GetOr("name", "Noname");
    ScriptCodeValue code = DecodeScript(context.world, element);
    if (Entity* entity = context.GetEntity())
    {
        entity->AddAttribute(name, VARIABLE_SCRIPT_CODE, &code, 0);
    }
    else if (context.kind != nullptr)
    {
        context.kind->AddVariable(name, VARIABLE_SCRIPT_CODE, &code, name[0] == '@');
    }
}

void ReadResource(const ElementView& element, const Context& context)
{
    const XmlResourceType type = XmlResourceTypeOf(element.GetOr("type", "none"));
    const char* name = element.GetOr("name", "Noname");
    CoreRender& core = *context.world.GetCore();
    ResourceHandle resource = core.FindResourceById(HashName(name), type.pack_type);
    if (resource == 0)
    {
        resource = core.RegisterResource(name, type.resource_type, type.pack_type, false);
    }
    if (resource == 0)
    {
        return;
    }
    ForEachXmlPackName(element.GetOr("packs", ""),
                       [&](const char* pack)
                       {
                           const uint32_t index = FindOrAddPack(core, pack);
                           if (index != PACK_NONE)
                           {
                               addResourcePack(resource, static_cast<int>(index));
                           }
                       });
}

template <typename Elements>
void ReadSystem(Elements& elements, const ElementView& element, const Context& context)
{
    World& world = context.world;
    const char* name = element.GetOr("name", "Noname");
    ComponentType* kind = world.FindComponentType(name);
    if (kind == nullptr)
    {
        kind = world.GetComponentType(world.RegisterComponentKind(name, KIND_CODE_SCRIPT, 0));
    }
    if (kind == nullptr)
    {
        return;
    }
    const std::pair<const char*, int> bits[] = {{"event_update", EVENT_FLAG_FRAME},
                                                {"event_key", EVENT_FLAG_KEY},
                                                {"event_motion", EVENT_FLAG_MOUSE},
                                                {"event_message", EVENT_FLAG_MESSAGE}};
    for (const auto& bit : bits)
    {
        kind->SetEventFlag(bit.second, XmlBoolean(element.GetOr(bit.first, "false")));
    }
    kind->SetUpdateOrder(
        static_cast<int32_t>(std::strtol(element.GetOr("system_priority", "30"), nullptr, 10)));
    ReadChildren(elements, context.With(0, kind));
}

void ReadEntityPacks(const ElementView& element, const Context& context)
{
    World& world = context.world;
    Entity* entity = world.FindEntityByPath(element.GetOr("path", "###_###"));
    if (entity == nullptr)
    {
        return;
    }
    const EntityHandle handle = entity->GetHandle();
    CoreRender& core = *world.GetCore();
    ForEachXmlPackName(element.GetOr("packs", ""),
                       [&](const char* pack)
                       {
                           const uint32_t index = core.FindPack(pack);
                           Entity* member = world.GetEntity(handle);
                           if (index == PACK_NONE || member == nullptr || member->HasPackByName(pack))
                           {
                               return;
                           }
                           member->AddPackByName(pack);
                           // An entity counts a load of each of its packs when its node is made and gives it
                           // back when the node goes: one that has its node already counts the new pack now.
                           // One still waiting for its node (as while a build is read) counts it then, as
                           // the binary form's members do.
                           if (member->GetNode() != 0)
                           {
                               core.LoadPack(index, false);
                           }
                       });
}

// The elements a build holds, told apart by their first letter before one comparison of the whole name:
// every element of a build passes here, and a chain of comparisons cost more than applying most of them.
enum BuildElement
{
    ELEMENT_UNKNOWN,
    ELEMENT_ROOT,
    ELEMENT_ENTITY,
    ELEMENT_COMPONENT,
    ELEMENT_ARRAY,
    ELEMENT_VARIABLE,
    ELEMENT_SCRIPT,
    ELEMENT_RESOURCE,
    ELEMENT_SYSTEM,
    ELEMENT_PACK,
    ELEMENT_ENTITY_PACKS,
    ELEMENT_ENTITY_COMPONENTS,
    ELEMENT_TEXTS_FILE,
    ELEMENT_DATA_DIRECTORY,
    ELEMENT_DUBBING_DIRECTORY,
    ELEMENT_IGNORE_PACK_FILES,
};

BuildElement ElementOf(const char* name, bool words)
{
    struct Named
    {
        PaddedName name;
        BuildElement element;
    };
    static const Named NAMES[] = {
        {Padded("Entity"), ELEMENT_ENTITY},
        {Padded("Component"), ELEMENT_COMPONENT},
        {Padded("Variable"), ELEMENT_VARIABLE},
        {Padded("Array"), ELEMENT_ARRAY},
        {Padded("Script"), ELEMENT_SCRIPT},
        {Padded("Resource"), ELEMENT_RESOURCE},
        {Padded("Root"), ELEMENT_ROOT},
        {Padded("System"), ELEMENT_SYSTEM},
        {Padded("Pack"), ELEMENT_PACK},
        {Padded("EntityPacks"), ELEMENT_ENTITY_PACKS},
        {Padded("EntityComponents"), ELEMENT_ENTITY_COMPONENTS},
        {Padded("TextsFile"), ELEMENT_TEXTS_FILE},
        {Padded("DataDirectory"), ELEMENT_DATA_DIRECTORY},
        {Padded("DubbingDirectory"), ELEMENT_DUBBING_DIRECTORY},
        {Padded("IgnorePackFiles"), ELEMENT_IGNORE_PACK_FILES},
    };
    for (const Named& named : NAMES)
    {
        // Most names differ in their first byte.
        if (named.name.bytes[0] == name[0] && IsName(name, words, named.name))
        {
            return named.element;
        }
    }
    return ELEMENT_UNKNOWN;
}

template <typename Elements>
void ReadElement(Elements& elements, const ElementView& element, const Context& context)
{
    const char* name = element.name;
    if (name == nullptr)
    {
        return;
    }
    World& world = context.world;
    const bool in_entity = context.GetEntity() != nullptr;
    switch (ElementOf(name, element.words))
    {
    case ELEMENT_ROOT:
        if (in_entity)
        {
            const EntityHandle handle = context.entity;
            context.GetEntity()->SetFlag(FLAG_PRESENT_INHERITED, false);
            if (Entity* entity = world.GetEntity(handle))
            {
                entity->SetFlag(FLAG_PRESENT_INHERITED, true);
            }
            ReadChildren(elements, context.With(handle, nullptr));
        }
        break;
    // These three read nothing without a current entity.
    case ELEMENT_ENTITY:
        ReadEntity(elements, element, context);
        break;
    case ELEMENT_COMPONENT:
        ReadComponent(elements, element, context);
        break;
    case ELEMENT_ARRAY:
        ReadArray(element, context);
        break;
    case ELEMENT_VARIABLE:
        if (in_entity)
        {
            ReadEntityVariable(elements, element, context);
        }
        else if (context.kind != nullptr)
        {
            ReadKindVariable(element, context);
        }
        break;
    case ELEMENT_SCRIPT:
        ReadScript(element, context);
        break;
    case ELEMENT_RESOURCE:
        ReadResource(element, context);
        break;
    case ELEMENT_SYSTEM:
        ReadSystem(elements, element, context);
        break;
    case ELEMENT_PACK:
    {
        const uint32_t index = FindOrAddPack(*world.GetCore(), element.GetOr("name", "Noname"));
        if (Pack* pack = world.GetCore()->GetPack(index))
        {
            pack->from_file = XmlBoolean(element.GetOr("use_pack", "false")) ? 1 : 0;
            pack->declared = 1;
        }
        break;
    }
    case ELEMENT_ENTITY_PACKS:
        ReadEntityPacks(element, context);
        break;
    case ELEMENT_ENTITY_COMPONENTS:
        if (Entity* entity = world.FindEntityByPath(element.GetOr("path", "###_###")))
        {
            ReadChildren(elements, context.With(entity->GetHandle(), nullptr));
        }
        break;
    case ELEMENT_TEXTS_FILE:
        world.SetTextsFile(element.GetOr("filename", ""));
        break;
    case ELEMENT_DATA_DIRECTORY:
        world.SetGameFolder(element.GetOr("directory", ""));
        break;
    case ELEMENT_DUBBING_DIRECTORY:
        world.SetDubbingFolder(element.GetOr("directory", ""));
        break;
    case ELEMENT_IGNORE_PACK_FILES:
        world.GetCore()->SetIgnorePackFiles(XmlBoolean(element.GetOr("value", "false")));
        break;
    case ELEMENT_UNKNOWN:
        break;
    }
}

// Reads one element; one whose handler read no children is passed over whole.
template <typename Elements>
void ReadChildElement(Elements& elements, const ElementView& element, const Context& context)
{
    const size_t depth = elements.Depth();
    ReadElement(elements, element, context);
    if (elements.Depth() == depth)
    {
        elements.Skip();
    }
}

template <typename Elements> void ReadChildren(Elements& elements, const Context& context)
{
    ElementView element;
    while (elements.NextChild(element))
    {
        ReadChildElement(elements, element, context);
    }
}

// The line and column (from 1, in characters) of the end of text: where a document cut short stops.
XmlResults CutShortAt(const char* text)
{
    XmlResults place{XML_WARNING_UNMATCHED_END_TAG, 1, 1};
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '\n')
        {
            ++place.line;
            place.column = 1;
        }
        else if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
        {
            ++place.column;
        }
    }
    return place;
}

// The text reader was made on, as it was handed in, for the tree parser or a fault's place: the caller's
// own where it has it (text), else the reader's buffer with what the reader wrote there undone.
const char* OriginalText(XmlPullReader& reader, const char* text)
{
    if (text != nullptr)
    {
        return text;
    }
    reader.RestoreText();
    return reader.CopyBegin();
}

// Reads the elements of a text that the pull reader takes whole, as the tree of the same text would be read:
// the top elements in turn, or the elements inside a leading declaration. False when the text must be read
// from the tree (its result then decides), true when it was decided here; *any_element tells whether the text
// holds an element at all. A text cut short inside an element is no build: *fault says where, and nothing is
// read. text is the caller's copy of what reader reads, or null when the reader holds the only one.
bool PullBuild(XmlPullReader& reader, const char* text, const Context& context, bool* any_element,
               XmlResults* fault)
{
    PulledElements elements;
    if (!elements.Pull(reader))
    {
        return false;
    }
    if (reader.EndedInsideElement())
    {
        *fault = CutShortAt(OriginalText(reader, text));
        return true;
    }
    if (elements.NeedsTreeRules())
    {
        return false;
    }
    *any_element = elements.AnyElement();
    ElementView element;
    while (elements.NextChild(element))
    {
        if (element.declaration)
        {
            // The leading declaration holds the rest of the document: its children are the build.
            ReadChildren(elements, context);
            continue;
        }
        ReadChildElement(elements, element, context);
    }
    return true;
}

} // namespace

namespace
{

bool ReadTree(const XmlNode& node, Entity* entity, ComponentType* kind, DroppedComponents* dropped)
{
    if (entity == nullptr && kind == nullptr)
    {
        return false;
    }
    World& world = entity != nullptr ? entity->GetWorld() : kind->GetWorld();
    // A "Variable" element's children go into the attribute lists its enclosing "Variable" elements name,
    // node and its own enclosing ones too.
    std::deque<VariableChain> chains;
    const VariableChain* chain = nullptr;
    std::vector<XmlNode> variables;
    for (XmlNode parent = node; !parent.IsEmpty(); parent = parent.GetParent())
    {
        const char* parent_name = parent.GetName();
        if (parent_name == nullptr || std::strcmp(parent_name, "Variable") != 0)
        {
            break;
        }
        variables.push_back(parent);
    }
    for (auto it = variables.rbegin(); it != variables.rend(); ++it)
    {
        chains.push_back(VariableChain{it->GetAttributeOr("name", "Noname"), chain});
        chain = &chains.back();
    }
    VariableNames names;
    TreeElements elements(node);
    ReadChildren(elements, Context{world, Entity::HandleOf(entity), entity != nullptr ? nullptr : kind, names,
                                   chain, dropped});
    return true;
}

} // namespace

bool XmlBuildReader(const XmlNode& node, Entity* entity, ComponentType* kind)
{
    return ReadTree(node, entity, kind, nullptr);
}

namespace
{

// Reads the build that reader holds (null when there is no text; text is the caller's copy of it, or null
// when the reader holds the only one) into root.
bool ReadBuild(XmlPullReader* reader, const char* text, Entity* root, XmlResults* fault,
               DroppedComponents* dropped)
{
    XmlResults unused = {};
    XmlResults& results = fault != nullptr ? *fault : unused;
    results = XmlResults{XML_NO_ERROR, 0, 0};
    if (root == nullptr)
    {
        return false;
    }
    World& world = root->GetWorld();
    world.SetLoading(true);
    VariableNames names;
    const Context context{world, root->GetHandle(), nullptr, names, nullptr, dropped};
    bool any_element = false;
    if (reader != nullptr && PullBuild(*reader, text, context, &any_element, &results))
    {
        if (results.error == XML_NO_ERROR && !any_element)
        {
            results = XmlResults{XML_WARNING_NO_XML_TAG, 0, 0};
        }
        return results.error == XML_NO_ERROR;
    }
    const XmlNode document =
        XmlNode::ParseString(reader != nullptr ? OriginalText(*reader, text) : nullptr, nullptr, &results);
    // A parse error gives no tree, and a text without any tag is no build either. Nor is a document that
    // ends inside an element or closes one it never opened: a build cut short would play without what it
    // lost (its hero, its scripts) and without a word.
    if (document.IsEmpty() || results.error != XML_NO_ERROR)
    {
        return false;
    }
    if (!document.IsDeclaration() && document.GetName() != nullptr)
    {
        // The parser hands back a lone document element in place of the document: that element is read
        // itself, so a build that is one "Entity" still builds it under the root.
        TreeElements elements(document);
        const ElementView element{document.GetName(),           false, &document, nullptr,
                                  document.GetAttributeCount(), false};
        ReadElement(elements, element, context);
        return true;
    }
    XmlNode body = document;
    if (body.GetChildNode(0).IsDeclaration())
    {
        body = body.GetChildNode(0);
    }
    return ReadTree(body, root, nullptr, dropped);
}

} // namespace

bool ReadXmlBuild(const char* text, Entity* root, XmlResults* fault, DroppedComponents* dropped)
{
    if (text == nullptr)
    {
        return ReadBuild(nullptr, nullptr, root, fault, dropped);
    }
    XmlPullReader reader(text, XmlPullReader::KEEP_ALL);
    return ReadBuild(&reader, text, root, fault, dropped);
}

bool ReadXmlBuildInPlace(std::unique_ptr<char[]> text, size_t length, Entity* root, XmlResults* fault,
                         DroppedComponents* dropped)
{
    XmlPullReader reader(std::move(text), length, XmlPullReader::KEEP_ALL);
    return ReadBuild(&reader, nullptr, root, fault, dropped);
}
