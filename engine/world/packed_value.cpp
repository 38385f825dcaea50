/*
 * Moves single values between packed bytes and typed buffers by switching on the type code; an
 * unknown code reads, writes and frees nothing. Numbers travel as raw bytes, while text is held as
 * a four-byte pool id, looked up on reading and replaced through the pool on writing. Writing or
 * copying text first loads the id already in the destination, so those bytes must be initialised
 * beforehand.
 */
#include "engine/world/packed_value.h"

#include "engine/world/variable_value.h"

void ReadPackedValue(const ValuePool& pool, const uint8_t* at, uint32_t type, int element, void* value)
{
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_FLOAT:
    case VARIABLE_WORD:
        std::memcpy(value, at, 4);
        break;
    case VARIABLE_BOOLEAN:
        std::memcpy(value, at, 1);
        break;
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        // Components are four bytes apart, so element 2 is read from offset 8. The caller keeps
        // element below the vector's length.
        if (element >= 0)
        {
            std::memcpy(value, at + 4 * element, 4);
        }
        else
        {
            std::memcpy(value, at, 4 * VectorLength(type));
        }
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        *static_cast<EngineString*>(value) = pool.GetString(LoadU32(at));
        break;
    case VARIABLE_ENTITY_ID:
    {
        EntityIdValue* id = static_cast<EntityIdValue*>(value);
        id->handle = LoadU32(at);
        id->path = pool.GetString(LoadU32(at + 4));
        break;
    }
    case VARIABLE_SCRIPT_CODE:
        std::memcpy(value, at, 12);
        break;
    default:
        break;
    }
}

void WritePackedValue(ValuePool& pool, uint8_t* at, uint32_t type, int element, const void* value)
{
    switch (type)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_FLOAT:
    case VARIABLE_WORD:
        WritePlainPackedValue(at, type, value);
        break;
    case VARIABLE_BOOLEAN:
        // Any nonzero byte is stored as 1, so a buffer holding 5 packs as 1.
        at[0] = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
        break;
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        if (element >= 0)
        {
            std::memcpy(at + 4 * element, value, 4);
        }
        else
        {
            WritePlainPackedValue(at, type, value);
        }
        break;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        // The pool receives the slot's current id with the new text, and the id it returns must be
        // stored back.
        StoreU32(at, pool.SetString(LoadU32(at), *static_cast<const EngineString*>(value)));
        break;
    case VARIABLE_ENTITY_ID:
    {
        const EntityIdValue* id = static_cast<const EntityIdValue*>(value);
        StoreU32(at, id->handle);
        // The handle fills bytes 0 to 3 and the path's id bytes 4 to 7.
        StoreU32(at + 4, pool.SetString(LoadU32(at + 4), id->path));
        break;
    }
    case VARIABLE_SCRIPT_CODE:
        // The first four bytes are the pool block id that FreePackedValue releases; only the id is
        // copied here, not the block.
        std::memcpy(at, value, 12);
        break;
    default:
        break;
    }
}

void CopyPackedValue(ValuePool& pool, const uint8_t* from, uint8_t* to, uint32_t type)
{
    switch (type)
    {
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        StoreU32(to, pool.SetString(LoadU32(to), pool.GetString(LoadU32(from))));
        break;
    case VARIABLE_ENTITY_ID:
        StoreU32(to, LoadU32(from));
        StoreU32(to + 4, pool.SetString(LoadU32(to + 4), pool.GetString(LoadU32(from + 4))));
        break;
    default:
        // memmove allows the two ranges to overlap.
        std::memmove(to, from, PackedValueSize(type));
        break;
    }
}

void FreePackedValue(ValuePool& pool, uint8_t* at, uint32_t type)
{
    switch (type)
    {
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
        pool.FreeString(LoadU32(at));
        // Zeroing the slot keeps a later write or free from handing the pool an id already
        // released.
        StoreU32(at, 0);
        break;
    case VARIABLE_ENTITY_ID:
        // Only the path belongs to the pool; the handle in the first four bytes stays as it was.
        pool.FreeString(LoadU32(at + 4));
        StoreU32(at + 4, 0);
        break;
    case VARIABLE_SCRIPT_CODE:
        pool.FreeBlock(LoadU32(at));
        std::memset(at, 0, 12);
        break;
    default:
        break;
    }
}
