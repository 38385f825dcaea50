// What the sound service reads of the World and the two Sound fields it writes: the values of Sound,
// SoundEmitter and Playback as the kinds hold them, the entity's own handle and node, and the neutral
// answers for what is not there.

#include "engine/world/handlers/other_component.h"
#include "engine/world/playback_status.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

namespace
{

class WorldSoundServices : public WorldFixture
{
  protected:
    // Hangs the entity under the root and returns it with the values AddComponent gave it, so a
    // test that sets nothing sees the defaults. The checks are EXPECT because gtest's ASSERT
    // macros leave with a bare return, which does not compile in a function returning a pointer.
    Entity* AddRadio()
    {
        Entity* entity = world_->GetRoot()->AddChild("Radio");
        EXPECT_NE(entity, nullptr);
        EXPECT_NE(entity->AddComponent("Sound"), COMPONENT_NONE);
        EXPECT_NE(entity->AddComponent("SoundEmitter"), COMPONENT_NONE);
        EXPECT_NE(entity->AddComponent("Playback"), COMPONENT_NONE);
        return entity;
    }
};

TEST_F(WorldSoundServices, TheAnswerHoldsTheKindsDefaults)
{
    const EntityHandle handle = AddRadio()->GetHandle();
    const EntitySound sound = world_->GetEntitySound(handle);
    EXPECT_EQ(sound.entity, handle);
    // The has_ flags are asserted, as the values read after each of them say something only when
    // that component is there.
    ASSERT_TRUE(sound.has_sound);
    EXPECT_EQ(sound.sound.type, SOUND_OMNI);
    EXPECT_FLOAT_EQ(sound.sound.radius, 5.0f);
    EXPECT_FLOAT_EQ(sound.sound.volume, 1.0f);
    EXPECT_FLOAT_EQ(sound.sound.angle, 45.0f);
    EXPECT_EQ(sound.sound.group, SOUND_GROUP_ALPHA);
    EXPECT_EQ(sound.sample_name, "");
    EXPECT_EQ(sound.sample, 0);
    EXPECT_FALSE(sound.play.is_playing);
    EXPECT_EQ(sound.play.channel, 0);
    ASSERT_TRUE(sound.has_emitter);
    EXPECT_EQ(sound.emitter.group, SOUND_GROUP_ALPHA);
    EXPECT_FLOAT_EQ(sound.emitter.angle, 45.0f);
    ASSERT_TRUE(sound.has_playback);
    EXPECT_FALSE(sound.playback.loops); // STATUS_STOPPED
    EXPECT_FLOAT_EQ(sound.playback.speed, 1.0f);
    EXPECT_FALSE(sound.has_node3d);

    // The generation half of a handle is not compared; the record gives the entity's own.
    EXPECT_EQ(world_->GetEntitySound((handle & 0xFFFF0000u) | 0xFFFF).entity, handle);
}

TEST_F(WorldSoundServices, TheAnswerFollowsTheValuesSetAndLoopsOnlyForTheLoopingStatuses)
{
    Entity* entity = AddRadio();
    const EntityHandle handle = entity->GetHandle();
    // SetVariable takes the address of the value, so each one needs a variable of the matching
    // type here: EngineString, int32_t or float.
    const EngineString sample = "door.wav";
    const int32_t type = SOUND_SPOT, group = SOUND_GROUP_GAMMA, time = 1500, duration = 3000;
    const float radius = 12.0f, volume = 0.5f, speed = 1.5f, emitter_angle = 90.0f;
    world_->SetVariable(handle, "sample", &sample);
    world_->SetVariable(handle, "type", &type);
    world_->SetVariable(handle, "radius", &radius);
    world_->SetVariable(handle, "volume", &volume);
    world_->SetVariable(handle, "group", &group);
    world_->SetVariable(handle, "speed", &speed);
    world_->SetVariable(handle, "time", &time);
    world_->SetVariable(handle, "duration", &duration);
    // Goes through the kind index because the emitter shares field names with Sound. The plain
    // names set above land in Sound: "group" comes back as sound.group.
    OtherComponent(*entity, KIND_INDEX_SOUND_EMITTER).Set("angle", emitter_angle);
    const EntitySound sound = world_->GetEntitySound(handle);
    EXPECT_EQ(sound.sample_name, "door.wav");
    EXPECT_EQ(sound.sound.type, SOUND_SPOT);
    EXPECT_FLOAT_EQ(sound.sound.radius, radius);
    EXPECT_FLOAT_EQ(sound.sound.volume, volume);
    EXPECT_EQ(sound.sound.group, SOUND_GROUP_GAMMA);
    EXPECT_FLOAT_EQ(sound.emitter.angle, emitter_angle);
    // Still the default 45 after the emitter's angle became 90, so the two angles are separate
    // fields.
    EXPECT_FLOAT_EQ(sound.sound.angle, 45.0f);
    EXPECT_FLOAT_EQ(sound.playback.speed, speed);
    EXPECT_EQ(sound.playback.time, time);
    EXPECT_EQ(sound.playback.duration, duration);

    const OtherComponent playback(*entity, KIND_INDEX_PLAYBACK);
    struct Case
    {
        int32_t status;
        bool loops;
    };
    // The loops flag is derived from the status, and the two _LOOP statuses alone give true. The
    // answer is fetched anew for each case because EntitySound is a copy that does not follow
    // later writes.
    for (const Case c :
         {Case{STATUS_PLAY, false}, Case{STATUS_PLAY_LOOP, true}, Case{STATUS_PLAYING, false},
          Case{STATUS_PLAYING_LOOP, true}, Case{STATUS_PAUSED, false}, Case{STATUS_FINISHED, false}})
    {
        playback.Set("status", c.status);
        EXPECT_EQ(world_->GetEntitySound(handle).playback.loops, c.loops) << c.status;
    }
}

TEST_F(WorldSoundServices, ThePlayStateIsWrittenInPlaceWithoutMarkingTheSoundChanged)
{
    Entity* entity = AddRadio();
    const EntityHandle handle = entity->GetHandle();
    const OtherComponent sound(*entity, KIND_INDEX_SOUND);
    ComponentType* kind = world_->GetComponentType(KIND_INDEX_SOUND);
    // Clears the mark first. Otherwise a mark left from adding the component could not be told
    // from one made by SetSoundPlayState, and the IsChanged check below would prove nothing.
    kind->SetChanged(sound.Handle(), false);

    world_->SetSoundPlayState(handle, SoundPlayState{true, 7});
    // The field is stored as one byte, so it is read as uint8_t and compared with 1, not with
    // true.
    EXPECT_EQ(sound.Get<uint8_t>("@is_playing"), 1);
    EXPECT_EQ(sound.Get<int32_t>("@channel"), 7);
    EXPECT_FALSE(kind->IsChanged(sound.Handle()));
    const EntitySound answer = world_->GetEntitySound(handle);
    EXPECT_TRUE(answer.play.is_playing);
    EXPECT_EQ(answer.play.channel, 7);

    // Stopping with channel 7 keeps the 7: the channel is written as given and is not reset when
    // is_playing goes false.
    world_->SetSoundPlayState(handle, SoundPlayState{false, 7});
    EXPECT_EQ(sound.Get<uint8_t>("@is_playing"), 0);
    EXPECT_EQ(sound.Get<int32_t>("@channel"), 7);
}

TEST_F(WorldSoundServices, HandlesThatNameNoEntityOrLackAComponentGiveNeutralAnswers)
{
    // The upper half of a handle is the slot and the lower half the generation, so this names slot
    // 0x7FFF, which this world has not filled. The answer then carries entity 0, not the handle
    // that was asked for.
    const EntityHandle nothing = 0x7FFF0001u;
    const EntitySound none = world_->GetEntitySound(nothing);
    EXPECT_EQ(none.entity, 0u);
    EXPECT_FALSE(none.has_sound || none.has_emitter || none.has_playback || none.has_node3d);
    EXPECT_EQ(world_->GetEntityNode(nothing), 0);
    world_->SetSoundPlayState(nothing, SoundPlayState{true, 3}); // nothing to write, nothing breaks

    // The opposite of the radio: a Node3D and none of the three sound components. The record is
    // filled part by part, so entity and node are given while the three sound flags stay false.
    Entity* bare = world_->GetRoot()->AddChild("Bare");
    ASSERT_NE(bare->AddComponent("Node3D"), COMPONENT_NONE);
    // The entity exists but has no Sound to hold the state. The write is dropped, which the last
    // check confirms: is_playing still reads false.
    world_->SetSoundPlayState(bare->GetHandle(), SoundPlayState{true, 3});
    const EntitySound plain = world_->GetEntitySound(bare->GetHandle());
    EXPECT_EQ(plain.entity, bare->GetHandle());
    EXPECT_TRUE(plain.has_node3d);
    EXPECT_EQ(plain.node, bare->GetNode());
    EXPECT_FALSE(plain.has_sound || plain.has_emitter || plain.has_playback);
    EXPECT_FALSE(plain.play.is_playing);
}

} // namespace
