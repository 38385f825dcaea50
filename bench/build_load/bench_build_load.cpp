// One run, same build: pugixml's parse of the XML text, our XML build reader (parse and apply into the
// World), and the binary twin through the build reader, at 1,000, 10,000 and 60,000 entities. Each load
// starts from an emptied world and is timed without the silent frames, which do not depend on the form. The
// three sides take turns within each round, so that a busy machine slows them alike, and each reports its
// median round on the thread's CPU clock. Prints the ratios against pugixml's parse at each size, the cost of
// an entity, which stays the same from the smallest build to the largest when nothing grows with the build,
// and the reading and the presenting (ResolveEntityIds, which makes the render nodes) of each load apart.
// Beside them, at 10,000 entities, the pull reader's walk over the text alone: with the presenting, the two
// steps of the XML load that no speed-up of the readers removes.

#include "bench/bench_gl_context.h"
#include "bench/bench_rounds.h"
#include "common/xml/xml_pull_reader.h"
#include "engine/world/build_reader.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"
#include "engine/world/xml_build_reader.h"
#include "platform/read_whole_file.h"
#include "tools/build_writer/xml_build_converter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int SIZES[] = {1000, 10000, 60000};
const int DETAIL_SIZE = 10000;
const int ROUNDS = 7;

// The things of a build stand in rooms of GROUP_SIZE under the root, as a game's scenes hold them: one
// entity's child list holds at most 32767 children, and the same shape at every size keeps the cost of an
// entity comparable from the smallest build to the largest.
const int GROUP_SIZE = 1000;

std::string BuildOf(int entities)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Root>\n\t<Pack name=\"Scene\" use_pack=\"false\"/>\n";
    char entity[768];
    for (int i = 0; i < entities; ++i)
    {
        if (i % GROUP_SIZE == 0)
        {
            std::snprintf(entity, sizeof entity, "%s\t<Entity name=\"Room_%d\" packs=\"Scene\">\n",
                          i > 0 ? "\t</Entity>\n" : "", i / GROUP_SIZE);
            text += entity;
        }
        std::snprintf(
            entity, sizeof entity,
            "\t\t<Entity name=\"Thing_%d\" present=\"true\" show=\"%s\" packs=\"Scene\">\n"
            "\t\t\t<Component name=\"Node3D\" position=\"%d.5 2.25 -3\" rotation=\"0 %d 0\""
            " scale=\"1 1 1\"/>\n"
            "\t\t\t<Component name=\"Light\" type=\"LIGHT_OMNI\" radius=\"%d\" color=\"1 0.5 0.25\"/>\n"
            "\t\t\t<Variable name=\"counter\" type=\"integer\" value=\"%d\"/>\n"
            "\t\t\t<Variable name=\"label\" type=\"string\" value=\"Door &amp; hall %d\"/>\n"
            "\t\t</Entity>\n",
            i, i % 3 ? "true" : "false", i % 100, i % 360, i % 7 + 1, i * 7, i);
        text += entity;
    }
    text += entities > 0 ? "\t</Entity>\n</Root>\n" : "</Root>\n";
    return text;
}

// The median of the rounds, each on the thread's CPU clock (bench_rounds.h): a busy machine moves neither.
template <typename Run> double MedianSeconds(Run run)
{
    std::vector<double> rounds;
    for (int round = 0; round < ROUNDS; ++round)
    {
        rounds.push_back(run());
    }
    return bench::Median(rounds);
}

template <typename Work> double Timed(Work work)
{
    const double start = bench::ThreadSeconds();
    work();
    return bench::ThreadSeconds() - start;
}

uint32_t ThingCount(World& world)
{
    uint32_t things = 0;
    Entity* root = world.GetRoot();
    for (uint32_t room = 0; root != nullptr && room < root->GetChildCount(); ++room)
    {
        things += root->GetChild(room)->GetChildCount();
    }
    return things;
}

