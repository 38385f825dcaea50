// One run, three trees of entities below the root: a chain of depth d, a chain of depth 4d and a flat tree of
// 4d children under one entity. On each, a work that walks the whole tree: the stop after a node file made
// the tree inside the running world (the flags' initial copies were taken before the entities existed, so
// the stop changes every setting of every one of them, and each change walks that entity's subtree), the
// stop after a build, the load of a build, its destruction by the next build, the load of a saved game over
// a build, and making the tree entity by entity while no file is read. The trees take turns within each
// round, so that a busy machine slows them alike, and each reports its median round on the thread's CPU
// clock. Walks whose cost is in proportion to the entities they visit make the deep chain cost four times
// the short one and as much as the flat tree: each work prints "ratio <work> chain 4d / 4 x chain d" and
// "ratio <work> chain 4d / flat 4d", near 1 when the cost is linear in the tree, near 4 or far above when it
// grows with the square or the cube of the depth. The build load and the making of entities include the
// render core's group node of each entity, made below its parent's node. The first argument sets d (2000 by
// default; at most 8191, as one entity holds at most 32767 children).

#include "bench/bench_gl_context.h"
#include "bench/bench_rounds.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"
#include "tools/build_writer/entity_tree_records.h"
#include "tools/build_writer/xml_build_converter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int ROUNDS = 7;
const int DEFAULT_DEPTH = 2000;

struct Shape
{
    const char* name;
    int entities;
    EntityTreeShape shape;
};

bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return file != nullptr && std::fclose(file) == 0 && written;
}

double Timed(const std::function<void()>& work)
{
    const double start = bench::ThreadSeconds();
    work();
    return bench::ThreadSeconds() - start;
}

uint32_t EntityCount(World& world)
{
    uint32_t count = 0;
    for (uint32_t slot = 1; slot < world.GetEntitySlotCount(); ++slot)
    {
        count += world.GetEntity(slot << 16) != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const int depth = std::max(1, std::min(argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH, 8191));
    bench::KeepFreedMemory();
    if (!bench::MakeHiddenGlContext("bench_world_walks"))
    {
        return 1;
    }
    char folder[] = "/tmp/velmoth_bench_walks_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
    {
        return 1;
    }
    // The engine's paths take "\" separators.
    std::string base = folder;
    std::replace(base.begin(), base.end(), '/', '\\');
    const std::string empty = base + "\\Empty.ebr";
    const std::string save = base + "\\Game.egs";
    const Shape shapes[] = {{"chain d", depth, EntityTreeShape::kChain},
                            {"chain 4d", 4 * depth, EntityTreeShape::kChain},
                            {"flat 4d", 4 * depth, EntityTreeShape::kFlat}};
    std::vector<std::string> builds;
    bool written = WriteFile("Empty.ebr", EncodeBuild(EntityTreeRecords(0, EntityTreeShape::kChain), 0));
    for (const Shape& shape : shapes)
    {
        const std::string name = std::string("Tree") + std::to_string(builds.size()) + ".ebr";
        written = written && WriteFile(name, EncodeBuild(EntityTreeRecords(shape.entities, shape.shape), 0));
        builds.push_back(base + "\\" + name);
    }
    if (!written)
    {
        std::fprintf(stderr, "bench_world_walks: cannot write the builds in %s\n", folder);
        return 1;
    }

    World world(nullptr, 64, 64, 2, base.c_str(), "DataPC", 1, "packs/Loading.eim");
    // Each work: what sets the world up untimed, what is timed.
    struct Work
    {
        const char* name;
        std::function<void(size_t)> prepare;
        std::function<void(size_t)> timed;
    };
    const Work works[] = {
        {"stop after a node file",
         [&](size_t shape)
         {
             world.LoadBuild(empty.c_str());
             world.Play(false);
             world.LoadNode(builds[shape].c_str());
         },
         [&](size_t) { world.Stop(false); }},
        {"stop after a build",
         [&](size_t shape)
         {
             world.LoadBuild(builds[shape].c_str());
             world.Play(false);
         },
         [&](size_t) { world.Stop(false); }},
        {"build load", [&](size_t) { world.LoadBuild(empty.c_str()); },
         [&](size_t shape) { world.LoadBuild(builds[shape].c_str()); }},
        {"tree destroyed by a new build", [&](size_t shape) { world.LoadBuild(builds[shape].c_str()); },
         [&](size_t) { world.LoadBuild(empty.c_str()); }},
        {"saved game load",
         [&](size_t shape)
         {
             world.LoadBuild(builds[shape].c_str());
             world.Play(false);
             world.SaveGame(save.c_str(), "bench");
         },
         [&](size_t) { world.LoadGame(save.c_str()); }},
        {"entities made outside a load",
         [&](size_t)
         {
             world.LoadBuild(empty.c_str());
             world.GetRoot()->SetFlag(FLAG_PRESENT_INHERITED, true);
         },
         [&](size_t shape)
         {
             Entity* parent = world.GetRoot();
             const bool chain = shapes[shape].shape == EntityTreeShape::kChain;
             if (!chain)
             {
                 parent = parent->AddChild("Holder");
             }
             for (int i = 0; parent != nullptr && i < shapes[shape].entities; ++i)
             {
                 Entity* child = parent->AddChild("e");
                 parent = chain ? child : parent;
             }
         }},
    };
    std::printf("bench_world_walks: d = %d\n", depth);
    for (const Work& work : works)
    {
        std::vector<double> rounds[3];
        uint32_t counts[3] = {};
        for (int round = 0; round < ROUNDS; ++round)
        {
            for (size_t shape = 0; shape < 3; ++shape)
            {
                work.prepare(shape);
                rounds[shape].push_back(Timed([&] { work.timed(shape); }));
                counts[shape] = EntityCount(world);
                world.Stop(false);
            }
        }
        double medians[3];
        for (size_t shape = 0; shape < 3; ++shape)
        {
            medians[shape] = bench::Median(rounds[shape]);
            std::printf("  %-30s %-9s %9.3f ms (%u entities)\n", work.name, shapes[shape].name,
                        medians[shape] * 1e3, counts[shape]);
        }
        std::printf("  ratio %s chain 4d / 4 x chain d = %.2f\n", work.name, medians[1] / (4 * medians[0]));
        std::printf("  ratio %s chain 4d / flat 4d = %.2f\n", work.name, medians[1] / medians[2]);
    }
    world.LoadBuild(empty.c_str());
    return 0;
}
