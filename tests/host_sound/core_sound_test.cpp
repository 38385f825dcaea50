// The sound service on OpenAL's null backend: the channel choice, what a play sets on its source, the log
// lines of missing samples, stops, pauses, the group table and the locks a play takes and gives back.

#include "host_sound/sound_fixture.h"

#include <AL/alext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{

// An ambient sound plays relative to the listener, so tests that use this shape can read gains and
// channels without placing a node first.
SoundShape Ambient()
{
    SoundShape shape;
    shape.type = SOUND_AMBIENT;
    return shape;
}

} // namespace

// Follows two sounds of one sample through play, restart and stop. Each channel holds its own lock
// on the sample, so the lock count equals the number of channels playing it.
TEST_F(SoundTest, PlaySoundTakesTheFirstFreeChannelAndMarksTheSound)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    const EntityHandle first = AddSoundEntity("First", sample);
    const EntityHandle second = AddSoundEntity("Second", sample);
    ASSERT_TRUE(sound_->PlaySound(first));
    ASSERT_TRUE(sound_->PlaySound(second));
    EXPECT_EQ(world_.SoundChannel(first), 0);
    EXPECT_EQ(world_.SoundChannel(second), 1);
    EXPECT_TRUE(world_.IsPlaying(first));
    EXPECT_EQ(sound_->GetChannelEntity(1), second);
    EXPECT_EQ(SourceInt(0, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(0, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(LockCount(sample), 2);

    // Playing it again restarts it on the first free channel: its own, freed by the stop.
    ASSERT_TRUE(sound_->PlaySound(first));
    EXPECT_EQ(world_.SoundChannel(first), 0);
    // The restart gives one lock back and takes one. A count of 3 would mean that the old channel
    // was taken over without its release.
    EXPECT_EQ(LockCount(sample), 2);

    EXPECT_TRUE(sound_->StopSound(second));
    EXPECT_FALSE(world_.IsPlaying(second));
    EXPECT_FALSE(sound_->IsChannelInUse(1));
    EXPECT_EQ(LockCount(sample), 1);
    EXPECT_FALSE(sound_->StopSound(second)); // its channel is no longer its own
}

// Covers what happens when no channel is free. A Sound takes over the channel stored in its play
// state, while an emitter sound or a PlaySoundP call takes channel 0 from whatever plays there.
TEST_F(SoundTest, SeventeenthSoundTakesItsOwnChannelAndEmitterOrFilmTakeChannelZero)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    std::vector<EntityHandle> sounds;
    // The samples loop, so none of these channels becomes free by itself before the later plays
    // need a full table.
    for (int i = 0; i < CoreSound::CHANNEL_COUNT; ++i)
    {
        sounds.push_back(AddSoundEntity("Busy" + std::to_string(i), sample));
        ASSERT_TRUE(sound_->PlaySound(sounds.back()));
    }
    // A Sound that never played has "@channel" 0; one that played on 5 before goes back to 5.
    const EntityHandle late = AddSoundEntity("Late", sample);
    world_.SetSoundChannel(late, 5);
    ASSERT_TRUE(sound_->PlaySound(late));
    EXPECT_EQ(world_.SoundChannel(late), 5);
    EXPECT_EQ(sound_->GetChannelEntity(5), late);
    // A stored channel outside the table counts as channel 0 instead of indexing past it.
    const EntityHandle stray = AddSoundEntity("Stray", sample);
    world_.SetSoundChannel(stray, 40);
    ASSERT_TRUE(sound_->PlaySound(stray));
    EXPECT_EQ(world_.SoundChannel(stray), 0);

    const EntityHandle emitter = AddEmitterEntity("Emitter");
    // Emitter sounds are chosen by the hash of the resource's name, not by its handle as in
    // PlaySoundP.
    ASSERT_TRUE(sound_->PlayEmitterSound(emitter, getResourceNameHash(sample), 1.0f));
    EXPECT_EQ(sound_->GetChannelEntity(0), emitter);
    EXPECT_EQ(sound_->PlaySoundP(sample, 1.0f), 0u);
    // A PlaySoundP sound belongs to no entity. Entity 0 therefore does not mean that a channel is
    // free; IsChannelInUse has to be asked for that.
    EXPECT_EQ(sound_->GetChannelEntity(0), 0u);
    EXPECT_TRUE(sound_->IsChannelInUse(0));
}

// The speed is used as the pitch but held between 0.5 and 2: 0.2 becomes 0.5, 0.75 passes
// unchanged and 3.0 becomes 2.
TEST_F(SoundTest, PitchFollowsPlaybackSpeedWithinHalfAndDouble)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    const float speeds[] = {0.2f, 0.75f, 3.0f};
    const float pitches[] = {0.5f, 0.75f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(speeds[i]);
        SoundPlayback playback = LoopingPlayback();
        playback.speed = speeds[i];
        const EntityHandle entity =
            AddSoundEntity("Speed" + std::to_string(i), sample, SoundShape(), playback);
        ASSERT_TRUE(sound_->PlaySound(entity));
        // The three sounds loop and stay on their channels, so the source is looked up through the
        // channel the play stored for this entity.
        EXPECT_FLOAT_EQ(SourceFloat(static_cast<uint32_t>(world_.SoundChannel(entity)), AL_PITCH),
                        pitches[i]);
    }
}