struct SizeResult
{
    int entities;
    double peer;
    double xml;
    double binary;
    double xml_read;
    double binary_read;
    double present;
};

} // namespace

// A size given on the command line is run alone: a profiler's run of one size takes a fraction of the time.
int main(int argc, char** argv)
{
    const int only_size = argc > 1 ? std::atoi(argv[1]) : 0;
    bench::KeepFreedMemory();
    if (!bench::MakeHiddenGlContext("bench_build_load"))
    {
        return 1;
    }
    char folder[] = "/tmp/velmoth_bench_build_XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
    {
        return 1;
    }
    std::FILE* empty = std::fopen("Empty.eb5", "wb");
    std::fputs("<Root/>", empty);
    std::fclose(empty);
    std::string empty_path = std::string(folder) + "/Empty.eb5";
    std::replace(empty_path.begin(), empty_path.end(), '/', '\\');

    World world(nullptr, 64, 64, 2, "", "DataPC", 1, "packs/Loading.eim");
    // One load, its reading (parse and apply) and its presenting (ResolveEntityIds, which makes the render
    // nodes) timed apart; the load is their sum.
    struct LoadTimes
    {
        double read;
        double present;
    };
    // The XML load takes the loader's road: the file read whole (untimed, as the peer is handed its text)
    // with the reader's tail, and read in place.
    const char* const xml_file = "Build.eb5";
    auto load = [&](const std::string& xml, const std::vector<uint8_t>* binary)
    {
        world.LoadBuild(empty_path.c_str());
        size_t xml_length = 0;
        std::unique_ptr<char[]> xml_text;
        if (binary == nullptr)
        {
            xml_text = platform::ReadWholeFile(xml_file, &xml_length, kXmlBuildTail);
            if (xml_text == nullptr || xml_length != xml.size())
            {
                std::fprintf(stderr, "bench_build_load: %s not read back\n", xml_file);
                std::exit(1);
            }
        }
        LoadTimes times{};
        times.read = Timed(
            [&]
            {
                world.SetBuildReading(true);
                if (binary != nullptr)
                {
                    BuildReader reader(&world);
                    reader.SetMemory(binary->data(), static_cast<uint32_t>(binary->size()));
                    reader.Parse();
                }
                else
                {
                    ReadXmlBuildInPlace(std::move(xml_text), xml_length, world.GetRoot());
                }
                world.SetBuildReading(false);
            });
        times.present = Timed([&] { world.ResolveEntityIds(); });
        return times;
    };
    std::vector<SizeResult> results;
    for (const int entities : SIZES)
    {
        if (only_size > 0 && entities != only_size)
        {
            continue;
        }
        const std::string xml = BuildOf(entities);
        std::FILE* file = std::fopen(xml_file, "wb");
        if (file == nullptr || std::fwrite(xml.data(), 1, xml.size(), file) != xml.size() ||
            std::fclose(file) != 0)
        {
            return 1;
        }
        XmlBuildConversion conversion;
        if (!ConvertXmlBuild(xml.c_str(), conversion))
        {
            return 1;
        }
        const std::vector<uint8_t> binary = EncodeBuild(conversion.records, 0);
        size_t peer_nodes = 0;
        std::vector<double> peer_rounds;
        std::vector<double> xml_rounds;
        std::vector<double> binary_rounds;
        std::vector<double> xml_read_rounds;
        std::vector<double> binary_read_rounds;
        std::vector<double> present_rounds;
        uint32_t xml_children = 0;
        uint32_t binary_children = 0;
        for (int round = 0; round < ROUNDS; ++round)
        {
            peer_rounds.push_back(Timed(
                [&]
                {
                    pugi::xml_document document;
                    document.load_buffer(xml.data(), xml.size());
                    peer_nodes += document.first_child().select_nodes("Entity/Entity").size();
                }));
            const LoadTimes xml_load = load(xml, nullptr);
            xml_rounds.push_back(xml_load.read + xml_load.present);
            xml_read_rounds.push_back(xml_load.read);
            present_rounds.push_back(xml_load.present);
            xml_children = ThingCount(world);
            const LoadTimes binary_load = load(xml, &binary);
            binary_rounds.push_back(binary_load.read + binary_load.present);
            binary_read_rounds.push_back(binary_load.read);
            present_rounds.push_back(binary_load.present);
            binary_children = ThingCount(world);
        }
        const SizeResult result{entities,
                                bench::Median(peer_rounds),
                                bench::Median(xml_rounds),
                                bench::Median(binary_rounds),
                                bench::Median(xml_read_rounds),
                                bench::Median(binary_read_rounds),
                                bench::Median(present_rounds)};
        results.push_back(result);
        std::printf("bench_build_load %d entities: XML %.2f MB, binary %.2f MB (things %u / %u, peer %zu)\n",
                    entities, xml.size() / 1e6, binary.size() / 1e6, xml_children, binary_children,
                    peer_nodes / ROUNDS);
        std::printf("  pugixml load_buffer (parse only)     %8.2f ms\n", result.peer * 1e3);
        std::printf("  velmoth XML build load               %8.2f ms (%.2f us an entity)\n", result.xml * 1e3,
                    result.xml * 1e6 / entities);
        std::printf("  velmoth binary build load            %8.2f ms (%.2f us an entity)\n",
                    result.binary * 1e3, result.binary * 1e6 / entities);
        std::printf("    medians of XML read / binary read / presenting %.2f / %.2f / %.2f ms\n",
                    result.xml_read * 1e3, result.binary_read * 1e3, result.present * 1e3);
        if (entities == DETAIL_SIZE)
        {
            size_t pulled_attributes = 0;
            const double pull_only = MedianSeconds(
                [&]
                {
                    return Timed(
                        [&]
                        {
                            XmlPullReader reader(xml.c_str());
                            for (XmlPullEvent event = reader.Next();
                                 event == XML_PULL_ELEMENT || event == XML_PULL_END; event = reader.Next())
                            {
                                pulled_attributes += event == XML_PULL_ELEMENT ? reader.AttributeCount() : 0;
                            }
                        });
                });
            std::printf("  velmoth pull reader walk alone       %8.2f ms (%zu attributes)\n", pull_only * 1e3,
                        pulled_attributes / ROUNDS);
            std::printf("  ratio pull walk + presenting / pugixml parse = %.2f\n",
                        (pull_only + result.present) / result.peer);
        }
        // Beside the whole loads, the reading alone, without the presenting that every load ends with: what
        // the two forms cost before the render nodes are made.
        const struct
        {
            const char* name;
            double ours;
            double peer;
        } RATIOS[] = {
            {"XML build load / pugixml parse", result.xml, result.peer},
            {"binary build load / pugixml parse", result.binary, result.peer},
            {"binary build load / XML build load", result.binary, result.xml},
            {"XML read without presenting / pugixml parse", result.xml_read, result.peer},
            {"binary read without presenting / pugixml parse", result.binary_read, result.peer},
            {"presenting / pugixml parse", result.present, result.peer},
        };
        for (const auto& ratio : RATIOS)
        {
            std::printf("  ratio %s (%d entities) = %.2f\n", ratio.name, entities, ratio.ours / ratio.peer);
        }
    }
    std::remove(xml_file);
    if (results.size() < 2)
    {
        return 0;
    }
    // The cost of an entity at the largest build over the smallest: above 1 when something grows with the
    // build (a list searched or moved whole per entity).
    const SizeResult& smallest = results.front();
    const SizeResult& largest = results.back();
    std::printf("  ratio XML load per entity %d / %d entities = %.2f\n", largest.entities, smallest.entities,
                (largest.xml / largest.entities) / (smallest.xml / smallest.entities));
    std::printf("  ratio binary load per entity %d / %d entities = %.2f\n", largest.entities,
                smallest.entities,
                (largest.binary / largest.entities) / (smallest.binary / smallest.entities));
    return 0;
}
