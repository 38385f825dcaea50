/*
 * Finds the game definition embedded in the launcher and turns it into an XML tree. A load by file
 * name accepts only the program's own name, fetches the resource bytes and passes them to the load
 * by bytes, which converts them to UTF-8 text and parses that. Both loads empty the held tree
 * first, so a failed load leaves no earlier document behind. The document object also keeps the
 * access services begun for its lifetime, when they started at all.
 */
#include "launcher/GfW/GDFParse.h"

#include "launcher/GfW/launcher_resources.h"
#include "platform/games_explorer.h"
#include "platform/own_program.h"

#include <string>

namespace Setup
{

const char kLauncherFileName[] = "Fennrow.exe";

namespace
{

// Each branch writes one byte more than the one before, six bits to each trailing byte: U+20AC
// becomes E2 82 AC. Surrogate values must not arrive here; Utf16ToUtf8 joins or replaces them
// first.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 (after its byte-order mark) as UTF-8; a NUL character ends the text, an unpaired surrogate becomes
// U+FFFD.
std::string Utf16ToUtf8(const unsigned char* bytes, size_t size, bool bigEndian)
{
    std::string out;
    size_t i = 0;
    auto unit = [&](size_t at) -> uint32_t
    {
        return bigEndian ? (uint32_t(bytes[at]) << 8 | bytes[at + 1])
                         : (uint32_t(bytes[at + 1]) << 8 | bytes[at]);
    };
    // Whole units only, so an odd last byte is dropped.
    while (i + 1 < size)
    {
        uint32_t code = unit(i);
        i += 2;
        if (code == 0)
        {
            break;
        }
        // The index already stands on the next unit, and the bounds test must come before the
        // reads of it.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF)
        {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i) - 0xDC00);
            i += 2;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

// Without a UTF-16 mark the bytes pass through unchecked as UTF-8, cut at the first NUL.
std::string DefinitionText(const unsigned char* bytes, size_t size)
{
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
    {
        return Utf16ToUtf8(bytes + 2, size - 2, false);
    }
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
    {
        return Utf16ToUtf8(bytes + 2, size - 2, true);
    }
    std::string text(reinterpret_cast<const char*>(bytes), size);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
    {
        text.resize(nul);
    }
    return text;
}

} // namespace

GameDefinitionDocument::GameDefinitionDocument() : servicesReady_(platform::BeginGameAccessServices()) {}

GameDefinitionDocument::~GameDefinitionDocument()
{
    // Members are destroyed only after this body has run, so the tree is dropped here to go before
    // the services end.
    root_ = XmlNode();
    if (servicesReady_)
    {
        platform::EndGameAccessServices();
    }
}

HResult GameDefinitionDocument::LoadGameDefinition(const char* moduleFileName)
{
    root_ = XmlNode();
    if (!platform::IsOwnProgramName(moduleFileName))
    {
        return kResultFail;
    }
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    if (!FindLauncherResource("DATA", "__GDF_XML", &bytes, &size))
    {
        return kResultFail;
    }
    return LoadGameDefinitionBytes(bytes, size);
}

HResult GameDefinitionDocument::LoadGameDefinitionBytes(const unsigned char* bytes, size_t size)
{
    root_ = XmlNode();
    if (bytes == nullptr || size == 0)
    {
        return kResultFail;
    }
    const std::string text = DefinitionText(bytes, size);
    XmlResults results = {XML_NO_ERROR, 0, 0};
    XmlNode parsed = XmlNode::ParseString(text.c_str(), nullptr, &results);
    // A document object loads only well-formed XML; the reader's forgiving warnings count as failures here.
    if (results.error != XML_NO_ERROR || parsed.IsEmpty())
    {
        return kResultFail;
    }
    root_ = parsed;
    return kResultOk;
}

HResult GameDefinitionDocument::GetGameDefinitionRoot(XmlNode* rootNode) const
{
    if (rootNode == nullptr)
    {
        return kResultInvalidArgument;
    }
    *rootNode = root_;
    return kResultOk;
}

} // namespace Setup
