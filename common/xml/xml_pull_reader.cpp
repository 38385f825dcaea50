#include "common/xml/xml_pull_reader.h"

#include "common/xml/xml_scan.h"

#include <cstring>

using namespace xml_scan;

namespace
{

// The clear sections read here; the others (DOCTYPE with its subset rule, <PRE>, <Script>) go to the tree.
bool StreamedClear(int clear)
{
    return std::strcmp(kClearTags[clear].open, "<![CDATA[") == 0 ||
           std::strcmp(kClearTags[clear].open, "<!--") == 0;
}

// The clear section opening at p ("<" and one of "!", "P", "S"), or -1.
int ClearAt(const char* p)
{
    for (int i = 0; i < kClearTagCount; ++i)
    {
        const ClearTag& tag = kClearTags[i];
        if (tag.open[1] == p[1] && StartsWith(p + 2, tag.open + 2, tag.openLength - 2))
            return i;
    }
    return -1;
}

} // namespace

XmlPullReader::XmlPullReader(const char* text, Keeping keeping) : keeping_(keeping)
{
    // A copy of the text, so that names and values can end where they stand: the byte after each is
    // behind the scan once it is read, and becomes its NUL.
    const char* source = text != nullptr ? text : "";
    const size_t length = std::strlen(source);
    copy_.reset(new char[length + 1 + kReadablePastEnd]);
    std::memcpy(copy_.get(), source, length + 1);
    std::memset(copy_.get() + length + 1, 0, kReadablePastEnd);
    cur_ = copy_.get();
    end_ = cur_ + length;
}

XmlPullReader::XmlPullReader(std::unique_ptr<char[]> text, size_t length, Keeping keeping)
    : copy_(std::move(text)), keeping_(keeping)
{
    if (copy_ == nullptr)
    {
        copy_.reset(new char[1 + kReadablePastEnd]());
        length = 0;
    }
    cur_ = copy_.get();
    // The NUL after the bytes is there, so the search stops at the latest on it.
    end_ = static_cast<char*>(std::memchr(cur_, '\0', length + 1));
}

void XmlPullReader::RestoreText()
{
    // The text held no NUL before end_: each one there now was written by the reader, in text order. An
    // attribute's name ended on its "=", directly followed by the quote of its value, whose closing quote is
    // the next NUL (a value decoded apart was not ended, and is noted in nameEnds_). An element name ended on
    // the white space after it: a blank not followed by a quote, or else as noted.
    char* const begin = copy_.get();
    size_t noted = 0;
    for (char* z = static_cast<char*>(std::memchr(begin, '\0', static_cast<size_t>(end_ - begin)));
         z != nullptr; z = static_cast<char*>(std::memchr(z + 1, '\0', static_cast<size_t>(end_ - (z + 1)))))
    {
        if (noted < nameEnds_.size() && nameEnds_[noted].at == static_cast<size_t>(z - begin))
        {
            *z = nameEnds_[noted++].byte;
            continue;
        }
        const char quote = z[1];
        if (end_ - z < 2 || (quote != '"' && quote != '\''))
        {
            *z = ' ';
            continue;
        }
        *z = '=';
        char* const close = static_cast<char*>(std::memchr(z + 2, '\0', static_cast<size_t>(end_ - (z + 2))));
        if (close == nullptr)
            break;
        *close = quote;
        z = close;
    }
    nameEnds_.clear();
}

XmlPullEvent XmlPullReader::Stop(XmlError error)
{
    stopped_ = true;
    error_ = error;
    name_ = nullptr;
    attributes_ = nullptr;
    attributeCount_ = 0;
    return XML_PULL_STOPPED;
}

XmlPullEvent XmlPullReader::Next()
{
    if (stopped_)
        return XML_PULL_STOPPED;
    if (pendingEnd_)
    {
        pendingEnd_ = false;
        open_.pop_back();
        return XML_PULL_END;
    }
    for (;;)
    {
        const char* p = cur_;
        while (IsSpace(*p))
            ++p;
        if (!(ClassOf(*p) & CLASS_OUTSIDE_STOP))
        {
            // Text is of no interest here, but the tree parser decodes it: one with an "&" may fail there.
            bool ampersand = false;
            p = ScanToTag(p, end_, &ampersand);
            if (ampersand)
                return Stop(XML_NO_ERROR);
        }
        cur_ = Mutable(p);
        if (*p == '\0')
        {
            if (open_.empty())
                return XML_PULL_DONE;
            endedInside_ = endedInside_ || !open_.back().declaration;
            open_.pop_back();
            return XML_PULL_END;
        }
        const char first = p[1];
        if (first == '!' || first == 'P' || first == 'S')
        {
            const int clear = ClearAt(p);
            if (clear >= 0)
            {
                if (!StreamedClear(clear))
                    return Stop(XML_NO_ERROR);
                const ClearTag& tag = kClearTags[clear];
                const char* close = std::strstr(p + tag.openLength, tag.close);
                if (close == nullptr)
                    return Stop(XML_ERROR_UNMATCHED_CLEAR_TAG_END);
                cur_ = Mutable(close + std::strlen(tag.close));
                continue;
            }
        }
        if (first == '/')
        {
            // Only the end tag written as its start tag's name and directly closed: any other is matched by
            // the tree parser's rules, which may close several elements or end the document.
            const char* t = p + 2;
            if (open_.empty() || !open_.back().plainEnd)
                return Stop(XML_NO_ERROR);
            const Open& top = open_.back();
            if (static_cast<size_t>(end_ - t) <= top.length || t[top.length] != '>' ||
                std::memcmp(t, top.name, top.length) != 0)
                return Stop(XML_NO_ERROR);
            cur_ = Mutable(t + top.length + 1);
            open_.pop_back();
            return XML_PULL_END;
        }
        if (first == '?')
        {
            const char* name = p + 2;
            while (IsSpace(*name))
                ++name;
            if (ClassOf(*name) & (CLASS_TEXT_STOP | CLASS_QUOTE_STOP | CLASS_LEAD))
                return Stop(XML_NO_ERROR);
            return StartElement(Mutable(name), true);
        }
        if (ClassOf(first) & (CLASS_TEXT_STOP | CLASS_QUOTE_STOP | CLASS_LEAD))
            return Stop(XML_NO_ERROR);
        return StartElement(Mutable(p + 1), false);
    }
}

