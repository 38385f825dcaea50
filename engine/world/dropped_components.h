#pragma once

// The components a build names by a kind the World does not know: the readers drop them with their values
// and children, and the loader, which knows the file, writes one log line per kind, so that a build made for
// kinds this engine lacks does not play without them unseen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DroppedKind
{
    std::string name;
    uint32_t count;
};

class DroppedComponents
{
  public:
    // One more component of the kind named by length bytes at name.
    void Note(const char* name, size_t length);
    // The kinds in the order first met; past MAX_KINDS names their components are counted in Others.
    const std::vector<DroppedKind>& Kinds() const { return kinds_; }
    uint32_t Others() const { return others_; }
    bool IsEmpty() const { return kinds_.empty(); }
    void Clear();
    // The log lines, at the error level: one per kind, and one for the others.
    void Log(const char* file) const;

    // A hostile build could name a new kind for every component.
    static const size_t MAX_KINDS = 32;

  private:
    std::vector<DroppedKind> kinds_;
    uint32_t others_ = 0;
};
