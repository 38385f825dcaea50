/*
 * Loads small XML texts as particle effects through the core resource calls and compares the
 * resulting fields, numbered parameters and queued messages. Parameters 900 and 901 are the life
 * range, and 902 to 922 hold three values for each of seven channels, so channel i starts at 902 +
 * 3 * i. Reads and writes by number reach the same fields as direct access. The error cases check
 * that a failed load leaves one message and zeroed values behind.
 */
#include "engine/render/resource/particle_effect_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ParticleEffectTest : public RenderCoreTest
{
  protected:
    // The counter gives each effect a name of its own, so one test can load several. The size
    // includes the terminating NUL, which the loader demands. After a failed load the resource is
    // still returned, for the caller to inspect.
    ParticleEffectResource* load(const std::string& xml, bool expected = true)
    {
        const std::string name = "effect" + std::to_string(++count_);
        const ResourceHandle h = addResource(RESOURCE_PARTICLE_EFFECT, name.c_str(), 0);
        EXPECT_EQ(loadResource(h, xml.c_str(), static_cast<int>(xml.size()) + 1), expected) << xml;
        return static_cast<ParticleEffectResource*>(coreResourceManager()->resolve(h));
    }

    int count_ = 0;
};

TEST_F(ParticleEffectTest, ReadsLifeAndChannelsIntoTheParameters)
{
    // Element and channel names match in any case. A missing startMax takes startMin (0.25 for
    // size) and a missing endRate becomes 1, while the unknown channel "glow" is skipped without
    // failing the load.
    ParticleEffectResource* e =
        load("<ParticleEffect lifeMin=\"1.5\" lifeMax=\"3\">"
             "<ChannelOverLife channel=\"moveVel\" startMin=\"1\" startMax=\"2\" endRate=\"0.5\"/>"
             "<ChannelOverLife channel=\"ROTVEL\" startMin=\"10\" startMax=\"20\" endRate=\"3\"/>"
             "<channeloverlife channel=\"size\" startMin=\"0.25\"/>"
             "<ChannelOverLife channel=\"colA\" startMin=\"0.5\" startMax=\"1\"/>"
             "<ChannelOverLife channel=\"glow\" startMin=\"7\"/>"
             "</ParticleEffect>");
    EXPECT_TRUE(e->loaded);
    EXPECT_FLOAT_EQ(e->getParamf(900), 1.5f);
    EXPECT_FLOAT_EQ(e->getParamf(901), 3.0f);
    const float expected[21] = {1, 2, 0.5f, 10, 20, 3, 0.25f, 0.25f, 1, 0, 0,
                                0, 0, 0,    0,  0,  0, 0,     0.5f,  1, 1};
    for (int i = 0; i < 21; ++i)
        EXPECT_FLOAT_EQ(e->getParamf(902 + i), expected[i]) << "parameter " << 902 + i;
    // Numbers just outside 900 to 922 read as 0.
    EXPECT_FLOAT_EQ(e->getParamf(899), 0.0f);
    EXPECT_FLOAT_EQ(e->getParamf(923), 0.0f);
}

TEST_F(ParticleEffectTest, ParametersWriteTheirChannel)
{
    ParticleEffectResource* e = load("<ParticleEffect lifeMin=\"1\" lifeMax=\"1\"/>");
    // 905 = 902 + 3 * 1, the startMin of channel 1; startMax and endRate follow it.
    EXPECT_TRUE(e->setParamf(905, 4.0f));
    EXPECT_TRUE(e->setParamf(906, 5.0f));
    EXPECT_TRUE(e->setParamf(907, 6.0f));
    EXPECT_FLOAT_EQ(e->channels[1].startMin, 4.0f);
    EXPECT_FLOAT_EQ(e->channels[1].startMax, 5.0f);
    EXPECT_FLOAT_EQ(e->channels[1].endRate, 6.0f);
    EXPECT_FLOAT_EQ(e->getParamf(906), 5.0f);
    EXPECT_TRUE(e->setParamf(922, 2.0f));
    EXPECT_FLOAT_EQ(e->channels[6].endRate, 2.0f);
    EXPECT_FALSE(e->setParamf(923, 1.0f));
    EXPECT_FALSE(e->setParamf(899, 1.0f));
}

