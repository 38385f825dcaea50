// The forgiving XML reader: one pass over the text by index, never copying it; each name, value and text is
// copied once, into the document's arena. Elements are read with an explicit stack of open elements, so the
// depth of the text cannot exhaust the machine stack; their children, texts, clears and order entries gather
// on shared scratch stacks and move into exact-size arrays when the element completes.

#include "common/xml/xml_scan.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using xml_chars::EqualNoCase;
using xml_chars::IsSpace;
using xml_chars::NamesEqual;
using xml_chars::NextChar;
using xml_chars::NextCharIn;

namespace
{
using namespace xml_scan;

enum XmlTokenKind
{
    TOKEN_TEXT,
    TOKEN_QUOTED_TEXT,
    TOKEN_TAG_START,
    TOKEN_TAG_END,
    TOKEN_CLOSE_TAG,
    TOKEN_EQUALS,
    TOKEN_DECLARATION,
    TOKEN_SHORT_CLOSE,
    TOKEN_CLEAR,
    TOKEN_END,
};

struct Token
{
    XmlTokenKind kind;
    const char* start;
    size_t length;
    bool ampersand; // false when the token is known to hold no "&"
};

enum AttributeState
{
    EXPECT_NAME,
    EXPECT_EQUALS,
    EXPECT_VALUE,
};

struct Frame
{
    XmlNodeData* node;
    size_t childMark;
    size_t textMark;
    size_t clearMark;
    size_t orderMark;
    // The element name as written in the text (for comparing end tags without the copy's length), and
    // whether an end tag written exactly like it, directly followed by ">", can be taken as matching without
    // the token rules: not for the document node, nor for a name that opens with a quote or ends in "/",
    // whose token would be cut differently there.
    const char* nameInText;
    size_t nameLength;
    bool plainEnd;
};

// A growable array of plain entries whose push is one compare and one store.
template <typename T> class Scratch
{
  public:
    Scratch() : data_(nullptr), size_(0), capacity_(0) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { std::free(data_); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    T& back() { return data_[size_ - 1]; }
    T& emplace_back()
    {
        if (__builtin_expect(size_ == capacity_, 0))
            Grow();
        return data_[size_++];
    }
    void push_back(const T& entry) { emplace_back() = entry; }
    void pop_back() { --size_; }
    void resize(size_t smaller) { size_ = smaller; }

  private:
    __attribute__((noinline)) void Grow()
    {
        const size_t grown = capacity_ == 0 ? 64 : capacity_ * 2;
        T* bigger = static_cast<T*>(std::realloc(static_cast<void*>(data_), grown * sizeof(T)));
        if (bigger == nullptr)
            std::abort(); // out of memory is not recoverable for the tree's users
        data_ = bigger;
        capacity_ = grown;
    }

    T* data_;
    size_t size_;
    size_t capacity_;
};

// Decodes the text from start up to the next "<" or NUL at a character start straight into out (room bytes),
// leaving a byte for the NUL, and returns where it stopped with the decoded length; null when out is too
// small or an "&" starts no entity (the caller then takes the two-step way, which reports the error in its
// place). An entity never holds a "<", so bounding it by the text's end instead of the range's changes
// nothing.
const char* DecodeToTag(const char* start, const char* end, char* out, size_t room, size_t* length)
{
    char* o = out;
    char* const last = out + room - 1;
    const char* p = start;
    for (;;)
    {
        // Sixteen bytes at a time, each block stored as it stands and kept as far as it is plain: the bytes
        // past the plain ones are written again by whoever handles the byte that needs a look. Storing as it
        // goes, the text is read once and no run needs a copy of its own.
        while (end - p >= 16 && last - o >= 16)
        {
            const unsigned plain =
                CopyPlainPrefix16(p, static_cast<size_t>(end - p) + 1, o, static_cast<size_t>(last - o));
            o += plain;
            p += plain;
            if (plain < 16)
                break;
        }
        const uint8_t c = ClassOf(*p);
        if (c & CLASS_OUTSIDE_STOP)
        {
            *length = static_cast<size_t>(o - out);
            return p;
        }
        if (c & CLASS_AMPERSAND)
        {
            size_t used;
            if (o >= last || !ReadEntity(p, end, o, &used))
                return nullptr;
            ++o;
            p += used;
            continue;
        }
        const char* next = (c & CLASS_LEAD) ? NextChar(p) : p + 1;
        if (last - o < next - p)
            return nullptr;
        while (p < next)
            *o++ = *p++;
    }
}

// Whether the element of frame matches the tag name at text: its name equal without regard to case, and the
// text's next byte ends a name there. The document node matches nothing.
bool NameMatchesText(const Frame& frame, const char* text)
{
    if (frame.nameInText == nullptr)
        return false;
    const size_t n = frame.nameLength;
    // EqualNoCase stops at the first difference, so a shorter text is never read past its NUL.
    if (!EqualNoCase(frame.nameInText, text, n))
        return false;
    char next = text[n];
    return IsSpace(next) || next == '/' || next == '<' || next == '>' || next == '=';
}

class Parser
{
  public:
    Parser(const char* text, const char* end, XmlArena* arena)
        : cur_(text), end_(end), pendingHasAmpersand_(false), pendingBlank_(false), predecoded_(nullptr),
          predecodedLength_(0), pendingStart_(text), missingEndAt_(text), pendingName_(nullptr),
          error_(XML_NO_ERROR), arena_(arena), inside_(false), attributeState_(EXPECT_NAME), token_{},
          attributeName_(nullptr), attributeNameLength_(0), names_{}
    {
    }

    void Run(XmlNodeData* document);

    XmlError Error() const { return error_; }
    // Where reading stopped, and where the last missing end tag was noticed.
    const char* Place() const { return cur_; }
    const char* MissingEndPlace() const { return missingEndAt_; }

  private:
    bool StepOutside();
    bool StepInside();
    // Reads the next token into token_ and returns its kind.
    XmlTokenKind NextToken();
    // The rest of NextToken for a TEXT token starting at start.
    XmlTokenKind ReadTextToken(const char* start);
    XmlTokenKind SetToken(XmlTokenKind kind, const char* start, size_t length)
    {
        token_.kind = kind;
        token_.start = start;
        token_.length = length;
        token_.ampersand = true; // not known: look
        return kind;
    }
    void AtEnd();
    bool OpenElement(bool declaration);
    // OpenElement once its name is the TEXT token in token_.
    bool OpenNamedElement(bool declaration);
    // Reads the usual shape of a tag straight after the element name: name="value" pairs (either quote)
    // and the ">" or "/>" that ends it. At anything else it stops with cur_ on the start of that attribute
    // in the state expect a name, where the token rules read the rest of the tag exactly as they would have
    // read all of it.
    enum TagEnd
    {
        TAG_CLOSED,       // by ">"
        TAG_SHORT_CLOSED, // by "/>"
        TAG_OTHER,        // something else follows: the token rules go on
        TAG_FAILED,
    };
    TagEnd ReadPlainAttributes();
    // A record for a new child of parent, its name copied beside it.
    XmlNodeData* NewRecord(const char* name, size_t nameLength, bool declaration, XmlNodeData* parent);
    // The arena copy of an element name: an earlier copy of the same bytes when one is remembered.
    char* ElementName(const char* name, size_t nameLength);
    // Adds the attribute written [name, name + nameLength)="[value, close)" with one copy of both.
    bool AddPlainAttribute(const char* name, size_t nameLength, const char* value, const char* close,
                           bool ampersand);
    bool CloseTopElement();
    bool ReadEndTag();
    bool ReadClear(int clear);
    // Finds the end of the text before the next tag, decoding it on the way where it can (predecoded_).
    const char* ScanPendingText();
    bool AddPendingText(const char* end);
    void AppendText(char* text);
    // Adds the waiting attribute name with value, decoded when it may hold entities; without a value when
    // value is null.
    bool AddAttribute(const char* value, size_t valueLength, bool mayHoldEntities);
    void FinishAttributes();
    void Finish(const Frame& frame);
    // A NUL-terminated arena copy of n bytes of the text. Most names and values are short: those move as one
    // 16-byte block when the text and the arena have that much room, without a call.
    char* CopyOfText(const char* bytes, size_t n) { return XmlArenaCopy(arena_, bytes, n, TextRoom(bytes)); }
    // The bytes that may be read at p: the text up to its NUL.
    size_t TextRoom(const char* p) const { return static_cast<size_t>(end_ - p) + 1; }

    // A copy of [begin, end) with its entities decoded; null (error 12) for an unknown one.
    char* Decode(const char* begin, const char* end, bool mayHoldEntities);

    template <typename T> T* MoveToArena(Scratch<T>& scratch, size_t mark, int32_t* count);

    const char* cur_;
    const char* end_;          // the text's NUL
    bool pendingHasAmpersand_; // an "&" lies in the pending text
    bool pendingBlank_;        // the pending text is known to be white space only
    char* predecoded_;         // the pending text already decoded into the arena, not yet settled, or null
    size_t predecodedLength_;
    const char* pendingStart_;
    const char* missingEndAt_;
    const char* pendingName_; // an end tag still closing elements until one matches
    XmlError error_;
    XmlArena* arena_;

    bool inside_; // inside the tag of the innermost open element
    AttributeState attributeState_;
    Token token_;
    // The attribute name waiting for its value (bytes of the text).
    const char* attributeName_;
    size_t attributeNameLength_;

    Scratch<Frame> frames_;
    Scratch<XmlNodeData*> children_;
    Scratch<char*> texts_;
    Scratch<XmlClear> clears_;
    Scratch<int32_t> order_;
    // A document has many elements and few element names: the last copy of each name of up to 15 bytes is
    // remembered in a slot chosen by its length and first byte, and the elements of that name share it.
    struct RememberedName
    {
        char* copy;   // null for a free slot
        char key[16]; // the name's bytes, then zeros
    };
    static const size_t kNameSlots = 64;
    RememberedName names_[kNameSlots];
    Scratch<char*> attributes_; // stored attributes (XmlAttributeOf)
};

void Parser::Run(XmlNodeData* document)
{
    frames_.push_back(Frame{document, 0, 0, 0, 0, nullptr, 0, false});
    for (;;)
    {
        if (!(inside_ ? StepInside() : StepOutside()))
            break;
    }
    // Parsing stopped (end of text or an error): every element still open keeps what it has read.
    if (inside_)
        FinishAttributes();
    while (!frames_.empty())
    {
        Finish(frames_.back());
        frames_.pop_back();
    }
}

__attribute__((always_inline)) inline XmlTokenKind Parser::NextToken()
{
    const char* start = cur_;
    while (IsSpace(*start))
        ++start;
    cur_ = start;
    const char c = *start;
    switch (c)
    {
    case '\0':
        return SetToken(TOKEN_END, start, 0);
    case '<':
        // Every opening starts "<!", "<P" or "<S".
        if (start[1] == '!' || start[1] == 'P' || start[1] == 'S')
        {
            for (int i = 0; i < kClearTagCount; ++i)
            {
                const ClearTag& tag = kClearTags[i];
                if (tag.open[1] == start[1] && StartsWith(start + 2, tag.open + 2, tag.openLength - 2))
                {
                    cur_ = start + kClearTags[i].openLength;
                    return SetToken(TOKEN_CLEAR, start, static_cast<size_t>(i));
                }
            }
        }
        if (start[1] == '/' || start[1] == '?')
        {
            cur_ = start + 2;
            return SetToken(start[1] == '/' ? TOKEN_TAG_END : TOKEN_DECLARATION, start, 2);
        }
        cur_ = start + 1;
        return SetToken(TOKEN_TAG_START, start, 1);
    case '"':
    case '\'':
    {
        bool ampersand = false;
        const char* close = ScanQuoted(start, end_, &ampersand);
        if (close != nullptr)
        {
            cur_ = close + 1;
            SetToken(TOKEN_QUOTED_TEXT, start, static_cast<size_t>(cur_ - start));
            token_.ampersand = ampersand;
            return TOKEN_QUOTED_TEXT;
        }
        break; // the quote starts plain text
    }
    case '/':
        if (start[1] == '>')
        {
            cur_ = start + 2;
            return SetToken(TOKEN_SHORT_CLOSE, start, 2);
        }
        break;
    case '=':
        cur_ = start + 1;
        return SetToken(TOKEN_EQUALS, start, 1);
    case '>':
        cur_ = start + 1;
        return SetToken(TOKEN_CLOSE_TAG, start, 1);
    default:
        break;
    }
    return ReadTextToken(start);
}

XmlTokenKind Parser::ReadTextToken(const char* start)
{
    const char* q = ScanTextToken(start, &cur_);
    return SetToken(TOKEN_TEXT, start, static_cast<size_t>(q - start));
}

const char* Parser::ScanPendingText()
{
    predecoded_ = nullptr;
    pendingBlank_ = false;
    const char* start = cur_;
    while (IsSpace(*start))
        ++start;
    if (ClassOf(*start) & CLASS_OUTSIDE_STOP)
    {
        pendingBlank_ = true; // only white space: nothing to add
        return start;
    }
    // Decoding while scanning reads the text once; it needs the room, which the current block nearly always
    // has.
    char* out = XmlArenaReserveString(arena_, 256);
    size_t length = 0;
    const char* stop = DecodeToTag(start, end_, out, static_cast<size_t>(arena_->limit - out), &length);
    if (stop != nullptr)
    {
        predecoded_ = out;
        predecodedLength_ = length;
        return stop;
    }
    bool ampersand = false;
    stop = ScanToTag(cur_, end_, &ampersand);
    pendingHasAmpersand_ = ampersand;
    return stop;
}

bool Parser::StepOutside()
{
    // Between tags only "<" and the end matter; every other token is part of the pending text.
    const char* p = ScanPendingText();
    cur_ = p;
    if (*p == '\0')
    {
        AtEnd();
        return false;
    }
    // The usual start tag: "<" and a plain byte that opens neither a clear section nor another token.
    const char first = p[1];
    if (!(ClassOf(first) & (CLASS_TEXT_STOP | CLASS_QUOTE_STOP | CLASS_LEAD)) && first != '!' &&
        first != '?' && first != 'P' && first != 'S')
    {
        cur_ = p + 1;
        if (!pendingBlank_ && !AddPendingText(p))
            return false;
        ReadTextToken(p + 1);
        return OpenNamedElement(false);
    }
    const XmlTokenKind kind = NextToken();
    switch (kind)
    {
    case TOKEN_CLEAR:
        if (!pendingBlank_ && !AddPendingText(p))
            return false;
        if (!ReadClear(static_cast<int>(token_.length)))
            return false;
        pendingStart_ = cur_;
        return true;
    case TOKEN_TAG_END:
        if (!pendingBlank_ && !AddPendingText(p))
            return false;
        return ReadEndTag();
    case TOKEN_TAG_START:
    case TOKEN_DECLARATION:
        if (!pendingBlank_ && !AddPendingText(p))
            return false;
        return OpenElement(kind == TOKEN_DECLARATION);
    default:
        predecoded_ = nullptr;
        return true; // not reached: a "<" always starts one of the above
    }
}

void Parser::AtEnd()
{
    const Frame& frame = frames_.back();
    if (!frame.node->declaration && frame.node->parent != nullptr)
    {
        error_ = XML_WARNING_UNMATCHED_END_TAG;
        missingEndAt_ = cur_;
    }
    // Inside a tag the bytes since the last recorded start are the tag itself (and text already added).
    if (!inside_)
        AddPendingText(cur_);
}

bool Parser::OpenElement(bool declaration)
{
    if (NextToken() != TOKEN_TEXT)
    {
        error_ = XML_ERROR_MISSING_START_TAG_NAME;
        return false;
    }
    return OpenNamedElement(declaration);
}

bool Parser::OpenNamedElement(bool declaration)
{
    // The document node is frame 0, so the new element would stand at depth frames_.size().
    if (frames_.size() > static_cast<size_t>(XML_MAX_DEPTH))
    {
        error_ = XML_ERROR_UNEXPECTED_TOKEN;
        return false;
    }
    const char* name = token_.start;
    const size_t nameLength = token_.length;
    const Frame& parent = frames_.back();
    XmlNodeData* child = NewRecord(name, nameLength, declaration, parent.node);
    order_.push_back(static_cast<int32_t>(children_.size() - parent.childMark) * 4 + XML_ORDER_CHILD);
    children_.push_back(child);
    attributeState_ = EXPECT_NAME;
    const TagEnd end = ReadPlainAttributes();
    if (end == TAG_SHORT_CLOSED)
    {
        // Complete already: nothing can follow inside it, so it needs no frame.
        child->attributes = MoveToArena(attributes_, 0, &child->attributeCount);
        return true;
    }
    const bool plainEnd = name[0] != '"' && name[0] != '\'' && name[nameLength - 1] != '/';
    frames_.push_back(Frame{child, children_.size(), texts_.size(), clears_.size(), order_.size(), name,
                            nameLength, plainEnd});
    if (end == TAG_CLOSED)
    {
        child->attributes = MoveToArena(attributes_, 0, &child->attributeCount);
        return true;
    }
    inside_ = true;
    return end != TAG_FAILED;
}

XmlNodeData* Parser::NewRecord(const char* name, size_t nameLength, bool declaration, XmlNodeData* parent)
{
    XmlNodeData* data = static_cast<XmlNodeData*>(XmlArenaAllocate(arena_, sizeof(XmlNodeData)));
    XmlNodeInit(data, ElementName(name, nameLength), declaration, parent, arena_);
    return data;
}

char* Parser::ElementName(const char* name, size_t nameLength)
{
#if defined(__SSE2__)
    // The name's bytes, and zeros after them, are the key: one compare of sixteen bytes finds it.
    if (nameLength < 16 && end_ - name >= 16)
    {
        const __m128i keep =
            _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(nameLength)),
                           _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        const __m128i key = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name)), keep);
        const size_t slot = (static_cast<uint8_t>(name[0]) + nameLength * 7) % kNameSlots;
        RememberedName& remembered = names_[slot];
        if (remembered.copy != nullptr &&
            _mm_movemask_epi8(_mm_cmpeq_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(remembered.key)), key)) == 0xFFFF)
            return remembered.copy;
        char* copy = CopyOfText(name, nameLength);
        remembered.copy = copy;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(remembered.key), key);
        return copy;
    }
