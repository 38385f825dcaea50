#pragma once

// The demo's content as the content maker wrote it into the build tree's demo/DataPC, and the list of its
// resources that a build declares (demo/content/MANIFEST.txt).

#include "tests/support/neutral_world_services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo_content_test
{

struct ManifestEntry
{
    std::string name; // as the build's Resource element names it
    std::string type; // the element's type word: emo, eim, esa ...
};

std::string DemoFolder();     // the build tree's demo: the build's folder, where the engine plays it
std::string DemoDataFolder(); // its DataPC
std::vector<ManifestEntry> ReadManifest();
std::vector<uint8_t> ReadFile(const std::string& path);

// The demo's folders for the pack manager; the rest of the world answers nothing.
class DemoWorldServices : public NeutralWorldServices
{
  public:
    EngineString GetBaseFolder() const override { return DemoFolder().c_str(); }
};

// The sample's 16-bit mono PCM as the render core's sample resource decodes it from the file below
// DataPC/samples; empty when the resource holds none. The render core must be started.
std::vector<int16_t> DecodeSample(const std::string& name, int* rate);

// The strongest period of the wave between 1/high_hz and 1/low_hz, by autocorrelation, as a frequency.
double DominantPitch(const std::vector<int16_t>& pcm, int rate, double low_hz, double high_hz);

} // namespace demo_content_test
