// The launcher's readers of outside files: "Setup/Setup.config", "Engine.config" and its game definition, fed the
// same bytes. Whatever they hold, the texts stay 30 and the dialog's choices stay within their lists.

#include "launcher/GfW/GDFParse.h"
#include "launcher/GfW/SetupGfW.h"
#include "launcher/engine_config.h"
#include "launcher/setup_config.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const XmlNode parsed = XmlNode::ParseString(text.c_str());

    Setup::SetupTextTable texts;
    Setup::AssignDefaultTexts(texts);
    Setup::ApplySetupConfig(parsed, texts);

    Setup::GraphicsChoice choice = Setup::kInitialGraphics;
    Setup::ApplyEngineConfig(parsed, choice);
    if (choice.resolution < 0 || choice.resolution >= Setup::kResolutionCount || choice.shader < 0 ||
        choice.shader >= Setup::kShaderLevelCount || choice.antialiasing < 0 ||
        choice.antialiasing >= Setup::kAntialiasingCount)
    {
        std::abort();
    }

    Setup::GameDefinitionDocument document;
    if (document.LoadGameDefinitionBytes(data, size) == Setup::kResultOk)
    {
        XmlNode root;
        document.GetGameDefinitionRoot(&root);
        Setup::FindPrimaryPlayTask(root);
    }
    return 0;
}
