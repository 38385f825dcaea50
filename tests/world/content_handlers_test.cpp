// The content handlers on a running World: the Playback clock, the frames it moves, a model under an
// animation, particle effects, and a sound started and stopped through the sound service.

#include "engine/host/services/core_render.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/render/api/render_core.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/world/handlers/playback_kind.h"
#include "tools/media_writer/eia_writer.h"
#include "tools/media_writer/sample_writer.h"
#include "tools/model_writer/model_writer.h"
#include "tools/pack_writer/pack_writer.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace
{

namespace mw = model_writer;

// Tests the Playback clock alone on a table of states, then runs the handlers inside a World frame
// by frame. The later tests build entities, set variables by name, call Start and then Frame, and
// compare variables with the scene nodes or sound channels that the handlers keep. Resources are
// registered and filled from memory, except in one test that goes through a pack file. Variables
// written between frames are picked up by the next frame, so most checks come after a call to
// Frame. Game time moves only when the test advances the clock, which is why exact times and
// positions can be expected.
TEST(PlaybackClock, StatusAndTimeTable)
{
    struct Case
    {
        const char* what;
        PlaybackClock start;
        // Milliseconds of game time for one step, before the speed is applied: 20 at speed 1.5
        // moves the time by 30.
        uint32_t step;
        int steps;
        PlaybackClock expected;
    };
    // A start status only puts the time at its beginning: three steps from STATUS_PLAY give 0, 30
    // and 60, and backwards the first gives 1000 and the second 980. A loop carries the remainder
    // over, so 990 + 30 = 1020 becomes 20 and 10 - 20 = -10 becomes 990, while plain playing stops
    // exactly at 1000 or 0. A length of zero must not be wrapped by division, a pause still clamps
    // the time, and a speed that is no number leaves the time where it was.
    const Case cases[] = {
        {"play starts at 0", {STATUS_PLAY, 1.5f, 500, 1000}, 20, 1, {STATUS_PLAYING, 1.5f, 0, 1000}},
        {"1.5 x 20 ms", {STATUS_PLAY, 1.5f, 0, 1000}, 20, 3, {STATUS_PLAYING, 1.5f, 60, 1000}},
        {"passing the end finishes",
         {STATUS_PLAYING, 1.5f, 990, 1000},
         20,
         1,
         {STATUS_FINISHED, 1.5f, 1000, 1000}},
        {"a loop wraps",
         {STATUS_PLAYING_LOOP, 1.5f, 990, 1000},
         20,
         1,
         {STATUS_PLAYING_LOOP, 1.5f, 20, 1000}},
        {"backwards starts at the end",
         {STATUS_PLAY_LOOP, -1.0f, 0, 1000},
         20,
         2,
         {STATUS_PLAYING_LOOP, -1.0f, 980, 1000}},
        {"backwards loop wraps",
         {STATUS_PLAYING_LOOP, -1.0f, 10, 1000},
         20,
         1,
         {STATUS_PLAYING_LOOP, -1.0f, 990, 1000}},
        {"backwards play finishes at 0",
         {STATUS_PLAYING, -1.0f, 10, 1000},
         20,
         1,
         {STATUS_FINISHED, -1.0f, 0, 1000}},
        {"a zero-length loop stays at 0",
         {STATUS_PLAYING_LOOP, 1.0f, 0, 0},
         20,
         3,
         {STATUS_PLAYING_LOOP, 1.0f, 0, 0}},
        {"the playback step does not advance",
         {STATUS_PLAYING, 1.0f, 100, 1000},
         0,
         1,
         {STATUS_PLAYING, 1.0f, 100, 1000}},
        {"paused time is clamped",
         {STATUS_PAUSED, 1.0f, 1500, 1000},
         20,
         1,
         {STATUS_PAUSED, 1.0f, 1000, 1000}},
        {"a speed that is no number",
         {STATUS_PLAYING, std::nanf(""), 100, 1000},
         20,
         1,
         {STATUS_PLAYING, 0, 100, 1000}},
    };
    for (const Case& c : cases)
    {
        PlaybackClock clock = c.start;
        for (int i = 0; i < c.steps; ++i)
            StepPlaybackClock(clock, c.step);
        // Only the status and the time are compared. The speed and duration in the expected clock
        // complete the struct and are not checked.
        EXPECT_EQ(clock.status, c.expected.status) << c.what;
        EXPECT_EQ(clock.time, c.expected.time) << c.what;
    }
}

// Adds to the World fixture what the content tests share: resources made from bytes, typed access
// to variables by name, and frames of fixed length.
class ContentHandlers : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The base class can leave no World behind, and the lines below would then go through a
        // null pointer.
        if (world_ == nullptr)
            return;
        core_ = world_->GetCore();
        PresentRoot();
    }

    // Registers the name and then loads the bytes straight into the resource, so no pack has to
    // exist. A failed load is reported but the handle is still returned, and the test goes on.
    ResourceHandle Register(const char* name, int type, int pack_type, const std::vector<uint8_t>& bytes)
    {
        const ResourceHandle res = core_->RegisterResource(name, type, pack_type, false);
        EXPECT_TRUE(
            loadResource(res, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
        return res;
    }
    ResourceHandle RegisterText(const char* name, int type, int pack_type, const std::string& text)
    {
        // Takes one byte more than the text is long, so the closing zero of the string is part of
        // the resource data.
        return Register(name, type, pack_type,
                        std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
    }

    // The variable is passed as an untyped pointer, so T has to match its stored type: int32_t for
    // integers and handles, uint8_t for booleans, EngineString for text. A failed assertion leaves
    // only this helper, not the test that called it.
    template <typename T> void Set(Entity* entity, const char* name, const T& value)
    {
        ASSERT_EQ(world_->SetVariable(entity->GetHandle(), name, &value), 0) << name;
    }
    template <typename T> T Get(Entity* entity, const char* name)
    {
        // Starts from an empty value, since the result of the read is not checked. A name that is
        // not found then shows up as zero and not as random bytes.
        T value = T();
        world_->GetVariable(entity->GetHandle(), name, &value);
        return value;
    }

    // One running frame after 20 ms of game time.
    void Frame()
    {
        // The clock counts in microseconds and has to move before the frame, which measures its
        // step from it.
        clock_->Advance(20000);
        world_->Frame(true);
    }
    void Start()
    {
        world_->Play(false);
        // The first frame's step is the one Play measured; from the second frame on it is 20 ms.
        Frame();
    }

    CoreRender* core_ = nullptr;
};

TEST_F(ContentHandlers, APlaybackRunsInFramesAndItsScriptSetStatusStartsAtZero)
{
    Entity* clock = world_->GetRoot()->AddChild("Clock");
    clock->AddComponent("Playback");
    Set<int32_t>(clock, "duration", 1000);
    Set<float>(clock, "speed", 1.5f);
    Start();
    // Set after Start, so the frame that follows is the one that turns the request into playing,
    // with the time at 0. Advancing begins with the frame after that.
    Set<int32_t>(clock, "status", STATUS_PLAY);
    Frame();
    EXPECT_EQ(Get<int32_t>(clock, "status"), STATUS_PLAYING);
    EXPECT_EQ(Get<int32_t>(clock, "time"), 0);
    std::vector<int32_t> times;
    // The limit of 40 ends the loop even if the clock never finishes, and leaves room for the 34
    // frames it needs.
    for (int i = 0; i < 40 && Get<int32_t>(clock, "status") == STATUS_PLAYING; ++i)
    {
        Frame();
        times.push_back(Get<int32_t>(clock, "time"));
    }
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ(times[0], 30);
    EXPECT_EQ(times[1], 60);
    EXPECT_EQ(times.back(), 1000);
    EXPECT_EQ(times.size(), 34u); // 33 x 30 = 990, the next step passes 1000
    EXPECT_EQ(Get<int32_t>(clock, "status"), STATUS_FINISHED);
}

TEST_F(ContentHandlers, APlaybackMovesTheFramesOfAnAnimatedImage)
{
    // 12 frames at 10 per second: 1200 ms.
    std::vector<media_writer::Bytes> frames(12,
                                            media_writer::Bytes{'N', 'O', 'T', 'A', 'N', 'I', 'M', 'G', 1});
    const ResourceHandle image = Register("walk.eia", RESOURCE_EIA, 10, media_writer::writeEia(10, frames));
    Entity* sign = world_->GetRoot()->AddChild("Sign");
    sign->AddComponent("Playback");
    const ComponentHandle billboard = sign->AddComponent("Billboard2D");
    Set<EngineString>(sign, "image", "walk.eia");
    // The handle is taken apart here: the upper 16 bits pick the kind and the lower 16 the
    // instance.
    ComponentType* kind = world_->GetComponentType(billboard >> 16);
    const int32_t bound = image;
    // Binds the image directly in the instance, so the handler finds its twelve frames without the
    // image having to be looked up by name.
    kind->SetInstanceValue(billboard & 0xFFFF, kind->FindVariable("@render_resource2"), &bound, 0);
    Set<int32_t>(sign, "duration", 1200);
    Start();
    Set<int32_t>(sign, "time", 600);
    // While paused the time stays as the test wrote it, yet the frame is still worked out from it.
    Set<int32_t>(sign, "status", STATUS_PAUSED);
    Frame();
    // Half of 1200 ms is half of the way from frame 0 to frame 11, so 600 gives 5.5 and the full
    // time gives 11, the last index and not the count of 12.
    EXPECT_FLOAT_EQ(Get<float>(sign, "frame"), 5.5f);
    Set<int32_t>(sign, "time", 1200);
    Frame();
    EXPECT_FLOAT_EQ(Get<float>(sign, "frame"), 11.0f);
}

class ModelHandlers : public ContentHandlers
{
  protected:
    // A model of two joints, "root" and "arm" one unit up, and an animation of ten frames in which the arm
    // moves f units along x.
    void AddPuppet()
    {
        AddPuppetModel();
        Register("wave.ean", RESOURCE_ANIMATION, 13, WaveAnimation(1.0f));
    }
    // Kept apart from the animation, so that a test can bring "wave.ean" from a pack of its own.
    void AddPuppetModel()
    {
        mw::GeometrySpec geometry;
        std::array<float, 16> up = mw::identityMatrix();
        // Element 13 is the y translation of a column-major matrix. The -1 undoes the arm's ty of
        // 1 in the scene graph below, so the joint leaves the vertices in place at rest.
        up[13] = -1.0f;
        geometry.joints = {mw::identityMatrix(), up};
        geometry.vertexCount = 3;
        geometry.streams = {mw::positionStream({{{0, 1, 0}}, {{1, 1, 0}}, {{0, 2, 0}}}),
                            mw::jointStream({{{1, 0, 0, 0}}, {{1, 0, 0, 0}}, {{1, 0, 0, 0}}}),
                            mw::weightStream({{{255, 0, 0, 0}}, {{255, 0, 0, 0}}, {{255, 0, 0, 0}}})};
        // One triangle from three vertices, which the mesh in the scene graph has to agree with:
        // batchCount 3 and a vertex range from 0 to 2.
        geometry.indices = {0, 1, 2};
        Register("puppet.geo", RESOURCE_GEOMETRY, 12, mw::writeGeometry(geometry));
        RegisterText(
            "puppet.scn", RESOURCE_SCENE_GRAPH, 12,
            "<Model name=\"puppet\" geometry=\"puppet.geo\">"
            "<Joint name=\"root\" jointIndex=\"0\"><Joint name=\"arm\" jointIndex=\"1\" ty=\"1\"/></Joint>"
            "<Mesh name=\"body\" material=\"skin.ema\" batchStart=\"0\" batchCount=\"3\" vertRStart=\"0\" "
            "vertREnd=\"2\"/></Model>");
    }
    // Ten frames in which the arm moves f x step units along x.
    static std::vector<uint8_t> WaveAnimation(float step)
    {
        // The x position of the arm equals frame x step, so a test can read the played frame off
        // the joint: with a step of 2, frame 3 puts it at 6. The y stays at 1, its place in the
        // model, and the root does not move.
        mw::AnimationSpec wave;
        wave.frameCount = 10;
        mw::AnimationEntitySpec root{"root", false, {}};
        mw::AnimationEntitySpec arm{"arm", false, {}};
        for (int f = 0; f < 10; ++f)
        {
            root.frames.push_back(mw::AnimationFrameSpec());
            mw::AnimationFrameSpec moved;
            moved.translation = {{static_cast<float>(f) * step, 1.0f, 0.0f}};
            arm.frames.push_back(moved);
        }
        wave.entities = {root, arm};
        return mw::writeAnimation(wave);
    }

    NodeHandle Find(NodeHandle start, const char* name, int type)
    {
        // The search leaves its hits in a list that getNodeFindResult reads, so the result has to
        // be fetched before another search. Zero stands for no node found.
        return findNodes(start, name, type) > 0 ? getNodeFindResult(0) : 0;
    }
    float ArmX(NodeHandle model)
    {
        // Joint matrices are brought up to date here; without it the read could still see the
        // position from before the last frame.
        updateSceneGraph();
        const float* relative = nullptr;
        const float* absolute = nullptr;
        EXPECT_TRUE(getNodeTransformMatrices(Find(model, "arm", 4), &relative, &absolute));
        // Element 12 of the column-major matrix is the x translation, and the relative matrix
        // leaves out where the entity itself stands. The -1 for a failed read cannot pass for a
        // position, since the arm never goes below 0.
        return relative != nullptr ? relative[12] : -1.0f;
    }
    // Searches below the entity's own node, so a model under another entity is not picked up.
    NodeHandle ModelNode(Entity* entity) { return Find(entity->GetNode(), "puppet", 2); }
    // The entity "Puppet" with the puppet model, and below it the entity "Dance" that plays "wave.ean" on it
    // at that frame; gives the dance.
    Entity* AddDancingPuppet(float frame)
    {
        Entity* puppet = world_->GetRoot()->AddChild("Puppet");
        puppet->AddComponent("Model");
        Set<EngineString>(puppet, "model", "puppet.scn");
        // The animation sits on a child and acts on the model of its parent, so both entities have
        // to be there before Start.
        Entity* dance = puppet->AddChild("Dance");
        dance->AddComponent("SkeletonAnimation");
        Set<EngineString>(dance, "animation", "wave.ean");
        Set<float>(dance, "frame", frame);
        return dance;
    }
};

TEST_F(ModelHandlers, AModelUnderAnAnimationMovesItsJointsAndAPlaybackDrivesTheFrame)
{
    AddPuppet();
    Entity* dance = AddDancingPuppet(5.0f);
    Start();
    const NodeHandle model = ModelNode(dance->GetParent());
    ASSERT_NE(model, 0);
    EXPECT_EQ(getNodeParami(model, 201), 1);
    EXPECT_NEAR(ArmX(model), 5.0f, 1e-4f);
    // A frame past the animation plays its last.
    Set<float>(dance, "frame", 50.0f);
    Frame();
    // The frame is clamped to 9, the last of ten, and written back into the variable, so a script
    // reading it sees the frame really shown.
    EXPECT_FLOAT_EQ(Get<float>(dance, "frame"), 9.0f);
    EXPECT_NEAR(ArmX(model), 9.0f, 1e-4f);

    // A Playback takes the animation's length and runs its frames: half the time is half the frames.
    dance->AddComponent("Playback");
    Frame();
    const int32_t duration = Get<int32_t>(dance, "duration");
    EXPECT_GT(duration, 0);
    // The new Playback stands at time 0 and takes over the frame, so the arm returns from 9 to 0
    // without the test setting a frame.
    EXPECT_NEAR(ArmX(model), 0.0f, 1e-4f);
    Set<int32_t>(dance, "time", duration / 2);
    Set<int32_t>(dance, "status", STATUS_PAUSED);
    Frame();
    // Half of the way to frame 9 is 4.5. The tolerance covers an odd duration, whose half is cut
    // to a whole millisecond. The arm is then compared with the frame itself, which shows that it
    // is blended between frames 4 and 5.
    EXPECT_NEAR(Get<float>(dance, "frame"), 4.5f, 0.01f);
    EXPECT_NEAR(ArmX(model), Get<float>(dance, "frame"), 1e-4f);
}

TEST_F(ModelHandlers, AnAnimationPlaysOnThroughItsPackBeingUnloadedAndLoadedAgain)
{
    // The animation comes from a pack file in the World's data folder; the reload finds other frames in it,
    // under the same resource and handle.
    ReopenWorld(folder_.Path());
    // The reopened World has its own core and root, so what SetUp stored and presented for the
    // first one has to be done again.
    core_ = world_->GetCore();
    PresentRoot();
    AddPuppetModel();
    // Writes the pack file afresh with an arm that moves by the given step per frame. The name,
    // type and pack type stay the same, so a reload finds the same resource with other contents.
    const auto write_pack = [this](float step)
    {
        pack_writer::PackEntry entry;
        entry.type = RESOURCE_ANIMATION;
        entry.pack_type = 13;
        entry.name = "wave.ean";
        const std::vector<uint8_t> bytes = WaveAnimation(step);
        entry.data.assign(bytes.begin(), bytes.end());
        ASSERT_TRUE(pack_writer::WritePack(folder_ / "DataPC/packs/Dance.erp", {entry}));
    };
    folder_.MakeFolder("DataPC/packs");
    write_pack(1.0f);
    Pack* pack = core_->AddPack("Dance");
    // Set before the load, so that the pack is read from the file just written.
    pack->from_file = 1;
    const uint32_t dance_pack = pack->index;
    // As a build names its resources and their packs.
    const ResourceHandle wave = core_->RegisterResource("wave.ean", RESOURCE_ANIMATION, 13, false);
    // Ties the resource to the pack before loading. The pack's entry then fills this handle, which
    // the animation is expected to keep throughout.
    addResourcePack(wave, static_cast<int>(dance_pack));
    core_->LoadPack(dance_pack, false);
    ASSERT_TRUE(isResourceLoaded(wave));

    Entity* dance = AddDancingPuppet(5.0f);
    Start();
    const NodeHandle model = ModelNode(dance->GetParent());
    ASSERT_NE(model, 0);
    ASSERT_EQ(Get<int32_t>(dance, "@render_resource"), wave);
    EXPECT_NEAR(ArmX(model), 5.0f, 1e-4f);

    // Drawn frames while the pack is away: the stage has nothing to play and the arm stays where it was.
    core_->UnloadPack(dance_pack, false);
    ASSERT_FALSE(isResourceLoaded(wave));
    // The two frames differ from the 5 that was playing, so an arm still at 5 shows that nothing
    // was applied while the data was gone.
    for (float frame : {6.0f, 7.0f})
    {
        Set<float>(dance, "frame", frame);
        clock_->Advance(20000);
        world_->Frame(false);
        EXPECT_NEAR(ArmX(model), 5.0f, 1e-4f) << frame;
    }

    // Rewritten while the pack is unloaded, so the load that follows is the first to see the new
    // step.
    write_pack(2.0f);
    core_->LoadPack(dance_pack, false);
    ASSERT_TRUE(isResourceLoaded(wave));
    EXPECT_EQ(Get<int32_t>(dance, "@render_resource"), wave);
    // With the new step frames 3 and 4 put the arm at 6 and 8. Data left over from the first load
    // would give 3 and 4.
    for (float frame : {3.0f, 4.0f})
    {
        Set<float>(dance, "frame", frame);
        clock_->Advance(20000);
        world_->Frame(false);
        EXPECT_NEAR(ArmX(model), 2.0f * frame, 1e-4f) << frame;
    }
}

TEST_F(ModelHandlers, AMissingModelShowsTheStandInAndUnpresentingRemovesTheModel)
{
    AddPuppet();
    Entity* puppet = world_->GetRoot()->AddChild("Puppet");
    puppet->AddComponent("Model");
    Set<EngineString>(puppet, "model", "puppet.scn");
    Start();
    ASSERT_NE(ModelNode(puppet), 0);
    // Kept to compare with the handle after the change and to check at the end that the old node
    // was really removed and not just forgotten.
    const int32_t before = Get<int32_t>(puppet, "@render_node");
    Set<EngineString>(puppet, "model", "gone.scn");
    Frame();
    EXPECT_EQ(Get<int32_t>(puppet, "@render_resource"), core_->GetCoreResource(CORE_NO_MODEL));
    EXPECT_EQ(ModelNode(puppet), 0);
    EXPECT_NE(Get<int32_t>(puppet, "@render_node"), before);
    puppet->SetFlag(0, false);
    EXPECT_EQ(Get<int32_t>(puppet, "@render_node"), 0);
    EXPECT_FALSE(isNodeValid(before));
}

TEST_F(ContentHandlers, AParticleEffectStartsAdvancesAtItsSpeedAndStopsWhenUnpresented)
{
    RegisterText("smoke.scn", RESOURCE_SCENE_GRAPH, 17,
                 "<Emitter name=\"smoke\" material=\"m.ema\" maxCount=\"4\" respawnCount=\"1\" />");
    Entity* fire = world_->GetRoot()->AddChild("Fire");
    fire->AddComponent("ParticleEmitter");
    Set<EngineString>(fire, "particle", "smoke.scn");
    Set<float>(fire, "speed", 2.0f);
    Start();
    const NodeHandle node = Get<int32_t>(fire, "@render_node");
    ASSERT_NE(node, 0);
    const NodeHandle emitter = findNodes(node, "", 7) > 0 ? getNodeFindResult(0) : 0;
    ASSERT_NE(emitter, 0);
    // The effect's text holds a single Emitter, so the node found is the one to cast, and its
    // waiting time can be read directly.
    EmitterNode* made = static_cast<EmitterNode*>(coreSceneManager()->resolveNode(emitter));
    // Clears what the frames so far have added, so that the value after the next frame is that
    // frame's share alone.
    made->pendingTime = 0.0f;
    Frame();
    // 20 ms at speed 2 is 40 ms, held by the emitter in seconds as 0.04.
    EXPECT_NEAR(made->pendingTime, 0.04f, 1e-6f);
    fire->SetFlag(0, false);
    EXPECT_EQ(Get<int32_t>(fire, "@render_node"), 0);
    EXPECT_FALSE(isNodeValid(emitter));
}

TEST_F(ContentHandlers, ASoundPlaysWhileItsPlaybackPlaysAndStopsWithIt)
{
    CoreSound* sound = core_->GetSound();
    // A machine without a sound device gives no sound service, and the test is then skipped
    // instead of failing.
    if (sound == nullptr)
        GTEST_SKIP() << "no sound device";
    media_writer::WaveSpec wave;
    wave.channels = 1;
    wave.sampleRate = 22050;
    wave.bitsPerSample = 16;
    // 22050 samples at 22050 per second on one channel last one second, which the duration check
    // below relies on.
    wave.pcm = media_writer::pcm16(std::vector<int16_t>(22050, 1000)); // one second
    media_writer::Bytes file = media_writer::writeWave(wave);
    file.push_back(0);
    const ResourceHandle sample = Register("bell.wav", RESOURCE_ESA, 14, file);
    Entity* bell = world_->GetRoot()->AddChild("Bell");
    bell->AddComponent("Node3D");
    bell->AddComponent("Sound");
    bell->AddComponent("Playback");
    Set<EngineString>(bell, "sample", "bell.wav");
    Start();
    // The Playback on the same entity takes its duration from the sample, so the test never sets
    // one.
    EXPECT_EQ(Get<int32_t>(bell, "duration"), getResourceParami(sample, 1100));
    EXPECT_GE(Get<int32_t>(bell, "duration"), 1000);
    Set<float>(bell, "speed", 3.0f);
    Set<int32_t>(bell, "status", STATUS_PLAY_LOOP);
    Frame();
    ASSERT_TRUE(Get<uint8_t>(bell, "@is_playing"));
    const int32_t channel = Get<int32_t>(bell, "@channel");
    EXPECT_TRUE(sound->IsChannelInUse(channel));
    // The channel knows which entity it plays for, so the sound service and the component's
    // "@channel" have to agree.
    EXPECT_EQ(sound->GetChannelEntity(channel), bell->GetHandle());
    ALint state = 0;
    alGetSourcei(sound->GetSource(channel), AL_SOURCE_STATE, &state);
    // Asks OpenAL itself, since the component's own flag would not show a source that never
    // started.
    EXPECT_EQ(state, AL_PLAYING);
    Frame();
    // The speed also serves as the pitch and is held between 0.5 and 2: 3 is written back as 2,
    // and 0.1 further down as 0.5.
    EXPECT_FLOAT_EQ(Get<float>(bell, "speed"), 2.0f);
    EXPECT_FLOAT_EQ(sound->GetChannelPitch(channel), 2.0f);
    Set<float>(bell, "speed", 0.1f);
    Frame();
    EXPECT_FLOAT_EQ(Get<float>(bell, "speed"), 0.5f);

    Set<int32_t>(bell, "status", STATUS_STOPPED);
    Frame();
    EXPECT_FALSE(Get<uint8_t>(bell, "@is_playing"));
    // Uses the channel number read while the sound was playing, because the component may no
    // longer hold it after the stop.
    alGetSourcei(sound->GetSource(channel), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

} // namespace
