#pragma once

// The ids of the packs that hold a resource, kept for the pack manager. Missing ids and indices read as
// RESOURCE_PACK_NONE.

class Resource;

int packIdCount(const Resource& res);
bool packIdContains(const Resource& res, int id);
int packIdIndexOf(const Resource& res, int id);
int packIdAt(const Resource& res, int index);
// Ignores an id already present and any id beyond the 254th.
void packIdAdd(Resource& res, int id);
void packIdRemoveAt(Resource& res, int index);
// Every id above removedId moves down by one (a pack before them was removed).
void packIdRenumber(Resource& res, int removedId);