#endif
    return CopyOfText(name, nameLength);
}

Parser::TagEnd Parser::ReadPlainAttributes()
{
    const char* p = cur_;
    for (;;)
    {
        const PlainTagStep step = NextPlainTagStep(p, end_);
        switch (step.kind)
        {
        case PlainTagStep::CLOSE:
            cur_ = step.at + 1;
            pendingStart_ = cur_;
            return TAG_CLOSED;
        case PlainTagStep::SHORT_CLOSE:
            cur_ = step.at + 2;
            pendingStart_ = cur_;
            return TAG_SHORT_CLOSED;
        case PlainTagStep::OTHER:
            cur_ = step.at;
            return TAG_OTHER;
        case PlainTagStep::ATTRIBUTE:
            if (!AddPlainAttribute(step.at, static_cast<size_t>(step.nameEnd - step.at), step.nameEnd + 2,
                                   step.close, step.ampersand))
            {
                cur_ = step.close + 1;
                return TAG_FAILED;
            }
            p = step.close + 1;
            break;
        }
    }
}

bool Parser::AddPlainAttribute(const char* name, size_t nameLength, const char* value, const char* close,
                               bool ampersand)
{
    // The copy is the bytes from the name to the closing quote, with the "=" turned into the name's NUL and
    // the closing quote into the value's: the opening quote is left between them.
    const size_t span = static_cast<size_t>(close - name);
    XmlArena* arena = arena_;
    char* copy = arena->cursor;
    const size_t room = static_cast<size_t>(arena->limit - copy);
    if (room < span + 1 + kDecodeSlack)
    {
        XmlArenaGrow(arena, span + 1 + kDecodeSlack);
        copy = arena->cursor;
    }
    const size_t copyRoom = static_cast<size_t>(arena->limit - copy);
    // The text may be read up to its NUL.
    const size_t textRoom = static_cast<size_t>(end_ - name) + 1;
    size_t used = span + 1;
    if (!ampersand)
        XmlCopyBytes(copy, copyRoom, name, textRoom, span);
    else
    {
        // Decoding never lengthens the value, so the span's room holds it. The opening quote stays the
        // mark that a value follows.
        XmlCopyBytes(copy, copyRoom, name, textRoom, nameLength);
        copy[nameLength + 1] = value[-1];
        const size_t count = DecodeRange(value, close, end_, copy + nameLength + 2);
        if (count == SIZE_MAX)
        {
            error_ = XML_ERROR_UNKNOWN_CHARACTER_ENTITY;
            return false;
        }
        used = nameLength + 2 + count + 1;
    }
    copy[nameLength] = '\0';
    copy[used - 1] = '\0';
    arena->cursor = copy + used;
    attributes_.push_back(copy);
    return true;
}

