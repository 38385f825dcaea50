// The forgiving XML reader: one pass over the text by index, never copying it; each name, value and text is
// copied once, into the document's arena. Elements are read with an explicit stack of open elements, so the
// depth of the text cannot exhaust the machine stack; their children, texts, clears and order entries gather on
// shared scratch stacks and move into exact-size arrays when the element completes.

#include "common/xml/xml_chars.h"
#include "common/xml/xml_entities.h"
#include "common/xml/xml_node_data.h"

#include <cstring>
#include <vector>

using xml_chars::EqualNoCase;
using xml_chars::IsSpace;
using xml_chars::NamesEqual;
using xml_chars::NextChar;
using xml_chars::NextCharIn;

namespace
{

// Openings are tried in this order, each compared byte for byte with its case.
struct ClearTag
{
    const char* open;
    size_t openLength;
    const char* close;
};

const ClearTag kClearTags[] = {
    {"<![CDATA[", 9, "]]>"}, {"<!DOCTYPE", 9, ">"}, {"<PRE>", 5, "</PRE>"}, {"<Script>", 8, "</Script>"},
    {"<!--", 4, "-->"},
};
const int kClearTagCount = static_cast<int>(sizeof(kClearTags) / sizeof(kClearTags[0]));
const int kDoctype = 1;
// A DOCTYPE with an internal subset ("<" before the first ">") ends here instead.
const char* const kDoctypeSubsetClose = "]>";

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
};

// Bytes that end a run of text between tags: "<", the NUL, and UTF-8 lead bytes (whose characters are stepped
// over whole, so that a "<" swallowed by a malformed sequence is not taken for a tag, as the tokens would not).
struct OutsideStops
{
    bool stop[256];
    constexpr OutsideStops() : stop()
    {
        for (int b = 0; b < 256; ++b)
            stop[b] = b == '<' || b == 0 || (b >= 0xC2 && b <= 0xF4);
    }
};
constexpr OutsideStops kOutsideStops;

const char* ScanToTag(const char* p)
{
    for (;;)
    {
        // Four at a time: most bytes of a text are plain.
        while (!kOutsideStops.stop[static_cast<uint8_t>(p[0])] && !kOutsideStops.stop[static_cast<uint8_t>(p[1])] &&
               !kOutsideStops.stop[static_cast<uint8_t>(p[2])] && !kOutsideStops.stop[static_cast<uint8_t>(p[3])])
            p += 4;
        while (!kOutsideStops.stop[static_cast<uint8_t>(*p)])
            ++p;
        if (*p == '<' || *p == '\0')
            return p;
        p = NextChar(p);
    }
}

