// One line per kind that has a handler class: the World asks here for the object of every kind it registers.

#include "engine/world/handlers/built_in_kinds.h"

#include "engine/world/cursor_picking.h"
#include "engine/world/handlers/animation_kind.h"
#include "engine/world/handlers/bone_kind.h"
#include "engine/world/handlers/camera_kind.h"
#include "engine/world/handlers/cursor_in_out_kind.h"
#include "engine/world/handlers/cursor_present_kind.h"
#include "engine/world/handlers/environment_kind.h"
#include "engine/world/handlers/film_kind.h"
#include "engine/world/handlers/image_kind.h"
#include "engine/world/handlers/input_scanner_kinds.h"
#include "engine/world/handlers/label_kind.h"
#include "engine/world/handlers/light_kind.h"
#include "engine/world/handlers/model_kind.h"
#include "engine/world/handlers/particle_kind.h"
#include "engine/world/handlers/playback_kind.h"
#include "engine/world/handlers/proxy_kind.h"
#include "engine/world/handlers/root_kind.h"
#include "engine/world/handlers/script_kind.h"
#include "engine/world/handlers/sound_kind.h"
#include "engine/world/handlers/spot_kind.h"
#include "engine/world/handlers/transform_kind.h"
#include "engine/world/handlers/viewport_kind.h"

// Picks the class by the whole code, not by its low byte: 0x0A02 makes a Node2DKind, while 0x0202
// would match no case and end as the plain ComponentType. The name plays no part in the choice.
// The caller owns the result, which is never null, since a code without a case reaches the last
// return.
std::unique_ptr<ComponentType> CreateKindObject(World& world, const char* name, uint32_t code)
{
    switch (code)
    {
    // The script type takes no code, unlike the others here: its constructor gets only the world
    // and the name.
    case KIND_CODE_SCRIPT:
        return std::unique_ptr<ComponentType>(new ScriptComponentType(world, name));
    case 0x0200:
        return std::unique_ptr<ComponentType>(new RootKind(world, name, code));
    case 0x0A02:
        return std::unique_ptr<ComponentType>(new Node2DKind(world, name, code));
    case 0x1203:
        return std::unique_ptr<ComponentType>(new Node3DKind(world, name, code));
    case 0x1204:
        return std::unique_ptr<ComponentType>(new CameraKind(world, name, code));
    case 0x1205:
        return std::unique_ptr<ComponentType>(new LightKind(world, name, code));
    case 0x1208:
        return std::unique_ptr<ComponentType>(new BoneKind(world, name, code));
    case 0x0210:
        return std::unique_ptr<ComponentType>(new EnvironmentKind(world, name, code));
    case 0x121C:
        return std::unique_ptr<ComponentType>(new TrackToCameraKind(world, name, code));
    case 0x021D:
        return std::unique_ptr<ComponentType>(new ViewportKind(world, name, code));
    // The next two kinds look up a CursorScannerKind through FindCursorScanner at the frame event
    // and read its hit lists; they send nothing while that returns null.
    case 0x001E:
        return std::unique_ptr<ComponentType>(new CursorScannerKind(world, name, code));
    case 0x001F:
        return std::unique_ptr<ComponentType>(new CursorPresentKind(world, name, code));
    case 0x0020:
        return std::unique_ptr<ComponentType>(new CursorInOutKind(world, name, code));
    // One class serves both input scanners; apart from name and code, the objects differ in the
    // event kind given last, EVENT_KEY here and EVENT_MOUSE for 0x0022.
    case 0x0021:
        return std::unique_ptr<ComponentType>(new InputScannerKind(world, name, code, EVENT_KEY));
    case 0x0022:
        return std::unique_ptr<ComponentType>(new InputScannerKind(world, name, code, EVENT_MOUSE));
    // The last argument separates the 2D kind from the 3D kind of one class: false here, true for
    // 0x120A, and likewise for the two labels.
    case 0x0A09: // Billboard2D
        return std::unique_ptr<ComponentType>(new ImageKind(world, name, code, false));
    case 0x120A: // Billboard3D
        return std::unique_ptr<ComponentType>(new ImageKind(world, name, code, true));
    case 0x0A0E: // Label2D
        return std::unique_ptr<ComponentType>(new LabelKind(world, name, code, false));
    case 0x120F: // Label3D
        return std::unique_ptr<ComponentType>(new LabelKind(world, name, code, true));
    // ProxyKind also serves 0x121A; the core resource is chosen here, not inside the class.
    case 0x1218: // ProxyGeometry
        return std::unique_ptr<ComponentType>(
            new ProxyKind(world, name, code, CORE_PROXY_BOX, "@render_node"));
    case 0x1219: // Spot
        return std::unique_ptr<ComponentType>(new SpotKind(world, name, code));
    case 0x121A: // SpotGeometry
        return std::unique_ptr<ComponentType>(
            new ProxyKind(world, name, code, CORE_SPOT_BOX, "@render_node@"));
    // The new object's film_clock_ is null, so its films run on the monotonic clock until
    // SetFilmClock is called on it.
    case 0x0A1B: // Film
        return std::unique_ptr<ComponentType>(new FilmKind(world, name, code));
    case 0x0001: // Playback
        return std::unique_ptr<ComponentType>(new PlaybackKind(world, name, code));
    case 0x1206: // Sound
        return std::unique_ptr<ComponentType>(new SoundKind(world, name, code));
    case 0x120B: // ParticleEmitter
        return std::unique_ptr<ComponentType>(new ParticleKind(world, name, code));
    case 0x1211: // Model
        return std::unique_ptr<ComponentType>(new ModelKind(world, name, code));
    case 0x0213: // SkeletonAnimation
        return std::unique_ptr<ComponentType>(new AnimationKind(world, name, code));
    // Not treated as an error: a kind without a handler class is expected here. A new handler
    // class needs its own case above, or its kind silently becomes a plain ComponentType.
    default:
        break;
    }
    return std::unique_ptr<ComponentType>(new ComponentType(world, name, code));
}