bool Parser::ReadEndTag()
{
    const Frame& top = frames_.back();
    // The usual end tag: the open element's name as written, then ">".
    const char* t = cur_;
    if (top.plainEnd && static_cast<size_t>(end_ - t) > top.nameLength && t[top.nameLength] == '>' &&
        std::memcmp(t, top.nameInText, top.nameLength) == 0)
    {
        cur_ = t + top.nameLength + 1;
        pendingStart_ = cur_;
        return CloseTopElement();
    }
    if (NextToken() != TOKEN_TEXT)
    {
        error_ = XML_ERROR_MISSING_END_TAG_NAME;
        return false;
    }
    const char* name = token_.start;
    if (NextToken() != TOKEN_CLOSE_TAG)
    {
        error_ = XML_ERROR_MISSING_END_TAG_NAME;
        return false;
    }
    pendingStart_ = cur_;
    if (!NameMatchesText(frames_.back(), name))
    {
        // Forgiving: the open elements close until one matches this name.
        error_ = XML_WARNING_UNMATCHED_END_TAG;
        missingEndAt_ = cur_;
        pendingName_ = name;
        if (frames_.size() == 1)
            return false; // a stray end tag after the root ends the parse
    }
    return CloseTopElement();
}

// The innermost element is complete. While an unmatched end tag is pending, its enclosing elements close too,
// up to the one it names; reaching the document node means it names no open element at all.
bool Parser::CloseTopElement()
{
    Finish(frames_.back());
    frames_.pop_back();
    inside_ = false;
    while (pendingName_ != nullptr)
    {
        if (frames_.size() == 1)
        {
            error_ = XML_ERROR_UNMATCHED_END_TAG;
            return false;
        }
        if (NameMatchesText(frames_.back(), pendingName_))
            pendingName_ = nullptr;
        Finish(frames_.back());
        frames_.pop_back();
    }
    return true;
}

