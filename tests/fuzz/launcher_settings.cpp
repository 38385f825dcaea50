// The launcher's readers of outside files: "Setup/Setup.config", "Engine.config" and its game definition, fed
// the same bytes. Whatever they hold, the texts stay 30 and the dialog's choices stay within their lists.

#include "launcher/GfW/GDFParse.h"
#include "launcher/GfW/SetupGfW.h"
#include "launcher/engine_config.h"
#include "launcher/setup_config.h"

#include "tests/fuzz/exact_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const ExactInput text = ExactInput::Text(data, size);
    const XmlNode parsed = XmlNode::ParseString(text.data());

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
    const ExactInput bytes = ExactInput::Bytes(data, size);
    if (document.LoadGameDefinitionBytes(bytes.bytes(), bytes.size()) == Setup::kResultOk)
    {
        XmlNode root;
        document.GetGameDefinitionRoot(&root);
        Setup::FindPrimaryPlayTask(root);
    }
    return 0;
}
