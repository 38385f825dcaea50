#pragma once

// Where a streamed pack entry (a film) lies: the pack reader records it in the entry's resource, and the film
// player opens the pack file there itself. The offset rides in the resource's int parameter with all of its
// 32 bits: an entry past 2 GB of its pack reads back as the same unsigned offset, not as a negative one.

#include "engine/render/api/render_api.h"

#include <cstdint>

// Records the entry's offset in its pack and the pack file's path.
void RecordStreamedEntry(ResourceHandle resource, uint32_t offset, const char* pack_path);

// The recorded offset.
uint32_t StreamedEntryOffset(ResourceHandle resource);

// The recorded pack file's path; "" when none was recorded (a film that no pack brought).
const char* StreamedEntryPackPath(ResourceHandle resource);