bool Parser::StepInside()
{
    const XmlTokenKind kind = NextToken();
    if (kind == TOKEN_END)
    {
        AtEnd();
        return false;
    }
    const bool declaration = frames_.back().node->declaration != 0;
    switch (attributeState_)
    {
    case EXPECT_NAME:
        if (kind == TOKEN_TEXT)
        {
            attributeName_ = token_.start;
            attributeNameLength_ = token_.length;
            attributeState_ = EXPECT_EQUALS;
            // The usual name="value": the "=" right after the name is the EQUALS token.
            if (*cur_ == '=')
            {
                ++cur_;
                attributeState_ = EXPECT_VALUE;
            }
            return true;
        }
        if (kind == TOKEN_CLOSE_TAG || kind == TOKEN_SHORT_CLOSE)
        {
            pendingStart_ = cur_;
            FinishAttributes();
            if (kind == TOKEN_SHORT_CLOSE)
                return CloseTopElement();
            inside_ = false;
            return true;
        }
        break;
    case EXPECT_EQUALS:
        if (kind == TOKEN_TEXT)
        {
            if (!AddAttribute(nullptr, 0, false))
                return false;
            attributeName_ = token_.start;
            attributeNameLength_ = token_.length;
            return true;
        }
        if (kind == TOKEN_CLOSE_TAG || kind == TOKEN_SHORT_CLOSE)
        {
            pendingStart_ = cur_;
            if (declaration && attributeNameLength_ > 0 && attributeName_[attributeNameLength_ - 1] == '?')
                --attributeNameLength_;
            if (attributeNameLength_ > 0 && !AddAttribute(nullptr, 0, false))
                return false;
            FinishAttributes();
            if (kind == TOKEN_SHORT_CLOSE)
                return CloseTopElement();
            inside_ = false;
            return true;
        }
        if (kind == TOKEN_EQUALS)
        {
            attributeState_ = EXPECT_VALUE;
            return true;
        }
        break;
    case EXPECT_VALUE:
        if (kind == TOKEN_TEXT || kind == TOKEN_QUOTED_TEXT)
        {
            const char* value = token_.start;
            size_t length = token_.length;
            if (declaration && length > 0 && value[length - 1] == '?')
                --length;
            if (attributeNameLength_ > 0)
            {
                if (kind == TOKEN_QUOTED_TEXT && length >= 2)
                {
                    ++value;
                    length -= 2;
                }
                const bool mayHoldEntities =
                    kind == TOKEN_QUOTED_TEXT ? token_.ampersand : std::memchr(value, '&', length) != nullptr;
                if (!AddAttribute(value, length, mayHoldEntities))
                    return false;
            }
            attributeState_ = EXPECT_NAME;
            return true;
        }
        break;
    }
    error_ = XML_ERROR_UNEXPECTED_TOKEN;
    return false;
}

