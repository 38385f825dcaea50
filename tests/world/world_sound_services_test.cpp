// What the sound service reads of the World: the instance bytes of Sound, SoundEmitter and Playback at the
// offsets the service reads them from, the entity's own handle and the neutral answers for what is not there.

#include "engine/host/sound/sound_instances.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace sound_layout;

class WorldSoundServices : public WorldFixture
{
};

TEST_F(WorldSoundServices, InstancesHoldTheKindsDefaultsWhereTheSoundServiceReadsThem)
{
    Entity* entity = world_->GetRoot()->AddChild("Radio");
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->AddComponent("Sound"), COMPONENT_NONE);
    ASSERT_NE(entity->AddComponent("SoundEmitter"), COMPONENT_NONE);
    ASSERT_NE(entity->AddComponent("Playback"), COMPONENT_NONE);
    const EntityHandle handle = entity->GetHandle();

    const uint8_t* sound = world_->FindEntityComponent(handle, KIND_SOUND);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(world_->FindComponentType("Sound")->GetStride(), SOUND_STRIDE);
    const SoundShape shape = ReadSoundShape(sound);
    EXPECT_EQ(shape.type, SOUND_OMNI);
    EXPECT_FLOAT_EQ(shape.radius, 5.0f);
    EXPECT_FLOAT_EQ(shape.volume, 1.0f);
    EXPECT_FLOAT_EQ(shape.angle, 45.0f);
    EXPECT_EQ(shape.group, SOUND_GROUP_ALPHA);
    EXPECT_EQ(ReadInstanceField<uint8_t>(sound, SOUND_IS_PLAYING), 0);
    EXPECT_EQ(ReadInstanceField<int32_t>(sound, SOUND_RENDER_RESOURCE), 0);
    EXPECT_EQ(world_->GetValueString(ReadInstanceField<uint32_t>(sound, SOUND_SAMPLE)), "");

    const uint8_t* emitter = world_->FindEntityComponent(handle, KIND_SOUND_EMITTER);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(world_->FindComponentType("SoundEmitter")->GetStride(), EMITTER_STRIDE);
    EXPECT_EQ(ReadEmitterShape(emitter).group, SOUND_GROUP_ALPHA);
    EXPECT_FLOAT_EQ(ReadEmitterShape(emitter).angle, 45.0f);

    const uint8_t* playback = world_->FindEntityComponent(handle, KIND_PLAYBACK);
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(world_->FindComponentType("Playback")->GetStride(), PLAYBACK_STRIDE);
    EXPECT_EQ(ReadPlaybackState(playback).status, STATUS_STOPPED);
    EXPECT_FLOAT_EQ(ReadPlaybackState(playback).speed, 1.0f);

    // The generation half of a handle is not compared; the record gives the entity's own.
    EXPECT_EQ(world_->ResolveEntity((handle & 0xFFFF0000u) | 0xFFFF), handle);
    EXPECT_EQ(world_->FindEntityComponent(handle, KIND_NODE3D), nullptr);
}

TEST_F(WorldSoundServices, HandlesThatNameNoEntityGiveNeutralAnswers)
{
    const EntityHandle nothing = 0x7FFF0001u;
    EXPECT_EQ(world_->ResolveEntity(nothing), 0u);
    EXPECT_EQ(world_->FindEntityComponent(nothing, KIND_SOUND), nullptr);
    EXPECT_EQ(world_->GetEntityNode(nothing), 0);
    EXPECT_EQ(world_->GetValueString(123456), "");
}

} // namespace
