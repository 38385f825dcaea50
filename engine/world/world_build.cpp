// Reading a build file into the world: emptying what an earlier build left, the binary or XML reader, the
// texts table, the entity_id fix-up and the silent frames.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/core_render.h"
#include "engine/world/build_reader.h"
#include "engine/world/dropped_components.h"
#include "engine/world/entity.h"
#include "engine/world/file_extension.h"
#include "engine/world/task_player.h"
#include "engine/world/xml_build_reader.h"
#include "platform/read_whole_file.h"
#include "platform/text_case.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace
{

const int EVENT_PRESENT_TREE = 2;
const int SWEEP_PRESENT_LIST = 7;

bool ExtensionIs(const EngineString& extension, const char* word)
{
    return platform::EqualsIgnoringAsciiCase(extension.CStr(), word);
}

// The reader's verdict on an XML build in words, with its place when it has one.
EngineString XmlFault(const XmlResults& results)
{
    const char* what = results.error == XML_WARNING_UNMATCHED_END_TAG
                           ? "the document is cut short or an end tag does not match"
                           : XmlNode::GetErrorText(results.error);
    if (results.line <= 0)
    {
        return what;
    }
    return EngineString::Format("%s at line %d, column %d", what, results.line, results.column);
}

} // namespace

void World::ClearForBuild()
{
    DestroyTree();
    core_->ClearTexts();
    core_->ClearGameResources();
    // Script-defined kinds go; the kinds after one move down, so the same index is looked at again.
    for (uint32_t index = 0; index < kinds_.size();)
    {
        ComponentType* kind = kinds_[index].get();
        if ((kind->GetKindCode() & KIND_SCRIPT) != 0)
        {
            DestroyComponentType(kind);
            continue;
        }
        kind->ClearInstances();
        ++index;
    }
    for (uint32_t count = core_->GetPackCount(); count > 0; --count)
    {
        core_->RemovePack(count - 1);
    }
    if (task_player_)
    {
        task_player_->DropAllTasks();
    }
    frame_camera_ = 0;
    previous_camera_ = 0;
}

bool World::LoadBuild(EngineString path, int flag)
{
    (void)flag;
    const EngineString shown = ShownPath(path.CStr());
    EngineLog(0, "Load Build: %s", shown.CStr());
    if (!FileExists(path))
    {
        EngineLog(0, "Load Build: File not Exists!");
        return false;
    }
    base_folder_ = CutAtLast(path, '\\');
    texts_file_ = "";
    ClearForBuild();
    loading_ = true;
    build_reading_ = true;
    // Created while the build is being read, so that the new root carries no change marks.
    ReplaceRoot();
    // Why the file is no build; empty when it is one.
    EngineString fault;
    DroppedComponents dropped;
    const EngineString extension = GetExtension(path);
    if (ExtensionIs(extension, "ebr") || ExtensionIs(extension, "ebb"))
    {
        BuildReader reader(this);
        reader.SetEditorMode(ExtensionIs(extension, "ebb") ? 1 : 0);
        if (!reader.ParseFile(path))
        {
            fault = "the file is empty";
        }
        else if (!reader.StartsWithKnownRecord())
        {
            fault = "it does not begin with a build record";
        }
        else if (!reader.EndedAtEndTag())
        {
            fault = EngineString::Format("its records stop before the end record (%u read whole)",
                                         reader.GetRecordCount());
        }
        dropped = reader.GetDroppedComponents();
        reader.Close();
    }
    else
    {
        // Read with the tail the reader looks ahead into, so that it reads the file's buffer in place.
        size_t length = 0;
        std::unique_ptr<char[]> text = platform::ReadWholeFile(path.CStr(), &length, kXmlBuildTail);
        XmlResults results = {};
        if (text == nullptr)
        {
            fault = "the file is empty";
        }
        else if (!ReadXmlBuildInPlace(std::move(text), length, root_.get(), &results, &dropped))
        {
            fault = XmlFault(results);
        }
    }
    dropped.Log(shown.CStr());
    core_->NoteUndeclaredPacks();
    if (!texts_file_.IsEmpty())
    {
        LoadTexts(
            EngineString::Format("%s\\%s\\%s", base_folder_.CStr(), data_folder_.CStr(), texts_file_.CStr()));
    }
    build_reading_ = false;
    SettleAfterLoading();
    const EntityHandle root = Entity::HandleOf(root_.get());
    SendEntityEvent(root, EVENT_PRESENT_TREE, 0);
    SweepEntities(SWEEP_PRESENT_LIST);
    // A file that gave nothing to read, or not the whole build, is no build: the engine refuses it instead of
    // playing an empty world or one without what the lost part held.
    if (!fault.IsEmpty())
    {
        EngineLog(-1, "Load Build: no build in %s: %s", shown.CStr(), fault.CStr());
        return false;
    }
    EngineLog(0, "Load Build: Finished");
    return true;
}

bool World::ResolveEntityIds()
{
    for (const std::unique_ptr<ComponentType>& kind : kinds_)
    {
        for (uint32_t v = 0; v < kind->GetVariableCount(); ++v)
        {
            if (kind->GetVariable(v)->Type() != VARIABLE_ENTITY_ID)
            {
                continue;
            }
            for (uint32_t i = 0; i < kind->GetInstanceCount(); ++i)
            {
                EntityIdValue value;
                kind->GetInstanceValue(i, v, &value, 0);
                value.handle = Entity::HandleOf(FindEntityByPath(value.path.CStr()));
                // The stored path becomes a handle: no change since the build was read, so only the
                // instance's changed bit is set (the owner's change marks stay clear).
                kind->SetInstanceValue(i, v, &value, 0);
            }
        }
    }
    loading_ = false;
    SendEntityEvent(Entity::HandleOf(root_.get()), EVENT_PRESENT_TREE, 0);
    SweepEntities(SWEEP_PRESENT_LIST);
    return true;
}

void World::SetThumbnail(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels)
{
    thumbnail_width_ = width;
    thumbnail_height_ = height;
    thumbnail_ = pixels;
    thumbnail_.resize(static_cast<size_t>(width) * height * 4);
}