bool Parser::ReadClear(int clear)
{
    const ClearTag& tag = kClearTags[clear];
    const char* valueStart = cur_;
    const char* close = nullptr;
    const char* closeTag = tag.close;
    if (clear == kDoctype)
    {
        const char* q = cur_;
        while (*q != '\0' && *q != '>' && *q != '<')
            q = NextChar(q);
        if (*q == '>')
            close = q;
        else if (*q == '<')
        {
            closeTag = kDoctypeSubsetClose;
            close = std::strstr(q, closeTag);
        }
    }
    else
        close = std::strstr(cur_, closeTag);
    if (close == nullptr)
    {
        error_ = XML_ERROR_UNMATCHED_CLEAR_TAG_END;
        return false;
    }
    const Frame& frame = frames_.back();
    char* value = CopyOfText(valueStart, static_cast<size_t>(close - valueStart));
    order_.push_back(static_cast<int32_t>(clears_.size() - frame.clearMark) * 4 + XML_ORDER_CLEAR);
    clears_.push_back(XmlClear{value, tag.open, closeTag});
    cur_ = close + std::strlen(closeTag);
    return true;
}

char* Parser::Decode(const char* begin, const char* end, bool mayHoldEntities)
{
    const size_t n = static_cast<size_t>(end - begin);
    if (!mayHoldEntities)
        return CopyOfText(begin, n);
    char* out = XmlArenaReserveString(arena_, n + 1 + kDecodeSlack);
    const size_t count = DecodeRange(begin, end, end_, out);
    if (count == SIZE_MAX)
    {
        XmlArenaSettle(arena_, out, 0);
        error_ = XML_ERROR_UNKNOWN_CHARACTER_ENTITY;
        return nullptr;
    }
    out[count] = '\0';
    XmlArenaSettle(arena_, out, count + 1);
    return out;
}