inline bool XmlPullReader::KeepAttribute(char* name, size_t nameLength, char* value, char* close,
                                         bool ampersand)
{
    const size_t valueLength = static_cast<size_t>(close - value);
    if (keeping_ == KEEP_CHECK_ONLY)
    {
        if (!ampersand)
            return true;
        return DecodeRange(value, close, end_, strings_.Reserve(valueLength + kDecodeSlack)) != SIZE_MAX;
    }
    char* decoded = value;
    if (ampersand)
    {
        // Decoded apart: the decoding copies whole blocks, which must not overlap what they are read from.
        decoded = strings_.Reserve(valueLength + 1 + kDecodeSlack);
        const size_t count = DecodeRange(value, close, end_, decoded);
        if (count == SIZE_MAX)
            return false;
        decoded[count] = '\0';
        strings_.Settle(count + 1);
        // Its closing quote stays: RestoreText must know not to look for its NUL.
        nameEnds_.push_back(NameEnd{static_cast<size_t>(name + nameLength - copy_.get()), '='});
    }
    else
        *close = '\0';
    name[nameLength] = '\0'; // the "="
    if (attributeCount_ == static_cast<int>(attributeRoom_))
    {
        // The list must stay contiguous: a larger room, with what was read so far moved there.
        const size_t count = static_cast<size_t>(attributeCount_);
        XmlAttribute* larger = lists_.Reserve(count * 2);
        for (size_t i = 0; i < count; ++i)
            larger[i] = reading_[i];
        reading_ = larger;
        attributeRoom_ = lists_.Room();
    }
    reading_[attributeCount_++] = XmlAttribute{name, decoded};
    return true;
}

XmlPullEvent XmlPullReader::StartElement(char* name, bool declaration)
{
    // As deep as the tree parser goes, and no deeper.
    if (open_.size() >= static_cast<size_t>(XML_MAX_DEPTH))
        return Stop(XML_ERROR_UNEXPECTED_TOKEN);
    const char* next = nullptr;
    char* const nameEnd = Mutable(ScanTextToken(name, &next));
    const size_t length = static_cast<size_t>(nameEnd - name);
    char* a = Mutable(next);
    char* kept = nullptr;
    attributeCount_ = 0;
    attributes_ = nullptr;
    if (keeping_ != KEEP_CHECK_ONLY)
    {
        if (keeping_ == KEEP_CURRENT)
        {
            strings_.Rewind();
            lists_.Rewind();
        }
        // Written in place: most tags have a few attributes, and a list that outgrows its room moves once.
        reading_ = lists_.Reserve(kUsualAttributes);
        attributeRoom_ = lists_.Room();
        if (next > nameEnd)
        {
            // The white space after the name is behind the scan.
            kept = name;
            // Only a name end that RestoreText could not tell by itself is noted: tools write a blank after
            // the name and a name of an attribute after that.
            if (*nameEnd != ' ' || nameEnd[1] == '"' || nameEnd[1] == '\'')
                nameEnds_.push_back(NameEnd{static_cast<size_t>(nameEnd - copy_.get()), *nameEnd});
            *nameEnd = '\0';
        }
        else
        {
            kept = strings_.Reserve(length + 1);
            XmlCopyBytes(kept, strings_.Room(), name, TextRoom(name), length);
            kept[length] = '\0';
            strings_.Settle(length + 1);
        }
    }
    bool shortClosed = false;
    for (bool tagOpen = true; tagOpen;)
    {
        const PlainTagStep step = NextPlainTagStep(a, end_);
        switch (step.kind)
        {
        case PlainTagStep::CLOSE:
            cur_ = Mutable(step.at + 1);
            tagOpen = false;
            break;
        case PlainTagStep::SHORT_CLOSE:
            cur_ = Mutable(step.at + 2);
            shortClosed = true;
            tagOpen = false;
            break;
        case PlainTagStep::OTHER:
            // "?>" ends the tag of a declaration; the declaration itself stays open.
            if (!declaration || step.at[0] != '?' || step.at[1] != '>')
                return Stop(XML_NO_ERROR);
            cur_ = Mutable(step.at + 2);
            tagOpen = false;
            break;
        case PlainTagStep::ATTRIBUTE:
        {
            // The step's places lie in the copy the reader owns.
            char* const close = Mutable(step.close);
            if (!KeepAttribute(Mutable(step.at), static_cast<size_t>(step.nameEnd - step.at),
                               Mutable(step.nameEnd + 2), close, step.ampersand))
                return Stop(XML_ERROR_UNKNOWN_CHARACTER_ENTITY);
            a = close + 1;
            break;
        }
        }
    }
    const bool plainEnd = name[0] != '"' && name[0] != '\'' && name[length - 1] != '/';
    open_.push_back(Open{name, length, plainEnd, declaration});
    pendingEnd_ = shortClosed;
    declaration_ = declaration;
    name_ = kept;
    if (attributeCount_ > 0)
    {
        lists_.Settle(static_cast<size_t>(attributeCount_));
        attributes_ = reading_;
    }
    return XML_PULL_ELEMENT;
}
