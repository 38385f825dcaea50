// One run, same build: pugixml's parse of the XML text, our XML build reader (parse and apply into the
// World), and the binary twin through the build reader. Each load starts from an emptied world and is timed
// without the silent frames, which do not depend on the form. Each side reports its median round on the
// thread's CPU clock. Prints the two ratios, and beside them the two steps of the XML load that no speed-up
// of the World removes: the pull reader's walk over the text alone, and presenting the read world
// (ResolveEntityIds) alone. Their sum over pugixml's parse is the least the XML load can cost.

#include "bench/bench_rounds.h"
#include "common/xml/xml_pull_reader.h"
#include "engine/world/build_reader.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"
#include "engine/world/xml_build_reader.h"
#include "tools/build_writer/xml_build_converter.h"

#include <GLFW/glfw3.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int ENTITIES = 10000;
const int ROUNDS = 7;

std::string TenThousandEntities()
{
    std::string text = "<?xml version=\"1.0\"?>\n<Root>\n\t<Pack name=\"Scene\" use_pack=\"false\"/>\n";
    char entity[768];
    for (int i = 0; i < ENTITIES; ++i)
    {
        std::snprintf(
            entity, sizeof entity,
            "\t<Entity name=\"Thing_%d\" present=\"true\" show=\"%s\" packs=\"Scene\">\n"
            "\t\t<Component name=\"Node3D\" position=\"%d.5 2.25 -3\" rotation=\"0 %d 0\" scale=\"1 1 1\"/>\n"
            "\t\t<Component name=\"Light\" type=\"LIGHT_OMNI\" radius=\"%d\" color=\"1 0.5 0.25\"/>\n"
            "\t\t<Variable name=\"counter\" type=\"integer\" value=\"%d\"/>\n"
            "\t\t<Variable name=\"label\" type=\"string\" value=\"Door &amp; hall %d\"/>\n"
            "\t</Entity>\n",
            i, i % 3 ? "true" : "false", i % 100, i % 360, i % 7 + 1, i * 7, i);
        text += entity;
    }
    text += "</Root>\n";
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

} // namespace

int main()
{
    bench::KeepFreedMemory();
    // The World's render core needs a current GL context: a hidden window's.
    if (!glfwInit())
    {
        std::fprintf(stderr, "bench_build_load needs an X display\n");
        return 1;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (window == nullptr)
    {
        std::fprintf(stderr, "bench_build_load: no GL window\n");
        return 1;
    }
    glfwMakeContextCurrent(window);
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

    const std::string xml = TenThousandEntities();
    XmlBuildConversion conversion;
    if (!ConvertXmlBuild(xml.c_str(), conversion))
    {
        return 1;
    }
    const std::vector<uint8_t> binary = EncodeBuild(conversion.records, 0);

    World world(nullptr, 64, 64, 2, "", "DataPC", 1, "packs/Loading.eim");
    size_t peer_nodes = 0;
    const double peer = MedianSeconds(
        [&]
        {
            return Timed(
                [&]
                {
                    pugi::xml_document document;
                    document.load_buffer(xml.data(), xml.size());
                    peer_nodes += document.first_child().select_nodes("Entity").size();
                });
        });
    auto load = [&](bool binary_form)
    {
        world.LoadBuild(empty_path.c_str());
        return Timed(
            [&]
            {
                world.SetBuildReading(true);
                if (binary_form)
                {
                    BuildReader reader(&world);
                    reader.SetMemory(binary.data(), static_cast<uint32_t>(binary.size()));
                    reader.Parse();
                }
                else
                {
                    ReadXmlBuild(xml.c_str(), world.GetRoot());
                }
                world.SetBuildReading(false);
                world.ResolveEntityIds();
            });
    };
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
    const double present_only = MedianSeconds(
        [&]
        {
            world.LoadBuild(empty_path.c_str());
            world.SetBuildReading(true);
            ReadXmlBuild(xml.c_str(), world.GetRoot());
            world.SetBuildReading(false);
            return Timed([&] { world.ResolveEntityIds(); });
        });
    const double ours_xml = MedianSeconds([&] { return load(false); });
    const uint32_t xml_children = world.GetRoot()->GetChildCount();
    const double ours_binary = MedianSeconds([&] { return load(true); });
    const uint32_t binary_children = world.GetRoot()->GetChildCount();

    std::printf("bench_build_load %d entities: XML %.2f MB, binary %.2f MB (children %u / %u, peer %zu)\n",
                ENTITIES, xml.size() / 1e6, binary.size() / 1e6, xml_children, binary_children,
                peer_nodes / ROUNDS);
    std::printf("  pugixml load_buffer (parse only)     %8.2f ms\n", peer * 1e3);
    std::printf("  velmoth XML build load               %8.2f ms\n", ours_xml * 1e3);
    std::printf("  velmoth binary build load            %8.2f ms\n", ours_binary * 1e3);
    std::printf("  velmoth pull reader walk alone       %8.2f ms (%zu attributes)\n", pull_only * 1e3,
                pulled_attributes / ROUNDS);
    std::printf("  velmoth presenting alone             %8.2f ms\n", present_only * 1e3);
    std::printf("  ratio XML build load / pugixml parse = %.2f\n", ours_xml / peer);
    std::printf("  ratio pull walk + presenting / pugixml parse = %.2f\n", (pull_only + present_only) / peer);
    std::printf("  ratio binary build load / XML build load = %.2f\n", ours_binary / ours_xml);
    return 0;
}