bool Parser::AddPendingText(const char* end)
{
    if (pendingBlank_)
        return true;
    if (predecoded_ != nullptr)
    {
        // Already decoded from its first non-blank byte on; the trailing white space was copied byte for byte
        // (no entity ends in white space), so it comes off the end of the copy.
        char* text = predecoded_;
        predecoded_ = nullptr;
        size_t tail = 0;
        while (end > pendingStart_ && IsSpace(end[-1]))
        {
            --end;
            ++tail;
        }
        const size_t length = predecodedLength_ - (tail < predecodedLength_ ? tail : predecodedLength_);
        text[length] = '\0';
        XmlArenaSettle(arena_, text, length + 1);
        AppendText(text);
        return true;
    }
    const char* begin = pendingStart_;
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
    if (begin == end)
        return true;
    char* text = Decode(begin, end, pendingHasAmpersand_);
    if (text == nullptr)
        return false;
    AppendText(text);
    return true;
}

void Parser::AppendText(char* text)
{
    const Frame& frame = frames_.back();
    order_.push_back(static_cast<int32_t>(texts_.size() - frame.textMark) * 4 + XML_ORDER_TEXT);
    texts_.push_back(text);
}

bool Parser::AddAttribute(const char* value, size_t valueLength, bool mayHoldEntities)
{
    // Stored as XmlAttributeOf reads it: the name, a NUL, the mark and the decoded value, in one piece.
    const size_t n = attributeNameLength_;
    const size_t need = n + 2 + (value != nullptr ? valueLength + 1 + kDecodeSlack : 0);
    char* stored = XmlArenaReserveString(arena_, need);
    const size_t room = static_cast<size_t>(arena_->limit - stored);
    XmlCopyBytes(stored, room, attributeName_, TextRoom(attributeName_), n);
    stored[n] = '\0';
    stored[n + 1] = '\0';
    size_t used = n + 2;
    if (value != nullptr)
    {
        stored[n + 1] = XML_VALUE_MARK;
        char* out = stored + used;
        size_t count = valueLength;
        if (!mayHoldEntities)
            XmlCopyBytes(out, room - used, value, TextRoom(value), valueLength);
        else
            count = DecodeRange(value, value + valueLength, end_, out);
        if (count == SIZE_MAX)
        {
            XmlArenaSettle(arena_, stored, 0);
            error_ = XML_ERROR_UNKNOWN_CHARACTER_ENTITY;
            return false;
        }
        out[count] = '\0';
        used += count + 1;
    }
    XmlArenaSettle(arena_, stored, used);
    attributes_.push_back(stored);
    return true;
}

