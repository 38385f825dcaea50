// Reading a build file into the world.

#include "engine/world/world.h"

#include "common/xml/xml_node.h"
#include "engine/host/base/engine_log.h"
#include "engine/world/read_whole_file.h"
#include "platform/text_case.h"

#include <cstdlib>
#include <cstring>

EngineString GetExtension(const EngineString& name)
{
    const char* text = name.CStr();
    size_t i = name.Length();
    while (i > 0)
    {
        char c = text[i - 1];
        if (c == '.')
        {
            return EngineString(text + i);
        }
        if (c == '\\' || c == '/' || c == '#')
        {
            break;
        }
        --i;
    }
    return EngineString();
}

namespace
{

// An XML build is a document with an element in it (after an optional declaration). What the reader finds
// beyond that is read as far as it goes.
bool IsXmlBuild(const char* text)
{
    XmlResults results = {};
    XmlNode document = XmlNode::ParseString(text, nullptr, &results);
    if (document.IsEmpty() || results.error == XML_WARNING_NO_XML_TAG)
    {
        return false;
    }
    XmlNode element = document;
    if (element.GetName() == nullptr || element.IsDeclaration())
    {
        element = element.GetChildNode(0);
    }
    if (element.IsDeclaration())
    {
        element = element.GetChildNode(0);
    }
    return !element.IsEmpty();
}

} // namespace

bool World::LoadBuild(EngineString path, int flag)
{
    (void)flag;
    EngineLog(0, "Load Build: %s", path.CStr());
    if (!FileExists(path))
    {
        EngineLog(0, "Load Build: File not Exists!");
        return false;
    }
    base_folder_ = CutAtLast(path, '\\');
    EngineString extension = GetExtension(path);
    if (platform::EqualsIgnoringAsciiCase(extension.CStr(), "ebr") ||
        platform::EqualsIgnoringAsciiCase(extension.CStr(), "ebb"))
    {
        // The record-format reader is not part of the engine yet.
        EngineLog(0, "Load Build: binary builds are not read yet");
        return false;
    }
    size_t size = 0;
    char* text = ReadWholeFile(path, &size);
    bool is_build = text != nullptr && std::strlen(text) == size && IsXmlBuild(text);
    std::free(text);
    if (!is_build)
    {
        EngineLog(0, "Load Build: not a build file");
        return false;
    }
    EngineLog(0, "Load Build: Finished");
    return true;
}
