/*
 * Fills a ParticleEffectDesc from a ParticleEffect element: the life range is required and read
 * first, then each ChannelOverLife child is matched by name to a slot in effect.channels. An
 * unknown channel, or one without startMin, is passed over and reading goes on, whereas a child
 * without a channel attribute ends it with an error.
 */
#include "engine/render/formats/particle_effect_xml.h"

#include "engine/render/formats/xml_values.h"

namespace formats
{

namespace
{

const NamedValue kChannelNames[] = {
    {"moveVel", PARTICLE_MOVE_VEL}, {"rotVel", PARTICLE_ROT_VEL}, {"size", PARTICLE_SIZE},
    {"colR", PARTICLE_COL_R},       {"colG", PARTICLE_COL_G},     {"colB", PARTICLE_COL_B},
    {"colA", PARTICLE_COL_A},
};

bool readChannel(const XmlNode& node, ParticleEffectDesc& effect, FormatError& error)
{
    const char* channelName = attributeValue(node, "channel");
    if (!channelName)
        return error.set("Missing ChannelOverLife attribute 'channel'");
    const int id = lookupNamedValue(channelName, kChannelNames,
                                    sizeof kChannelNames / sizeof kChannelNames[0], true, -1);
    const char* startMin = attributeValue(node, "startMin");
    // The id indexes effect.channels below, so the -1 of an unknown name must leave here.
    if (id < 0 || !startMin)
        return true;
    // A repeated channel name lands in the same slot, and the later element replaces all its
    // values.
    ParticleChannelDesc& channel = effect.channels[id];
    channel.present = true;
    channel.startMin = floatValue(node, "startMin", "0");
    // The text of startMin is the fallback: startMin="2" alone gives a start range of 2 to 2.
    channel.startMax = floatValue(node, "startMax", startMin);
    channel.endRate = floatValue(node, "endRate", "1");
    return true;
}

} // namespace

bool readParticleEffectXml(const char* data, uint64_t size, ParticleEffectDesc& effect, FormatError& error)
{
    effect = ParticleEffectDesc();
    XmlNode root;
    if (!parseXmlBlock(data, size, "ParticleEffect", root, error))
        return false;
    if (!attributeValue(root, "lifeMin"))
        return error.set("Missing ParticleConfig attribute 'lifeMin'");
    if (!attributeValue(root, "lifeMax"))
        return error.set("Missing ParticleConfig attribute 'lifeMax'");
    effect.hasLife = true;
    effect.lifeMin = floatValue(root, "lifeMin", "0");
    effect.lifeMax = floatValue(root, "lifeMax", "0");
    int index = 0;
    // Both calls share index, which carries the search position forward so that each call finds
    // the next child.
    for (XmlNode child = root.GetChildNode("ChannelOverLife", &index); !child.IsEmpty();
         child = root.GetChildNode("ChannelOverLife", &index))
    {
        if (!readChannel(child, effect, error))
            return false;
    }
    return true;
}

} // namespace formats