template <typename T> T* Parser::MoveToArena(Scratch<T>& scratch, size_t mark, int32_t* count)
{
    const size_t n = scratch.size() - mark;
    *count = static_cast<int32_t>(n);
    if (n == 0)
        return nullptr;
    T* array = static_cast<T*>(XmlArenaAllocate(arena_, n * sizeof(T)));
    XmlCopyBytes(reinterpret_cast<char*>(array),
                 static_cast<size_t>(arena_->limit - reinterpret_cast<char*>(array)),
                 reinterpret_cast<const char*>(scratch.data() + mark),
                 (scratch.capacity() - mark) * sizeof(T), n * sizeof(T));
    scratch.resize(mark);
    return array;
}

void Parser::FinishAttributes()
{
    XmlNodeData* node = frames_.back().node;
    node->attributes = MoveToArena(attributes_, 0, &node->attributeCount);
}

void Parser::Finish(const Frame& frame)
{
    XmlNodeData* node = frame.node;
    node->children = MoveToArena(children_, frame.childMark, &node->childCount);
    if (texts_.size() == frame.textMark && clears_.size() == frame.clearMark)
    {
        // Children only: their order is the document order.
        order_.resize(frame.orderMark);
        return;
    }
    XmlContent* content = static_cast<XmlContent*>(XmlArenaAllocate(arena_, sizeof(XmlContent)));
    content->texts = MoveToArena(texts_, frame.textMark, &content->textCount);
    content->clears = MoveToArena(clears_, frame.clearMark, &content->clearCount);
    int32_t orderCount = 0;
    content->order = MoveToArena(order_, frame.orderMark, &orderCount);
    node->content = content;
}

