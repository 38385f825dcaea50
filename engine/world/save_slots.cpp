// The listed save games with their titles and thumbnails.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/world/save_header.h"
#include "platform/folder_listing.h"
#include "platform/path.h"
#include "platform/text_case.h"

#include <cstdio>
#include <cstring>

namespace
{

// MakeThumbnailTexture tags the texture with this type, then looks it up and registers it under
// the same one, so the three uses must agree.
const int PACK_TYPE_THUMBNAIL = 10;
const int RESOURCE_TYPE_TEXTURE = 7;
// An 8 x 8 thumbnail is no picture: its first pixel is a number the game keeps there.
const uint32_t NUMBER_THUMBNAIL_SIDE = 8;

// Only the text after the last dot counts, in either case: "Save0001.EGS" is taken,
// "Save0001.egs.bak" is not, nor is a name without a dot.
bool HasSaveExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && platform::EqualsIgnoringAsciiCase(name.c_str() + dot + 1, "egs");
}

// At most the bytes a header can take: a save's records are not needed for its slot.
std::vector<uint8_t> ReadHeaderBytes(const char* path)
{
    std::vector<uint8_t> bytes;
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr)
    {
        return bytes;
    }
    bytes.resize(SAVE_HEADER_READ_LIMIT);
    // Cuts the buffer to what was really read, so a short file gives a short vector and
    // ReadSaveHeader sees where it ends.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

} // namespace

// The result has three meanings: 0 for no picture, the stored number for an 8 x 8 thumbnail, and
// otherwise the name hash of a texture made from the pixels.
uint32_t World::MakeThumbnailTexture(const char* name, const SaveHeaderSummary& header)
{
    if (!header.has_thumbnail)
    {
        return 0;
    }
    if (header.width == NUMBER_THUMBNAIL_SIDE && header.height == NUMBER_THUMBNAIL_SIDE)
    {
        uint32_t number = 0;
        // The first pixel is read with its lowest byte first: bytes 1, 2, 0, 0 give 513.
        for (int i = 3; i >= 0; --i)
        {
            number = (number << 8) | header.pixels[static_cast<size_t>(i)];
        }
        return number;
    }
    const ResourceHandle texture = createTextureFromPixels(name, static_cast<int>(header.width),
                                                           static_cast<int>(header.height), header.pixels.data());
    if (texture == 0)
    {
        return 0;
    }
    setResourcePackType(texture, PACK_TYPE_THUMBNAIL);
    const uint32_t hash = getResourceNameHash(texture);
    // Registered only when the lookup finds nothing, so that listing the same file again does not
    // add a second entry under its hash.
    if (core_ != nullptr && core_->FindResourceById(hash, PACK_TYPE_THUMBNAIL) == 0)
    {
        core_->RegisterResource(name, RESOURCE_TYPE_TEXTURE, PACK_TYPE_THUMBNAIL, false);
    }
    return hash;
}

// Fills the slots with one window of the folder but counts every save in it. With first 2, maximum
// 3 and ten saves, the slots hold saves 2, 3 and 4 and the count ends at 10.
bool World::ListGameSaves(int first, int maximum)
{
    FreeGameSaves();
    save_first_index_ = static_cast<uint32_t>(first);
    save_file_count_ = 0;
    save_maximum_count_ = static_cast<uint32_t>(maximum);
    const EngineString folder = EngineString::Format("%s\\saves", base_folder_.CStr());
    for (const std::string& name : platform::ListFolder(folder.CStr()))
    {
        if (!HasSaveExtension(name))
        {
            continue;
        }
        // The count is compared before it goes up, so here it is this file's index among the
        // saves, from 0.
        const bool in_range = static_cast<int64_t>(save_file_count_) >= first &&
                              static_cast<int64_t>(save_slots_.size()) < maximum;
        ++save_file_count_;
        if (!in_range)
        {
            continue;
        }
        SaveSlot slot;
        // Every slot keeps the path it was found at, so that a damaged save can still be overwritten.
        slot.path = EngineString::Format("%s\\%s", folder.CStr(), name.c_str());
        const std::vector<uint8_t> bytes = ReadHeaderBytes(slot.path.CStr());
        SaveHeaderSummary header;
        if (ReadSaveHeader(bytes.data(), bytes.size(), &header))
        {
            slot.title = header.title;
            slot.thumbnail = MakeThumbnailTexture(name.c_str(), header);
        }
        save_slots_.push_back(slot);
    }
    return true;
}

// The index counts from the start of the listed window, not of the folder: after a listing from 2,
// slot 0 is save 2. An index outside the slots gives an empty text.
EngineString World::GetSaveSlotTitle(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].title : EngineString();
}

EngineString World::GetSaveSlotPath(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].path : EngineString();
}

uint32_t World::GetSaveSlotThumbnail(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < save_slots_.size() ? save_slots_[i].thumbnail : 0;
}

bool World::LoadGameSlot(int i)
{
    // A bad index is refused before LoadGame is reached, so the game in play goes on untouched.
    if (i < 0 || static_cast<size_t>(i) >= save_slots_.size())
    {
        EngineLog(-1, "LoadGame: no save slot %d is listed", i);
        return false;
    }
    // A copy: the load frees the slots.
    const EngineString path = save_slots_[i].path;
    return LoadGame(path);
}

// Only the slots go; the file count and the window keep their values until the next listing sets
// them.
void World::FreeGameSaves()
{
    EngineLogOverlay(2, "FreeGameSaves existing %d", static_cast<int>(save_slots_.size()));
    save_slots_.clear();
}