// Time and duration are in milliseconds and the source offset is in seconds, so 1500 of 3000
// starts at 1.5. A time past the duration, 3500 of 3000, starts from the beginning instead of
// seeking past the end.
TEST_F(SoundTest, PlaybackTimeWithinTheDurationSetsTheStartOffset)
{
    const ResourceHandle sample = AddWaveSample("three seconds", Constant(3 * 22050, 1000));
    struct Case
    {
        int32_t time;
        int32_t duration;
        float offset;
    };
    const Case cases[] = {{1500, 3000, 1.5f}, {0, 3000, 0.0f}, {3500, 3000, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        SoundPlayback playback;
        // A sound that does not loop must still take its start offset, and its source must not be
        // left looping.
        playback.loops = false;
        playback.time = c.time;
        playback.duration = c.duration;
        const EntityHandle entity =
            AddSoundEntity("Timed" + std::to_string(c.time), sample, SoundShape(), playback);
        ASSERT_TRUE(sound_->PlaySound(entity));
        const uint32_t channel = static_cast<uint32_t>(world_.SoundChannel(entity));
        EXPECT_EQ(SourceInt(channel, AL_LOOPING), AL_FALSE);
        // The mixer may have moved on a little since the play.
        EXPECT_NEAR(SourceFloat(channel, AL_SEC_OFFSET), c.offset, 0.2f);
    }
}

// Reads the gain straight from the sources: group gain times master gain times the sound's own
// volume. For the first sound that is 0.5 x 0.8 x 0.25 = 0.1.
TEST_F(SoundTest, GainIsGroupTimesMasterTimesOwnAndUnknownGroupsCountOne)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    sound_->SetMasterGain(0.8f);
    sound_->SetGroupGain(SOUND_GROUP_GAMMA, 0.5f);
    SoundShape gamma = Ambient();
    gamma.group = SOUND_GROUP_GAMMA;
    gamma.volume = 0.25f;
    SoundShape stray = gamma;
    // No gain was set for this group, so it counts as 1 and the result is 0.8 x 0.25 = 0.2, twice
    // that of the sound in the known group.
    stray.group = 300;
    const EntityHandle a = AddSoundEntity("Gamma", sample, gamma);
    const EntityHandle b = AddSoundEntity("Stray", sample, stray);
    ASSERT_TRUE(sound_->PlaySound(a));
    ASSERT_TRUE(sound_->PlaySound(b));
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_GAIN), 0.5f * 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(SourceFloat(1, AL_GAIN), 0.8f * 0.25f);
    // A lookup that finds no set gain answers 1, which leaves the product unchanged; 0 would
    // silence the sound.
    EXPECT_FLOAT_EQ(sound_->GetGroupGain(0), 1.0f);
    EXPECT_FLOAT_EQ(sound_->GetGroupGain(259), 1.0f);
    EXPECT_FLOAT_EQ(sound_->GetGroupGain(264), 1.0f);

    // New volumes reach every channel in use; the film track (group 0) keeps its own gain.
    const uint32_t film = sound_->PlaySoundP(sample, 0.6f);
    // The two sounds above hold channels 0 and 1, so the film track gets the next free one. The
    // checks below rely on that.
    ASSERT_EQ(film, 2u);
    sound_->SetGroupGain(SOUND_GROUP_GAMMA, 1.0f);
    sound_->SetMasterGain(0.5f);
    sound_->ApplyVolumes();
    // The gain is computed anew from the stored volume, 1 x 0.5 x 0.25 = 0.125, and not scaled
    // from the value the source had before.
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_GAIN), 0.5f * 0.25f);
    // The 0.6 passed to PlaySoundP has to be remembered for the channel, since there is no entity
    // to read it from again: 0.5 x 0.6 = 0.3.
    EXPECT_FLOAT_EQ(SourceFloat(film, AL_GAIN), 0.5f * 0.6f);
}