// Line and column of place, counted by characters from the start: each LF starts a new line at column 1.
void Locate(const char* text, const char* place, int32_t* line, int32_t* column)
{
    int64_t l = 1;
    int64_t c = 1;
    for (const char* p = text; p < place && *p != '\0'; p = NextChar(p))
    {
        if (*p == '\n')
        {
            ++l;
            c = 1;
        }
        else
            ++c;
    }
    *line = l > INT32_MAX ? INT32_MAX : static_cast<int32_t>(l);
    *column = c > INT32_MAX ? INT32_MAX : static_cast<int32_t>(c);
}

} // namespace

XmlNode XmlNode::ParseString(const char* text, const char* tag, XmlResults* results)
{
    if (text == nullptr)
    {
        if (results != nullptr)
            *results = XmlResults{XML_ERROR_NO_ELEMENTS, 0, 0};
        return XmlNode();
    }
    // Names, values and texts together are about as long as the text; records and arrays come on top.
    const size_t length = std::strlen(text);
    XmlArena* arena = XmlArenaCreate(length + length / 2);
    XmlNodeData* documentData = XmlNodeCreate(arena, nullptr, 0, false);
    XmlNodeRetain(documentData);
    XmlNode document(documentData);

    Parser parser(text, text + length, arena);
    parser.Run(documentData);
    XmlError error = parser.Error();
    if (documentData->childCount == 0)
        error = XML_WARNING_NO_XML_TAG;

    XmlNode result = document;
    if (documentData->childCount == 1 && XmlTextCount(documentData) == 0 &&
        XmlClearCount(documentData) == 0 && documentData->attributeCount == 0)
        result = document.GetChildNode(0);
    if (error != XML_NO_ERROR && error != XML_WARNING_UNMATCHED_END_TAG && error != XML_WARNING_NO_XML_TAG)
        result = XmlNode();

    // A failed parse keeps its own error rather than being reported as a missing tag.
    if (tag != nullptr && tag[0] != '\0' && !result.IsEmpty() && !NamesEqual(result.GetName(), tag))
    {
        XmlNodeData* searched = result.data_;
        XmlNodeData* found = nullptr;
        for (int32_t i = 0; i < searched->childCount && found == nullptr;)
        {
            XmlNodeData* child = searched->children[i];
            if (NamesEqual(child->name, tag))
                found = child;
            else if (child->declaration)
            {
                searched = child;
                i = 0;
            }
            else
                ++i;
        }
        if (found == nullptr)
        {
            if (results != nullptr)
                *results = XmlResults{XML_ERROR_FIRST_TAG_NOT_FOUND, 0, 0};
            return XmlNode();
        }
        XmlNodeRetain(found);
        result = XmlNode(found);
    }

    if (results != nullptr)
    {
        *results = XmlResults{error, 0, 0};
        if (error != XML_NO_ERROR)
            Locate(text, error == XML_WARNING_UNMATCHED_END_TAG ? parser.MissingEndPlace() : parser.Place(),
                   &results->line, &results->column);
    }
    // Once the document handle is gone, nothing above the result is alive: its parent reads as null.
    return result;
}
