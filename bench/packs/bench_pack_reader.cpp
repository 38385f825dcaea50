// Reading a pack, page cache warm, against a plain read of the same file in 128 KB pieces (what cat does):
// a few large packs and one of 20,000 small entries. The entries are of a resource type of the benchmark's
// own whose load adds up every byte of its block, and the plain read adds up every byte it reads the same
// way: both sides deliver every byte to a reader that looks at it, so that bytes a side only promises (a
// mapping whose pages nobody touches) are not counted as read. The figures are those of the pack reader
// and the resource manager, not of a resource's parser. The packs are written with the project's pack
// writer into a temporary folder that is removed at the end.

#include "bench/bench_rounds.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/resource_manager.h"
#include "tests/support/neutral_world_services.h"
#include "tools/pack_writer/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// What a reader that looks at every byte does, on both sides alike.
uint64_t AddBytes(const char* bytes, size_t count)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum;
}

// Both sides' sums, so that the adding is not left out.
volatile uint64_t sink = 0;

// Takes the block, adds up its bytes and checks its terminator.
class BlockResource : public Resource
{
  public:
    static constexpr int TYPE = 60;
    BlockResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) BlockResource(name, flags);
    }
    bool load(const char* data, int size) override
    {
        if (!Resource::load(data, size))
            return false;
        terminators += data[size - 1] == '\0' ? 1 : 0;
        sink = sink + AddBytes(data, static_cast<size_t>(size - 1));
        return true;
    }
    static long terminators;
};
long BlockResource::terminators = 0;

class QuietHost : public NeutralWorldServices
{
  public:
    EngineString GetBaseFolder() const override { return "."; }
};

struct PackCase
{
    const char* label;
    int entries;
    size_t entryBytes;
};

std::string WriteBenchPack(const std::string& folder, const PackCase& c)
{
    std::vector<pack_writer::PackEntry> entries(static_cast<size_t>(c.entries));
    for (int i = 0; i < c.entries; ++i)
    {
        pack_writer::PackEntry& entry = entries[static_cast<size_t>(i)];
        entry.type = BlockResource::TYPE;
        entry.pack_type = 17;
        entry.name = "bench\\entry_" + std::to_string(i) + ".bin";
        entry.data.assign(c.entryBytes, static_cast<char>('a' + i % 26));
    }
    const std::string path = folder + "/" + std::to_string(c.entries) + ".erp";
    if (!pack_writer::WritePack(path, entries))
    {
        std::fprintf(stderr, "bench_pack_reader: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

const int kRounds = 11;

double Seconds(double start)
{
    return bench::ThreadSeconds() - start;
}

double PlainRead(const std::string& path, std::vector<char>& piece)
{
    const double start = bench::ThreadSeconds();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        std::exit(1);
    std::setvbuf(file, nullptr, _IONBF, 0);
    size_t got = 0;
    while ((got = std::fread(piece.data(), 1, piece.size(), file)) != 0)
        sink = sink + AddBytes(piece.data(), got);
    std::fclose(file);
    return Seconds(start);
}

double PackRead(const std::string& path, int entries)
{
    initRenderCoreWithoutRenderer();
    coreResourceManager()->registerType(BlockResource::TYPE, "Block", nullptr, nullptr,
                                        BlockResource::create);
    QuietHost host;
    TextRegistry texts;
    double seconds = 0.0;
    {
        PackManager packs(&host, &texts, nullptr);
        BlockResource::terminators = 0;
        const double start = bench::ThreadSeconds();
        const bool read = packs.ReadPackFile(path.c_str(), 0);
        seconds = Seconds(start);
        if (!read || BlockResource::terminators != entries)
        {
            std::fprintf(stderr, "bench_pack_reader: %s read %ld of %d entries\n", path.c_str(),
                         BlockResource::terminators, entries);
            std::exit(1);
        }
    }
    releaseRenderCore();
    return seconds;
}

void Compare(const std::string& folder, const PackCase& c)
{
    const std::string path = WriteBenchPack(folder, c);
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    std::vector<char> piece(128 * 1024);
    PlainRead(path, piece);    // warms the page cache
    PackRead(path, c.entries); // and the memory the reader takes
    // Rounds alternate between the two, so that a busy machine slows both alike, and each gives the median of
    // its rounds: a round that another process happened to interrupt moves neither figure.
    std::vector<double> plainRounds;
    std::vector<double> packRounds;
    for (int round = 0; round < kRounds; ++round)
    {
        plainRounds.push_back(PlainRead(path, piece));
        packRounds.push_back(PackRead(path, c.entries));
    }
    const double plain = bench::Median(plainRounds);
    const double pack = bench::Median(packRounds);
    std::printf("bench_pack_reader %-26s %8.1f MB, %6d entries\n", c.label, megabytes, c.entries);
    std::printf("  plain read (128 KB pieces)     %8.1f MB/s\n", megabytes / plain);
    std::printf("  PackManager::ReadPackFile      %8.1f MB/s\n", megabytes / pack);
    std::printf("  ratio PackManager::ReadPackFile / plain read = %.2f\n", pack / plain);
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    bench::KeepFreedMemory();
    // An argument keeps only the packs whose label holds it.
    const char* only = argc > 1 ? argv[1] : "";
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoth-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const PackCase cases[] = {
        {"large (1 MB entries)", 200, 1024 * 1024},
        {"large (4 MB entries)", 50, 4 * 1024 * 1024},
        {"large (16 MB entries)", 12, 16 * 1024 * 1024},
        {"small (20,000 x 4 KB)", 20000, 4 * 1024},
    };
    for (const PackCase& c : cases)
    {
        if (std::strstr(c.label, only) != nullptr)
            Compare(pattern, c);
    }
    std::filesystem::remove_all(pattern);
    return 0;
}