// A spot sound takes its position and direction from its scene node and its cone and reference
// distance from its shape. An ambient sound ignores its node and stays at the listener.
TEST_F(SoundTest, SourcePlacementFollowsTheSoundType)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    SoundShape spot;
    spot.type = SOUND_SPOT;
    spot.angle = 50.0f;
    spot.radius = 12.0f;
    const EntityHandle lamp = AddSoundEntity("Lamp", sample, spot);
    setNodeTransform(world_.GetEntityNode(lamp), 1, 2, 3, 0, 90, 0, 1, 1, 1);
    // The plays below read the placement from the nodes, so the transforms have to be worked
    // through the scene graph before them.
    updateSceneGraph();
    const EntityHandle wind = AddSoundEntity("Wind", sample, Ambient());
    // The node stands away from the origin on purpose: an ambient source that wrongly followed it
    // would show 5 instead of 0 below.
    setNodeTransform(world_.GetEntityNode(wind), 5, 5, 5, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    ASSERT_TRUE(sound_->PlaySound(lamp));
    ASSERT_TRUE(sound_->PlaySound(wind));

    ALfloat position[3], direction[3];
    alGetSourcefv(sound_->GetSource(0), AL_POSITION, position);
    alGetSourcefv(sound_->GetSource(0), AL_DIRECTION, direction);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_NEAR(direction[0], 1.0f, 1e-4f); // +Z turned 90 degrees about y
    EXPECT_NEAR(direction[2], 0.0f, 1e-4f);
    // The angle of the shape, 50, is the outer cone; the inner one is narrower, so the sound fades
    // towards the edge of the cone.
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_CONE_INNER_ANGLE), 40.0f);
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_CONE_OUTER_ANGLE), 50.0f);
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_REFERENCE_DISTANCE), 12.0f);
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_MAX_DISTANCE), 3400.0f);
    EXPECT_EQ(SourceInt(0, AL_SOURCE_RELATIVE), AL_FALSE);

    alGetSourcefv(sound_->GetSource(1), AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 0.0f);
    // With a relative source, position 0 means at the listener, wherever the listener moves.
    EXPECT_EQ(SourceInt(1, AL_SOURCE_RELATIVE), AL_TRUE);
    // A full circle switches the cone off, so the sound is equally loud in every direction.
    EXPECT_FLOAT_EQ(SourceFloat(1, AL_CONE_INNER_ANGLE), 360.0f);
}

