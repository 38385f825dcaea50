/*
 * Runs the pack writer as a separate program and reads its pack back with the engine's reader, so
 * both must agree on the format; then checks that bad arguments give a nonzero status.
 */
#include "pack_fixture.h"

#include <cstdlib>

namespace
{

// The shell parses the arguments, so callers put single quotes around paths and names to keep
// backslashes intact. Error output is dropped.
int RunPackWriter(const std::string& arguments)
{
    return std::system((std::string(PACK_WRITER_COMMAND) + " " + arguments + " 2>/dev/null").c_str());
}

} // namespace

TEST_F(PackTest, CommandWritesPacksFromArgumentsAndLists)
{
    folder_.Write("src/crate.emo", "CRATE");
    folder_.Write("src/texts.ete", "TEXTS");
    // Comment and blank lines in a list are passed over, and a type may be a name or a number.
    folder_.Write("src/core.list",
                  "# the core\n\nGeometry 12 models\\crate.emo crate.emo\n18 17 texts\\t.ete texts.ete\n");
    const std::string out = PackPath("core");
    ASSERT_EQ(RunPackWriter("'" + out + "' @'" + (folder_ / "src/core.list") + "' Esa 14 'samples\\s.ogg' '" +
                            (folder_ / "src/crate.emo") + "'"),
              0);
    ASSERT_TRUE(packs_.ReadPackFile(out.c_str(), CORE_PACK_ID));
    EXPECT_EQ(RecordedLoads()["models\\crate.emo"], std::vector<std::string>{std::string("CRATE\0", 6)});
    ASSERT_EQ(host_.parses.size(), 1u);
    EXPECT_EQ(host_.parses[0].bytes, "TEXTS");
    EXPECT_EQ(getResourcePackType(Find(RESOURCE_ESA, "samples\\s.ogg")), 14);

    EXPECT_NE(RunPackWriter("'" + out + "' Shader 17 'x' '" + (folder_ / "src/absent") + "'"), 0);
    EXPECT_NE(RunPackWriter("'" + out + "' Nonsense 17 'x' '" + (folder_ / "src/crate.emo") + "'"), 0);
    EXPECT_NE(RunPackWriter("'" + out + "' Shader 17 '" + std::string(64, 'n') + "' '" +
                            (folder_ / "src/crate.emo") + "'"),
              0);
    EXPECT_NE(RunPackWriter("'" + out + "' Shader 17"), 0);
}