TEST_F(ParticleEffectTest, ChannelWithoutStartMinKeepsItsValues)
{
    // Without startMin the whole element is ignored, so neither 5 arrives, and no error is queued.
    ParticleEffectResource* e = load("<ParticleEffect lifeMin=\"1\" lifeMax=\"2\">"
                                     "<ChannelOverLife channel=\"colR\" startMax=\"5\" endRate=\"5\"/>"
                                     "</ParticleEffect>");
    EXPECT_TRUE(e->loaded);
    EXPECT_FLOAT_EQ(e->getParamf(911), 0.0f);
    EXPECT_FLOAT_EQ(e->getParamf(912), 0.0f);
    EXPECT_FLOAT_EQ(e->getParamf(913), 0.0f);
    EXPECT_TRUE(messagesOfLevel(1).empty());
}

TEST_F(ParticleEffectTest, ErrorsResetTheResourceWithOneMessage)
{
    struct Case
    {
        std::string xml;
        // "*" compares only the start of the message, an empty string expects the XML parser's
        // error with its line, and other texts must match exactly.
        std::string message;
    };
    const Case cases[] = {
        {"<ParticleEffect lifeMax=\"1\"/>", "Missing ParticleConfig attribute 'lifeMin'"},
        {"<ParticleEffect lifeMin=\"1\"/>", "Missing ParticleConfig attribute 'lifeMax'"},
        {"<ParticleEffect lifeMin=\"1\" lifeMax=\"2\"><ChannelOverLife channel=\"size\" startMin=\"3\"/>"
         "<ChannelOverLife startMin=\"1\"/></ParticleEffect>",
         "Missing ChannelOverLife attribute 'channel'"},
        {"<Material lifeMin=\"1\" lifeMax=\"2\"/>", "*"},
        {"<ParticleEffect lifeMin=\"1\" lifeMax=\"2\">\n<ChannelOverLife channel='size'></Shader>\n"
         "</ParticleEffect>",
         ""},
    };
    for (const Case& c : cases)
    {
        ParticleEffectResource* e = load(c.xml, false);
        const std::vector<std::string> queued = messagesOfLevel(1);
        ASSERT_EQ(queued.size(), 1u) << c.xml;
        const std::string prefix = "ParticleEffect resource '" + e->name + "'";
        if (c.message == "*")
            EXPECT_EQ(queued[0].rfind(prefix, 0), 0u) << queued[0];
        else if (!c.message.empty())
            EXPECT_EQ(queued[0], prefix + ": " + c.message);
        else
            EXPECT_EQ(queued[0], prefix + " in line 2: Error: Unmatched end tag");
        // A failed load still leaves the flag set.
        EXPECT_TRUE(e->loaded);
        EXPECT_FLOAT_EQ(e->lifeMin, 0.0f);
        // In the third case channel 2 had already read startMin 3 before the error, so 0 here
        // proves the reset.
        EXPECT_FLOAT_EQ(e->channels[2].startMin, 0.0f);
    }
}

TEST_F(ParticleEffectTest, BlockMustEndWithItsTerminator)
{
    const ResourceHandle h = addResource(RESOURCE_PARTICLE_EFFECT, "raw", 0);
    const char text[] = "<ParticleEffect lifeMin=\"1\" lifeMax=\"2\"/>";
    // sizeof counts the NUL, so one less makes '>' the last byte of the block.
    EXPECT_FALSE(loadResource(h, text, static_cast<int>(sizeof text) - 1));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"ParticleEffect resource 'raw': Data block not NULL-terminated"});
    EXPECT_FLOAT_EQ(static_cast<ParticleEffectResource*>(coreResourceManager()->resolve(h))->lifeMax, 0.0f);
}

} // namespace