// Each reason for a refusal has its own log line: no sample at all, a sample name without a
// resource, and a resource that was never loaded. The path in brackets is built from the parents,
// as in Room.Nothing.
TEST_F(SoundTest, MissingSamplesAreLoggedWithTheEntityPath)
{
    const EntityHandle room = world_.Add("Room");
    const EntityHandle nothing = AddSoundEntity("Nothing", 0, SoundShape(), LoopingPlayback(), room);
    const EntityHandle unknown = world_.Add("Unknown", room);
    // Handle 0 together with a name is what sets this case apart from the sound above, which has
    // neither.
    world_.AddSound(unknown, 0, SoundShape(), "door.wav");
    world_.AddPlayback(unknown, LoopingPlayback());
    const ResourceHandle unloaded = addResource(RESOURCE_ESA, "later.wav", 0);
    const EntityHandle waiting = AddSoundEntity("Waiting", unloaded, SoundShape(), LoopingPlayback(), room);
    EXPECT_FALSE(sound_->PlaySound(nothing));
    EXPECT_FALSE(sound_->PlaySound(unknown));
    EXPECT_FALSE(sound_->PlaySound(waiting));
    EXPECT_TRUE(Logged("PlaySound [Room.Nothing] no sample"));
    EXPECT_TRUE(Logged("PlaySound [Room.Unknown] sample is not exist [door.wav]"));
    EXPECT_TRUE(Logged("PlaySound [Room.Waiting] sample is not loaded [later.wav]"));

    const EntityHandle emitter = AddEmitterEntity("Bell", SoundShape(), room);
    // No resource has this hash, so the log line can name only the emitter and not a sample.
    EXPECT_FALSE(sound_->PlayEmitterSound(emitter, 12345, 1.0f));
    setResourcePackType(unloaded, 14);
    // The log line for this call names the resource, which shows that the hash was resolved and
    // only the data is missing.
    EXPECT_FALSE(sound_->PlayEmitterSound(emitter, getResourceNameHash(unloaded), 1.0f));
    EXPECT_TRUE(Logged("PlayEmitterSound [Room.Bell] no sample"));
    EXPECT_TRUE(Logged("PlayEmitterSound [Room.Bell] sample is not loaded [later.wav]"));
    // PlaySoundP returns a channel index and 0 is a valid one, so a refusal needs the separate
    // value NO_CHANNEL.
    EXPECT_EQ(sound_->PlaySoundP(unloaded, 1.0f), CoreSound::NO_CHANNEL);
    EXPECT_EQ(sound_->PlaySoundP(0, 1.0f), CoreSound::NO_CHANNEL);
}

// The volume of the emitter is multiplied by the gain of the call, and the product decides whether
// a channel is spent on the sound. The limit lies between the two products tried here.
TEST_F(SoundTest, InaudibleEmitterSoundIsNotPlayed)
{
    const ResourceHandle sample = AddWaveSample("bell.wav", Constant(2205, 1000));
    SoundShape quiet;
    quiet.volume = 0.001f;
    const EntityHandle emitter = AddEmitterEntity("Quiet", quiet);
    EXPECT_FALSE(sound_->PlayEmitterSound(emitter, getResourceNameHash(sample), 0.05f)); // 0.00005
    EXPECT_FALSE(sound_->IsChannelInUse(0));
    // The refused play must not leave a lock behind, since no channel exists that could give it
    // back later.
    EXPECT_EQ(LockCount(sample), 0);
    ASSERT_TRUE(sound_->PlayEmitterSound(emitter, getResourceNameHash(sample), 0.2f)); // 0.0002
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_GAIN), 0.0002f);
    EXPECT_EQ(SourceInt(0, AL_LOOPING), AL_FALSE);
}

