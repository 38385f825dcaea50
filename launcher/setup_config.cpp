/*
 * Replaces default texts with those of one language version. LoadSetupConfig reads and parses the
 * file; ApplySetupConfig goes down to the Version named by Language and looks up each row of
 * kSetupTextSources there. When the file cannot be read, the table stays as it was.
 */
#include "launcher/setup_config.h"

#include "launcher/read_file_buffer.h"
#include "launcher/utf8_text.h"
#include "launcher/xml_lookup.h"

namespace Setup
{

const char kSetupConfigFile[] = "Setup/Setup.config";

void ApplySetupConfig(const XmlNode& parsed, SetupTextTable& texts)
{
    if (parsed.IsEmpty())
    {
        return;
    }
    const XmlNode document = GetDocumentElement(parsed);
    const XmlNode languageNode = document.GetChildNode("Language");
    if (languageNode.IsEmpty())
    {
        return;
    }
    const wxString language = DecodeUtf8(languageNode.GetAttributeOr("name", ""));
    const XmlNode versions = document.GetChildNode("LanguageVersions");
    if (versions.IsEmpty())
    {
        return;
    }
    XmlNode version;
    if (!language.empty())
    {
        version = GetChildNodeWithAttribute(versions, "Version", "name", language.utf8_str().data());
    }
    // Without a language name, or when no Version bears it, the first Version serves.
    if (version.IsEmpty())
    {
        version = versions.GetChildNode("Version");
    }
    if (version.IsEmpty())
    {
        return;
    }
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        const char* value =
            version.GetChildNode(kSetupTextSources[i].element).GetAttribute(kSetupTextSources[i].attribute);
        // Null keeps the earlier text, while an empty string replaces it with an empty text.
        if (value != nullptr)
        {
            texts[i] = DecodeUtf8(value);
        }
    }
}

void LoadSetupConfig(SetupTextTable& texts)
{
    const std::unique_ptr<char[]> text = ReadFileToBuffer(kSetupConfigFile);
    if (text == nullptr)
    {
        return;
    }
    const XmlNode parsed = XmlNode::ParseString(text.get());
    ApplySetupConfig(parsed, texts);
}

} // namespace Setup
