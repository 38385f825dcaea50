// The Playback handler.

#include "engine/world/handlers/playback_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Bit 1 of the message code: the frame's playback step, which evaluates without advancing time.
bool AdvancesTime(int message)
{
    return (message & MSG_PLAYBACK_STEP) == 0;
}

const int RESOURCE_TYPE_ANIMATED_IMAGE = 11;
const int RESOURCE_TYPE_SAMPLE = 14;

const float MIN_SOUND_SPEED = 0.5f;
const float MAX_SOUND_SPEED = 2.0f;

// A range test, so it relies on the playing states having consecutive values, as IsHalted does for
// the halted ones.
bool IsPlaying(int32_t status)
{
    return status >= STATUS_PLAY && status <= STATUS_PLAYING_LOOP;
}

bool IsHalted(int32_t status)
{
    return status >= STATUS_PAUSED && status <= STATUS_FINISHED;
}

// The remainder with the sign of the dividend, 0 for a zero divisor.
int32_t Wrap(int32_t time, int32_t duration)
{
    // Widened to 64 bits because the smallest 32-bit value divided by -1 would overflow.
    return duration != 0 ? static_cast<int32_t>(static_cast<int64_t>(time) % duration) : 0;
}
} // namespace

// Moves the clock by one step: a start request becomes a playing state at the first or last
// moment, and a running clock advances by step times speed and then wraps or finishes at its end.
// Other states keep their time, apart from the final clamp.
void StepPlaybackClock(PlaybackClock& clock, uint32_t step_ms)
{
    switch (clock.status)
    {
    case STATUS_PLAY:
    case STATUS_PLAY_LOOP:
        clock.status = clock.status == STATUS_PLAY ? STATUS_PLAYING : STATUS_PLAYING_LOOP;
        // The starting step does not advance, so the first frame is shown; backward playback
        // starts from the end.
        clock.time = clock.speed < 0 ? clock.duration : 0;
        break;
    case STATUS_PLAYING:
    case STATUS_PLAYING_LOOP:
    {
        // In double and bounded: a speed from a build or a script may be huge or no number at all.
        double advanced =
            static_cast<double>(clock.time) + std::trunc(step_ms * static_cast<double>(clock.speed));
        // Only a value that is no number differs from itself; the time then stays where it was.
        advanced = advanced == advanced ? advanced : clock.time;
        // Bounded before the cast, since converting a double outside the integer's range is
        // undefined.
        advanced = std::max<double>(INT32_MIN, std::min<double>(INT32_MAX, advanced));
        clock.time = static_cast<int32_t>(advanced);
        break;
    }
    default:
        break;
    }
    const bool loop = clock.status == STATUS_PLAYING_LOOP;
    if (clock.status == STATUS_PLAYING || loop)
    {
        if (clock.speed < 0 && clock.time < 0)
        {
            if (loop)
            {
                // With a duration of 1000, a time of -250 keeps its sign in the remainder and
                // becomes 750 after the duration is added.
                clock.time = Wrap(clock.time, clock.duration);
                clock.time += clock.time < 0 ? clock.duration : 0;
            }
            else
            {
                clock.status = STATUS_FINISHED;
                clock.time = 0;
            }
        }
        else if (clock.speed >= 0 && clock.time > clock.duration)
        {
            if (loop)
            {
                // A time of 1050 in a duration of 1000 becomes 50. A time equal to the duration is
                // not wrapped, so the last frame can be reached.
                clock.time = Wrap(clock.time, clock.duration);
            }
            else
            {
                clock.status = STATUS_FINISHED;
                clock.time = clock.duration;
            }
        }
    }
    // Applies in every state, so a time set from outside or a shortened duration is also brought
    // into range. The lower bound comes last and wins should the duration be negative.
    clock.time = clock.time > clock.duration ? clock.duration : clock.time;
    clock.time = clock.time < 0 ? 0 : clock.time;
}

void PlaybackKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)event_kind;
    PlaybackClock clock = {ReadInt(data, "status"), ReadFloat(data, "speed"), ReadInt(data, "time"),
                           ReadInt(data, "duration")};
    // A step of 0 still turns a start request into a playing state and checks the bounds.
    StepPlaybackClock(clock, AdvancesTime(message) ? GetWorld().GetGameStep() : 0);
    WriteInt(data, "status", clock.status);
    WriteInt(data, "time", clock.time);
    MoveFrames(owner, clock);
    // Comes last because the sound service may invalidate data; the status is passed as a copy.
    DriveSound(handle, owner, clock.status);
}

void PlaybackKind::MoveFrames(Entity& owner, const PlaybackClock& clock)
{
    World& world = GetWorld();
    const uint32_t kinds[] = {KIND_INDEX_SKELETON_ANIMATION, KIND_INDEX_BILLBOARD_2D,
                              KIND_INDEX_BILLBOARD_3D};
    for (uint32_t kind_index : kinds)
    {
        const OtherComponent component(owner, kind_index);
        if (!component.Exists())
            continue;
        int frames = 0;
        if (kind_index == KIND_INDEX_SKELETON_ANIMATION)
        {
            const ResourceHandle animation = component.Get<int32_t>("@render_resource");
            frames = animation != 0 ? getResourceParami(animation, ANIMATION_PARAM_FRAME_COUNT) : 0;
        }
        else
        {
            const ResourceHandle image = component.Get<int32_t>("@render_resource2");
            // A still image has no frames to move, so its "frame" is left alone.
            if (image == 0 || getResourceType(image) != RESOURCE_TYPE_ANIMATED_IMAGE)
                continue;
            frames = getResourceParami(image, EIA_PARAM_FRAME_COUNT);
        }
        const float last = frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
        // Time is mapped onto the frame indices: 500 of 1000 with 11 frames gives 0.5 * 10 = 5. An
        // empty duration or a single frame gives 0.
        const float frame = clock.duration > 0 && last > 0
                                ? static_cast<float>(clock.time) / static_cast<float>(clock.duration) * last
                                : 0.0f;
        // An unchanged frame is not marked, which spares a paused or finished playback from having
        // its target applied again.
        if (component.Get<float>("frame") == frame)
            continue;
        component.Set<float>("frame", frame);
        world.SetComponentChanged(component.Handle(), true);
        if (!world.IsLoading())
            owner.MarkComponentChanged(static_cast<int>(owner.FindComponentSlot(component.Handle())) + 1);
    }
}

void PlaybackKind::DriveSound(ComponentHandle handle, Entity& owner, int32_t status)
{
    World& world = GetWorld();
    CoreSound* sound = world.GetCore() != nullptr ? world.GetCore()->GetSound() : nullptr;
    const OtherComponent component(owner, KIND_INDEX_SOUND);
    if (!world.IsRunning() || sound == nullptr || !component.Exists())
        return;
    const ResourceHandle sample = component.Get<int32_t>("@render_resource");
    if (sample == 0 || getResourceType(sample) != RESOURCE_TYPE_SAMPLE)
        return;
    const EntityHandle entity = owner.GetHandle();
    // A silent sound is only ever started here; its pitch is handled at a later apply, once it
    // reports that it is playing.
    if (component.Get<uint8_t>("@is_playing") == 0)
    {
        if (IsPlaying(status))
            sound->PlaySound(entity);
        return;
    }
    if (IsHalted(status))
        sound->StopSound(entity);
    // The sound service ran: the instance is fetched again.
    uint8_t* data = GetInstanceData(handle);
    if (data == nullptr)
        return;
    float speed = ReadFloat(data, "speed");
    // The clamped speed is written back to the Playback, so the clock also runs at it from the
    // next apply: 3 becomes 2, and 0.1 becomes 0.5.
    speed = speed < MIN_SOUND_SPEED ? MIN_SOUND_SPEED : (speed > MAX_SOUND_SPEED ? MAX_SOUND_SPEED : speed);
    WriteFloat(data, "speed", speed);
    const int32_t channel = component.Get<int32_t>("@channel");
    // A negative channel means that there is none to compare. The service is called only when the
    // channel's pitch differs from the speed, not at every frame.
    if (channel >= 0 && sound->GetChannelPitch(static_cast<uint32_t>(channel)) != speed)
        sound->SetSourceVolume(entity);
}
