// Placeholder until the world's entity operations land: records are read and dropped.
#include "engine/world/build_reader.h"

#include "engine/host/base/engine_log.h"

bool BuildReader::Parse()
{
    BuildRecord record;
    record_count_ = 0;
    while (ReadRecord(record))
    {
        ++record_count_;
    }
    EngineLog(0, "Process end");
    return true;
}