// The channels are taken in play order: 0 for the emitter in the room, 1 for the one outside and 2
// for the Sound in the room. Only the first is both an emitter sound and below the room.
TEST_F(SoundTest, StopEmitterSoundsStopsTheSubtreeOnly)
{
    const ResourceHandle sample = AddWaveSample("loop.wav", Constant(22050, 1000));
    const EntityHandle room = world_.Add("Room");
    const EntityHandle inside = AddEmitterEntity("Inside", SoundShape(), room);
    const EntityHandle outside = AddEmitterEntity("Outside");
    const EntityHandle music = AddSoundEntity("Music", sample, Ambient(), LoopingPlayback(), room);
    // Emitter sounds do not loop: keep them going long enough for the checks.
    const ResourceHandle longer = AddWaveSample("long.wav", Constant(10 * 22050, 1000));
    ASSERT_TRUE(sound_->PlayEmitterSound(inside, getResourceNameHash(longer), 1.0f));
    ASSERT_TRUE(sound_->PlayEmitterSound(outside, getResourceNameHash(longer), 1.0f));
    ASSERT_TRUE(sound_->PlaySound(music));
    sound_->StopEmitterSounds(room);
    EXPECT_FALSE(sound_->IsChannelInUse(0));
    EXPECT_TRUE(sound_->IsChannelInUse(1));
    EXPECT_TRUE(sound_->IsChannelInUse(2)); // a Sound, not an emitter sound
    // Entity 0 stands for the whole world here, so the emitter outside the room is stopped too,
    // while the Sound still plays on.
    sound_->StopEmitterSounds(0);
    EXPECT_FALSE(sound_->IsChannelInUse(1));
    EXPECT_TRUE(sound_->IsChannelInUse(2));
    EXPECT_EQ(LockCount(longer), 0);
}

// StopSample looks for the sample data a channel plays, not for an entity or a resource handle.
// One call therefore frees channels 0 and 2, which share the data of a, and leaves b alone on
// channel 1.
TEST_F(SoundTest, StopSampleReleasesEveryChannelOfThatPcm)
{
    const ResourceHandle a = AddWaveSample("a.wav", Constant(22050, 1000));
    const ResourceHandle b = AddWaveSample("b.wav", Constant(22050, 1000));
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("A1", a)));
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("B", b)));
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("A2", a)));
    // A null pointer matches nothing and is answered with false.
    EXPECT_FALSE(sound_->StopSample(nullptr));
    EXPECT_TRUE(sound_->StopSample(getResourceData(a, 1105)));
    EXPECT_FALSE(sound_->IsChannelInUse(0));
    EXPECT_TRUE(sound_->IsChannelInUse(1));
    EXPECT_FALSE(sound_->IsChannelInUse(2));
    EXPECT_EQ(LockCount(a), 0);
    sound_->StopAllSources();
    EXPECT_EQ(LockCount(b), 0);
}

