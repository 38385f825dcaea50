// Parse to tree, same documents, one run: our reader against pugixml. Both start from a const NUL-terminated
// text and build a tree that is released again inside the timed loop. pugixml's in-place mode (which may
// destroy the text) is shown as well, for reference only.

#include "bench/bench_rounds.h"
#include "common/xml/xml_node.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::string BuildLikeDocument(int entities)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Build version=\"5\" name=\"Demo\">\n";
    char line[512];
    for (int i = 0; i < entities; ++i)
    {
        std::snprintf(line, sizeof(line),
                      "  <Entity name=\"Entity_%d\" id=\"%d\" parent=\"%d\" flags=\"3\" present=\"true\">\n"
                      "    <Component kind=\"Transform\" position=\"%d.5 2.25 -3.0\" rotation=\"0 90 0\" "
                      "scale=\"1 1 1\"/>\n"
                      "    <Component kind=\"Model\" resource=\"models\\Thing_%d.emo\" visible=\"true\" "
                      "shadow=\"1\"/>\n"
                      "    <Variable name=\"counter\" type=\"integer\" value=\"%d\"/>\n"
                      "    <Variable name=\"label\" type=\"string\" value=\"Door &amp; hall %d\"/>\n"
                      "    <Script handler=\"USE\" code=\"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\"/>\n"
                      "  </Entity>\n",
                      i, i, i / 10, i % 100, i % 37, i * 7, i);
        text += line;
    }
    text += "</Build>\n";
    return text;
}

std::string TextHeavyDocument(int paragraphs)
{
    static const char* const kWords[] = {
        "the",     "lantern", "flickered", "as",    "Mara",   "stepped", "into",
        "hall",    "where",   "old",       "maps",  "lay",    "under",   "dust",
        "&amp;",   "rain",    "kept",      "time",  "on",     "glass",   "\xC3\xA9t\xC3\xA9",
        "windows", "of",      "a",         "house", "nobody", "visited", "anymore"};
    const int wordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
    std::string text = "<?xml version=\"1.0\"?>\n<Texts language=\"en\">\n";
    unsigned seed = 12345;
    for (int p = 0; p < paragraphs; ++p)
    {
        text += "  <Text id=\"line_" + std::to_string(p) + "\">";
        for (int w = 0; w < 120; ++w)
        {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % wordCount];
            text += (seed >> 8) % 13 == 0 ? ".\n    " : " ";
        }
        text += "</Text>\n";
    }
    text += "</Texts>\n";
    return text;
}

int CountOurs(const XmlNode& node)
{
    int count = 1;
    for (int i = 0; i < node.GetChildCount(); ++i)
        count += CountOurs(node.GetChildNode(i));
    return count;
}

int CountPeer(const pugi::xml_node& node)
{
    int count = 1;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_element)
            count += CountPeer(child);
    }
    return count;
}

// One parse per round, many rounds: the finer the alternation, the less a burst of other work favours one side.
const int kRounds = 31;

template <typename Parse> double SecondsPerParse(Parse parse, int repeats)
{
    const double start = bench::ThreadSeconds();
    for (int i = 0; i < repeats; ++i)
        parse();
    return (bench::ThreadSeconds() - start) / repeats;
}

void Compare(const char* label, const std::string& text, int repeats)
{
    const double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);

    // Both trees are counted and let go before the timed rounds: a tree kept alive meanwhile would change
    // where the C library finds memory for the rounds, for one reader more than for the other.
    XmlResults results{};
    int ours = 0;
    int peer = 0;
    {
        XmlNode check = XmlNode::ParseString(text.c_str(), "", &results);
        pugi::xml_document peerCheck;
        peerCheck.load_buffer(text.data(), text.size());
        // Ours returns the declaration holding the root; the peer's document node holds both.
        ours = CountOurs(check);
        peer = CountPeer(peerCheck.first_child()) + CountPeer(peerCheck.first_child().next_sibling());
    }

    volatile int sink = 0;
    auto parseOurs = [&]
    {
        XmlNode root = XmlNode::ParseString(text.c_str());
        sink = sink + root.GetChildCount();
    };
    auto parsePeer = [&]
    {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        sink = sink + (document.first_child() ? 1 : 0);
    };
    std::vector<char> scratch(text.size() + 1);
    auto parsePeerInPlace = [&]
    {
        std::memcpy(scratch.data(), text.data(), text.size());
        pugi::xml_document document;
        document.load_buffer_inplace(scratch.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        sink = sink + (document.first_child() ? 1 : 0);
    };
    // One untimed round each warms the caches and the memory the readers take. Then rounds alternate between
    // the readers, so that a busy machine slows both alike instead of whichever happened to run at the time,
    // and each reader gives the median of its rounds: a round that another process interrupted moves neither
    // figure.
    SecondsPerParse(parseOurs, 1);
    SecondsPerParse(parsePeer, 1);
    SecondsPerParse(parsePeerInPlace, 1);
    std::vector<double> oursRounds;
    std::vector<double> peerRounds;
    std::vector<double> inPlaceRounds;
    for (int round = 0; round < kRounds; ++round)
    {
        oursRounds.push_back(SecondsPerParse(parseOurs, repeats));
        peerRounds.push_back(SecondsPerParse(parsePeer, repeats));
        inPlaceRounds.push_back(SecondsPerParse(parsePeerInPlace, repeats));
    }
    const double oursSeconds = bench::Median(oursRounds);
    const double peerSeconds = bench::Median(peerRounds);
    const double inPlaceSeconds = bench::Median(inPlaceRounds);

    const double oursRate = megabytes / oursSeconds;
    const double peerRate = megabytes / peerSeconds;
    std::printf("bench_xml_reader %-10s %7.2f MB, elements ours %d peer %d (result %d)\n", label, megabytes,
                ours, peer, results.error);
    std::printf("  velmoth XmlNode::ParseString   %8.1f MB/s\n", oursRate);
    std::printf("  pugixml load_buffer            %8.1f MB/s\n", peerRate);
    std::printf("  ratio XmlNode::ParseString / pugixml load_buffer = %.2f\n", oursSeconds / peerSeconds);
    std::printf("  (pugixml in place, with copy   %8.1f MB/s)\n", megabytes / inPlaceSeconds);
}

} // namespace

int main()
{
    bench::KeepFreedMemory();
    Compare("build-like", BuildLikeDocument(40000), 1);
    Compare("text-heavy", TextHeavyDocument(12000), 1);
    return 0;
}