int DigitValue(char c, unsigned base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the reference or entity at p (a "&") inside [p, end): its byte and its length in the text.
bool ReadEntity(const char* p, const char* end, char* character, size_t* used)
{
    if (p + 1 < end && p[1] == '#')
    {
        const char* q = p + 2;
        unsigned base = 10;
        if (q < end && (*q == 'x' || *q == 'X'))
        {
            base = 16;
            ++q;
        }
        // Only the low 8 bits are kept, and unsigned arithmetic keeps them exact however long the number is.
        uint32_t value = 0;
        for (; q < end && *q != ';'; ++q)
        {
            int digit = DigitValue(*q, base);
            if (digit < 0)
                return false;
            value = value * base + static_cast<uint32_t>(digit);
        }
        if (q >= end)
            return false;
        *character = static_cast<char>(value & 0xFF);
        *used = static_cast<size_t>(q + 1 - p);
        return true;
    }
    for (const XmlEntity& entity : kXmlEntities)
    {
        if (static_cast<size_t>(end - p) >= entity.length && EqualNoCase(p, entity.text, entity.length))
        {
            *character = entity.character;
            *used = entity.length;
            return true;
        }
    }
    return false;
}

// Decodes [begin, end) into out (when not null) and returns the decoded length, or SIZE_MAX for an unknown
// entity. Run once to count and once to copy, so the copy takes one exact allocation.
size_t DecodeRange(const char* begin, const char* end, char* out)
{
    size_t count = 0;
    const char* p = begin;
    while (p < end)
    {
        if (*p == '&')
        {
            char character;
            size_t used;
            if (!ReadEntity(p, end, &character, &used))
                return SIZE_MAX;
            if (out != nullptr)
                out[count] = character;
            ++count;
            p += used;
            continue;
        }
        const char* next = NextCharIn(p, end);
        if (out != nullptr)
            std::memcpy(out + count, p, static_cast<size_t>(next - p));
        count += static_cast<size_t>(next - p);
        p = next;
    }
    return count;
}

// Whether an element name matches the tag name at text: equal without regard to case, and the text's next byte
// ends a name there. A null name matches nothing.
bool NameMatchesText(const char* name, const char* text)
{
    if (name == nullptr)
        return false;
    size_t n = std::strlen(name);
    // EqualNoCase stops at the first difference, so a shorter text is never read past its NUL.
    if (!EqualNoCase(name, text, n))
        return false;
    char next = text[n];
    return IsSpace(next) || next == '/' || next == '<' || next == '>' || next == '=';
}

class Parser
{
public:
    Parser(const char* text, XmlArena* arena)
        : cur_(text), pendingStart_(text), missingEndAt_(text), pendingName_(nullptr),
          error_(XML_NO_ERROR), arena_(arena), inside_(false), attributeState_(EXPECT_NAME), attributeName_{}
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
    Token NextToken();
    void AtEnd();
    bool OpenElement(bool declaration);
    bool CloseTopElement();
    bool ReadEndTag();
    bool ReadClear(int clear);
    bool AddPendingText(const char* end);
    bool AddAttribute(const Token& name, const char* value, size_t valueLength, bool decode);
    void FinishAttributes();
    void Finish(const Frame& frame);
    char* Decode(const char* begin, const char* end);

    template <typename T>
    T* MoveToArena(std::vector<T>& scratch, size_t mark, int32_t* count);

    const char* cur_;
    const char* pendingStart_;
    const char* missingEndAt_;
    const char* pendingName_; // an end tag still closing elements until one matches
    XmlError error_;
    XmlArena* arena_;

    bool inside_; // inside the tag of the innermost open element
    AttributeState attributeState_;
    Token attributeName_;

    std::vector<Frame> frames_;
    std::vector<XmlNodeData*> children_;
    std::vector<char*> texts_;
    std::vector<XmlClear> clears_;
    std::vector<int32_t> order_;
    std::vector<XmlAttribute> attributes_;
};

void Parser::Run(XmlNodeData* document)
{
    frames_.push_back(Frame{document, 0, 0, 0, 0});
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

Token Parser::NextToken()
{
    while (IsSpace(*cur_))
        ++cur_;
    const char* start = cur_;
    const char c = *start;
    switch (c)
    {
    case '\0':
        return Token{TOKEN_END, start, 0};
    case '<':
        for (int i = 0; i < kClearTagCount; ++i)
        {
            if (std::strncmp(start, kClearTags[i].open, kClearTags[i].openLength) == 0)
            {
                cur_ = start + kClearTags[i].openLength;
                return Token{TOKEN_CLEAR, start, static_cast<size_t>(i)};
            }
        }
        if (start[1] == '/' || start[1] == '?')
        {
            cur_ = start + 2;
            return Token{start[1] == '/' ? TOKEN_TAG_END : TOKEN_DECLARATION, start, 2};
        }
        cur_ = start + 1;
        return Token{TOKEN_TAG_START, start, 1};
    case '"':
    case '\'':
    {
        const char* q = NextChar(start);
        while (*q != c && *q != '<' && *q != '\0')
            q = NextChar(q);
        if (*q == c)
        {
            cur_ = q + 1;
            return Token{TOKEN_QUOTED_TEXT, start, static_cast<size_t>(cur_ - start)};
        }
        break; // the quote starts plain text
    }
    case '/':
        if (start[1] == '>')
        {
            cur_ = start + 2;
            return Token{TOKEN_SHORT_CLOSE, start, 2};
        }
        break;
    case '=':
        cur_ = start + 1;
        return Token{TOKEN_EQUALS, start, 1};
    case '>':
        cur_ = start + 1;
        return Token{TOKEN_CLOSE_TAG, start, 1};
    default:
        break;
    }
    // Plain text: its first character always belongs to it.
    const char* q = NextChar(start);
    for (;;)
    {
        const char b = *q;
        if (b == '\0' || b == '<' || b == '>' || b == '=' || (b == '/' && q[1] == '>'))
        {
            cur_ = q;
            break;
        }
        if (IsSpace(b))
        {
            cur_ = q + 1; // the white space that ends it is consumed
            break;
        }
        q = NextChar(q);
    }
    return Token{TOKEN_TEXT, start, static_cast<size_t>(q - start)};
}

bool Parser::StepOutside()
{
    // Between tags only "<" and the end matter; every other token is part of the pending text.
    const char* p = ScanToTag(cur_);
    cur_ = p;
    if (*p == '\0')
    {
        AtEnd();
        return false;
    }
    Token token = NextToken();
    switch (token.kind)
    {
    case TOKEN_CLEAR:
        if (!AddPendingText(token.start))
            return false;
        if (!ReadClear(static_cast<int>(token.length)))
            return false;
        pendingStart_ = cur_;
        return true;
    case TOKEN_TAG_END:
        if (!AddPendingText(token.start))
            return false;
        return ReadEndTag();
    case TOKEN_TAG_START:
    case TOKEN_DECLARATION:
        if (!AddPendingText(token.start))
            return false;
        return OpenElement(token.kind == TOKEN_DECLARATION);
    default:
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
    Token name = NextToken();
    if (name.kind != TOKEN_TEXT)
    {
        error_ = XML_ERROR_MISSING_START_TAG_NAME;
        return false;
    }
    // The document node is frame 0, so the new element would stand at depth frames_.size().
    if (frames_.size() > static_cast<size_t>(XML_MAX_DEPTH))
    {
        error_ = XML_ERROR_UNEXPECTED_TOKEN;
        return false;
    }
    const Frame& parent = frames_.back();
    XmlNodeData* child = XmlNodeCreate(arena_, name.start, name.length, declaration);
    child->parent = parent.node;
    order_.push_back(static_cast<int32_t>(children_.size() - parent.childMark) * 4 + XML_ORDER_CHILD);
    children_.push_back(child); // the children array's reference
    frames_.push_back(Frame{child, children_.size(), texts_.size(), clears_.size(), order_.size()});
    inside_ = true;
    attributeState_ = EXPECT_NAME;
    return true;
}

bool Parser::ReadEndTag()
{
    Token name = NextToken();
    if (name.kind != TOKEN_TEXT)
    {
        error_ = XML_ERROR_MISSING_END_TAG_NAME;
        return false;
    }
    if (NextToken().kind != TOKEN_CLOSE_TAG)
    {
        error_ = XML_ERROR_MISSING_END_TAG_NAME;
        return false;
    }
    pendingStart_ = cur_;
    if (!NameMatchesText(frames_.back().node->name, name.start))
    {
        // Forgiving: the open elements close until one matches this name.
        error_ = XML_WARNING_UNMATCHED_END_TAG;
        missingEndAt_ = cur_;
        pendingName_ = name.start;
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
        if (NameMatchesText(frames_.back().node->name, pendingName_))
            pendingName_ = nullptr;
        Finish(frames_.back());
        frames_.pop_back();
    }
    return true;
}

bool Parser::StepInside()
{
    Token token = NextToken();
    if (token.kind == TOKEN_END)
    {
        AtEnd();
        return false;
    }
    const bool declaration = frames_.back().node->declaration != 0;
    switch (attributeState_)
    {
    case EXPECT_NAME:
        if (token.kind == TOKEN_TEXT)
        {
            attributeName_ = token;
            attributeState_ = EXPECT_EQUALS;
            return true;
        }
        if (token.kind == TOKEN_CLOSE_TAG || token.kind == TOKEN_SHORT_CLOSE)
        {
            pendingStart_ = cur_;
            FinishAttributes();
            if (token.kind == TOKEN_SHORT_CLOSE)
                return CloseTopElement();
            inside_ = false;
            return true;
        }
        break;
    case EXPECT_EQUALS:
        if (token.kind == TOKEN_TEXT)
        {
            if (!AddAttribute(attributeName_, nullptr, 0, false))
                return false;
            attributeName_ = token;
            return true;
        }
        if (token.kind == TOKEN_CLOSE_TAG || token.kind == TOKEN_SHORT_CLOSE)
        {
            pendingStart_ = cur_;
            if (declaration && attributeName_.length > 0 &&
                attributeName_.start[attributeName_.length - 1] == '?')
                --attributeName_.length;
            if (attributeName_.length > 0 && !AddAttribute(attributeName_, nullptr, 0, false))
                return false;
            FinishAttributes();
            if (token.kind == TOKEN_SHORT_CLOSE)
                return CloseTopElement();
            inside_ = false;
            return true;
        }
        if (token.kind == TOKEN_EQUALS)
        {
            attributeState_ = EXPECT_VALUE;
            return true;
        }
        break;
    case EXPECT_VALUE:
        if (token.kind == TOKEN_TEXT || token.kind == TOKEN_QUOTED_TEXT)
        {
            const char* value = token.start;
            size_t length = token.length;
            if (declaration && length > 0 && value[length - 1] == '?')
                --length;
            if (attributeName_.length > 0)
            {
                if (token.kind == TOKEN_QUOTED_TEXT && length >= 2)
                {
                    ++value;
                    length -= 2;
                }
                if (!AddAttribute(attributeName_, value, length, true))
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
    char* value = XmlArenaCopy(arena_, valueStart, static_cast<size_t>(close - valueStart));
    order_.push_back(static_cast<int32_t>(clears_.size() - frame.clearMark) * 4 + XML_ORDER_CLEAR);
    clears_.push_back(XmlClear{value, tag.open, closeTag});
    cur_ = close + std::strlen(closeTag);
    return true;
}

char* Parser::Decode(const char* begin, const char* end)
{
    const size_t n = static_cast<size_t>(end - begin);
    // Without any "&" byte there is nothing to decode.
    if (std::memchr(begin, '&', n) == nullptr)
        return XmlArenaCopy(arena_, begin, n);
    const size_t count = DecodeRange(begin, end, nullptr);
    if (count == SIZE_MAX)
    {
        error_ = XML_ERROR_UNKNOWN_CHARACTER_ENTITY;
        return nullptr;
    }
    char* out = static_cast<char*>(XmlArenaAllocate(arena_, count + 1));
    DecodeRange(begin, end, out);
    out[count] = '\0';
    return out;
}

bool Parser::AddPendingText(const char* end)
{
    const char* begin = pendingStart_;
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
    if (begin == end)
        return true;
    char* text = Decode(begin, end);
    if (text == nullptr)
        return false;
    const Frame& frame = frames_.back();
    order_.push_back(static_cast<int32_t>(texts_.size() - frame.textMark) * 4 + XML_ORDER_TEXT);
    texts_.push_back(text);
    return true;
}

bool Parser::AddAttribute(const Token& name, const char* value, size_t valueLength, bool decode)
{
    XmlAttribute attribute;
    attribute.name = XmlArenaCopy(arena_, name.start, name.length);
    attribute.value = nullptr;
    if (decode)
    {
        attribute.value = Decode(value, value + valueLength);
        if (attribute.value == nullptr)
            return false;
    }
    attributes_.push_back(attribute);
    return true;
}

template <typename T>
T* Parser::MoveToArena(std::vector<T>& scratch, size_t mark, int32_t* count)
{
    const size_t n = scratch.size() - mark;
    *count = static_cast<int32_t>(n);
    if (n == 0)
        return nullptr;
    T* array = static_cast<T*>(XmlArenaAllocate(arena_, n * sizeof(T)));
    std::memcpy(static_cast<void*>(array), scratch.data() + mark, n * sizeof(T));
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
    node->texts = MoveToArena(texts_, frame.textMark, &node->textCount);
    node->clears = MoveToArena(clears_, frame.clearMark, &node->clearCount);
    int32_t orderCount = 0;
    node->order = MoveToArena(order_, frame.orderMark, &orderCount);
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
    XmlNode document(documentData);

    Parser parser(text, arena);
    parser.Run(documentData);
    XmlError error = parser.Error();
    if (documentData->childCount == 0)
        error = XML_WARNING_NO_XML_TAG;

    XmlNode result = document;
    if (documentData->childCount == 1 && documentData->textCount == 0 && documentData->clearCount == 0 &&
        documentData->attributeCount == 0)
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
    // Releasing the document frees every record the result does not reach; the result's parent becomes null.
    return result;
}