TEST_F(SoundTest, PauseAndResumeKeepThePositionAndEndedSoundsStayEnded)
{
    // Started one second in, so that it stands past its start without waiting for the mixer to get there.
    const ResourceHandle sample = AddWaveSample("three seconds", Constant(3 * 22050, 1000));
    SoundPlayback from_one_second = LoopingPlayback();
    from_one_second.time = 1000;
    from_one_second.duration = 3000;
    const EntityHandle music = AddSoundEntity("Music", sample, SoundShape(), from_one_second);
    ASSERT_TRUE(sound_->PlaySound(music));
    const ResourceHandle blip = AddWaveSample("blip", Constant(64, 1000));
    const EntityHandle ended = AddSoundEntity("Ended", blip, SoundShape(), SoundPlayback());
    ASSERT_TRUE(sound_->PlaySound(ended));
    // Stopped behind the service's back, so the channel has not been released and the pause and
    // resume below still come across its source.
    alSourceStop(sound_->GetSource(1)); // as a finished sound is

    sound_->PauseSources();
    EXPECT_EQ(SourceInt(0, AL_SOURCE_STATE), AL_PAUSED);
    const ALint paused_at = SourceInt(0, AL_SAMPLE_OFFSET);
    // One second at 22050 Hz is frame 22050, so a pause that lost the start offset would show
    // here.
    EXPECT_GE(paused_at, 22050);
    // Read a second time to see that the paused source stands still.
    EXPECT_EQ(SourceInt(0, AL_SAMPLE_OFFSET), paused_at);
    sound_->UnpauseSources();
    EXPECT_EQ(SourceInt(0, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_GE(SourceInt(0, AL_SAMPLE_OFFSET), paused_at);
    // Playing a stopped source starts it from the beginning, so the resume must touch only sources
    // that are paused.
    EXPECT_EQ(SourceInt(1, AL_SOURCE_STATE), AL_STOPPED);
}

// Contrasts two failures by the moment the lock goes back: after a channel was taken, the lock
// stays with the channel, and before that it is returned within the refused call.
TEST_F(SoundTest, UnplayableBitDepthIsReportedAndItsLockGoesBackAtTheRelease)
{
    // 24-bit samples have no OpenAL format: the refusal names the step, after its label's own space.
    const ResourceHandle deep = AddWaveSample("deep.wav", Constant(300, 1000), 1, 22050, 24);
    const EntityHandle entity = AddSoundEntity("Deep", deep);
    EXPECT_FALSE(sound_->PlaySound(entity));
    // OpenAL may refuse the format with either error, so both texts are accepted; the printed log
    // helps when neither appears.
    EXPECT_TRUE(Logged("ERROR CoreSound::PlaySound::alBufferData:  Invalid Enum") ||
                Logged("ERROR CoreSound::PlaySound::alBufferData:  Invalid Value"))
        << ::testing::PrintToString(LogLines());
    EXPECT_EQ(LockCount(deep), 1); // the channel holds it until it is released
    sound_->StopAllSources();
    EXPECT_EQ(LockCount(deep), 0);

    // A sample without PCM never reaches a channel, and its lock is given back at once.
    const ResourceHandle empty = addResource(RESOURCE_ESA, "empty.wav", 0);
    const char junk[] = "JUNK";
    // Loading succeeds although the bytes are no wave data, so the play gets past the check for a
    // loaded resource and fails only when it asks for PCM.
    ASSERT_TRUE(loadResource(empty, junk, sizeof junk));
    EXPECT_FALSE(sound_->PlaySound(AddSoundEntity("Empty", empty)));
    EXPECT_EQ(LockCount(empty), 0);
    EXPECT_EQ(sound_->PlaySoundP(empty, 1.0f), CoreSound::NO_CHANNEL);
    EXPECT_EQ(LockCount(empty), 0);
}

TEST_F(SoundTest, AnyDeviceNameFallsBackToTheDefaultDevice)
{
    for (const char* name : {"Autodetect", "No Such Device"})
    {
        SCOPED_TRACE(name);
        // A second service next to the fixture's own, destroyed at the end of each round. Nothing
        // after the loop may use sound_ without making its context current again.
        CoreSound other(&world_, EngineString(name));
        EXPECT_TRUE(other.Init());
        EXPECT_TRUE(other.Init()); // a second Init returns at once
    }
    // The last service made its own context current; this test's service is still usable once it is again.
}

// Without any device the service reports the configured name and the engine runs silent. OpenAL reads its
// backend list once per process, so the check runs in a fresh process of this test alone.
TEST(CoreSoundDevice, NoDeviceAtAllIsReportedAndInitFails)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The environment variable has to be set before Init, since OpenAL reads it when it is first
    // used. The log is copied to the error stream for diagnosis only: the empty pattern accepts
    // any output, and the exit code carries the result. It is 0 only if Init failed, both plays
    // were refused and the log names the configured device.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            TempFolder folder;
            SetLogFolder(folder.Path().c_str());
            SetLogLevel(LOG_CHANNEL_ENGINE, 0);
            FakeSoundWorld world;
            CoreSound sound(&world, EngineString("Speakers"));
            const bool started = sound.Init();
            // Every play and stop is refused quietly.
            const bool played =
                sound.PlaySound(1 << 16 | 1) || sound.PlaySoundP(1, 1.0f) != CoreSound::NO_CHANNEL;
            sound.StopAllSources();
            std::ifstream in(folder / "Engine.log");
            std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s", log.c_str());
            std::exit(!started && !played &&
                              log.find("CoreSound: Device [Speakers] not found\n") != std::string::npos
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
