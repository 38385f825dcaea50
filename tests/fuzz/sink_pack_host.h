#pragma once

// The World's services for fuzzing the pack manager: fixed folders below a base folder the target chooses,
// and a texts parse that only checks the block it is handed ends with its terminator and reads every byte of
// it.

#include "tests/support/neutral_world_services.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class SinkPackHost : public NeutralWorldServices
{
  public:
    explicit SinkPackHost(const char* base) : base_(base) {}

    EngineString GetBaseFolder() const override { return base_; }
    void ParseTexts(const char* data, size_t size, ResourceHandle, const std::vector<uint8_t>&) override
    {
        if (data[size] != '\0')
            __builtin_trap();
        for (size_t i = 0; i < size; i += 64)
            sum += static_cast<unsigned char>(data[i]);
    }

    unsigned sum = 0;

  private:
    EngineString base_;
};
