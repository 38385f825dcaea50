/*
 * Decides whether the launcher may run by asking the system's access control. CheckParentalAccess
 * starts the services, has IsV2GDF load the embedded definition and look for a primary play task,
 * and uses the answer to choose which interface to ask. Once the services have started, each way
 * through ends them again.
 */
#include "launcher/GfW/SetupGfW.h"

#include "platform/games_explorer.h"

#include <cstring>

namespace Setup
{
namespace
{

const char* const kPrimaryPlayPath[] = {"GameDefinition", "ExtendedProperties", "GameTasks", "Play",
                                        "Primary"};
const int kPrimaryPlayDepth = sizeof(kPrimaryPlayPath) / sizeof(kPrimaryPlayPath[0]);

// Element names as a document object selects them: with case, and without a namespace prefix.
bool HasLocalName(const XmlNode& node, const char* name)
{
    // A node without a name matches nothing, and a prefix is cut at the last colon, so "g:Play"
    // compares as "Play".
    const char* full = node.GetName();
    if (full == nullptr)
    {
        return false;
    }
    const char* colon = std::strrchr(full, ':');
    return std::strcmp(colon != nullptr ? colon + 1 : full, name) == 0;
}

// The step is the index of the path name sought among this node's children. Siblings of the same
// name are tried in turn: if the first "GameTasks" holds no matching "Play", the next one is still
// searched.
bool HasChildPath(const XmlNode& node, int step)
{
    if (step == kPrimaryPlayDepth)
    {
        return true;
    }
    const int count = node.GetChildCount();
    for (int i = 0; i < count; ++i)
    {
        const XmlNode child = node.GetChildNode(i);
        if (HasLocalName(child, kPrimaryPlayPath[step]) && HasChildPath(child, step + 1))
        {
            return true;
        }
    }
    return false;
}

bool HasPrimaryPlayBelow(const XmlNode& node)
{
    // A matching name with an incomplete path does not end the search; its children are still
    // visited below.
    if (HasLocalName(node, "GameDefinitionFile") && HasChildPath(node, 0))
    {
        return true;
    }
    const int count = node.GetChildCount();
    for (int i = 0; i < count; ++i)
    {
        if (HasPrimaryPlayBelow(node.GetChildNode(i)))
        {
            return true;
        }
    }
    return false;
}

bool Allowed(platform::GameAccess answer)
{
    return answer == platform::GameAccess::kAllowed;
}

} // namespace

HResult FindPrimaryPlayTask(const XmlNode& root)
{
    return HasPrimaryPlayBelow(root) ? kResultOk : kResultFalse;
}

HResult IsV2GDF(const char* strGDFBinPath, int32_t* pfV2GDF)
{
    if (strGDFBinPath == nullptr || pfV2GDF == nullptr)
    {
        return kResultInvalidArgument;
    }
    *pfV2GDF = 0;
    GameDefinitionDocument document;
    const HResult loaded = document.LoadGameDefinition(strGDFBinPath);
    if (loaded < 0)
    {
        return loaded;
    }
    XmlNode root;
    document.GetGameDefinitionRoot(&root);
    if (root.IsEmpty())
    {
        return loaded;
    }
    const HResult found = FindPrimaryPlayTask(root);
    if (found == kResultOk)
    {
        *pfV2GDF = 1;
    }
    return found;
}

bool CheckParentalAccess()
{
    if (!platform::BeginGameAccessServices())
    {
        return false;
    }
    bool allowed = false;
    int32_t version2 = 0;
    // Both kResultOk and kResultFalse pass, since a version-1 definition is a valid answer; a
    // negative result leaves the refusal in place.
    if (IsV2GDF(kLauncherFileName, &version2) >= 0)
    {
        // Starting as unavailable sends a version-1 definition straight to the older interface,
        // just like a version-2 one whose interface is absent.
        platform::GameAccess answer = platform::GameAccess::kUnavailable;
        if (version2 != 0)
        {
            answer = platform::CheckGameAccess2(kLauncherFileName);
        }
        if (answer != platform::GameAccess::kUnavailable)
        {
            allowed = Allowed(answer);
        }
        else
        {
            // No version-2 interface: the version-1 one decides, and none at all lets the launcher run.
            answer = platform::VerifyGameAccess(kLauncherFileName);
            allowed = answer == platform::GameAccess::kUnavailable || Allowed(answer);
        }
    }
    platform::EndGameAccessServices();
    return allowed;
}

} // namespace Setup
