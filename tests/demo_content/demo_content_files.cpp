/*
 * Reads the demo's manifest from the source tree and its built files from the data folder. Samples
 * are decoded through the engine's resource calls into 16-bit values, from which an
 * autocorrelation can estimate the pitch.
 */
#include "demo_content_files.h"

#include "engine/render/api/render_api.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace demo_content_test
{

namespace
{

const int RESOURCE_ESA = 14;
const int ESA_LENGTH = 1100, ESA_PCM_SIZE = 1101, ESA_RATE = 1102, ESA_CHANNELS = 1103, ESA_PCM = 1105;

} // namespace

std::string DemoFolder()
{
    return std::string(VELMOTH_BINARY_DIR) + "/demo";
}

std::string DemoDataFolder()
{
    return DemoFolder() + "/DataPC";
}

std::vector<ManifestEntry> ReadManifest()
{
    std::ifstream in(std::string(VELMOTH_SOURCE_DIR) + "/demo/content/MANIFEST.txt");
    std::vector<ManifestEntry> entries;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        ManifestEntry entry;
        // An entry is kept only when both fields can be read; further words on the line are
        // ignored.
        if (words >> entry.name >> entry.type)
            entries.push_back(entry);
    }
    return entries;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<int16_t> DecodeSample(const std::string& name, int* rate)
{
    std::string path = DemoDataFolder() + "/samples/" + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::vector<uint8_t> bytes = ReadFile(path);
    bytes.push_back(0); // resource data blocks carry a terminator
    const ResourceHandle sample = addResource(RESOURCE_ESA, name.c_str(), 0);
    loadResource(sample, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    lockResource(sample); // an Ogg sample decodes while locked
    std::vector<int16_t> pcm;
    const void* data = getResourceData(sample, ESA_PCM);
    const int size = getResourceParami(sample, ESA_PCM_SIZE);
    *rate = getResourceParami(sample, ESA_RATE);
    // Anything but mono data with a positive length gives an empty result, though the rate is
    // already written.
    if (data != nullptr && size > 0 && getResourceParami(sample, ESA_CHANNELS) == 1 &&
        getResourceParami(sample, ESA_LENGTH) > 0)
    {
        // The size is in bytes, two per value: 4410 bytes make 2205 values.
        pcm.resize(static_cast<size_t>(size) / 2);
        std::memcpy(pcm.data(), data, pcm.size() * 2);
    }
    unlockResource(sample);
    return pcm;
}

// Compares the signal with itself shifted by each lag in range and returns the rate over the best
// lag. At rate 44100 and 100 to 1000 Hz it tries lags 44 to 441; lag 100 gives 441 Hz. high_hz
// must not exceed rate, or lag 0 enters the search.
double DominantPitch(const std::vector<int16_t>& pcm, int rate, double low_hz, double high_hz)
{
    const int shortest = static_cast<int>(rate / high_hz), longest = static_cast<int>(rate / low_hz);
    double best = -1.0;
    int best_lag = shortest;
    for (int lag = shortest; lag <= longest; ++lag)
    {
        double sum = 0, energy = 0;
        for (size_t i = 0; i + lag < pcm.size(); ++i)
        {
            sum += static_cast<double>(pcm[i]) * pcm[i + lag];
            energy += static_cast<double>(pcm[i + lag]) * pcm[i + lag];
        }
        // Longer lags sum fewer products, so the sum is divided by the shifted part's energy;
        // silence scores 0.
        const double score = energy > 0 ? sum / energy : 0;
        // On a tie the shorter lag stays, which favours a period over its multiples.
        if (score > best)
        {
            best = score;
            best_lag = lag;
        }
    }
    return static_cast<double>(rate) / best_lag;
}

} // namespace demo_content_test
