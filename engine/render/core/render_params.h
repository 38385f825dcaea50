#pragma once

// The handles, the neutral answers and the parameter ids of the render core's get and set functions
// (getResourceParami, setResourceParamstr, getResourceData, updateTextureData, getNodeParami, setNodeParamf
// ...), grouped in hundreds per class. A class answers its own ids; any other id gives the base answer (0,
// false, "", null, NaN or NODE_PARAM_NONE). Callers outside the render core take the numbers from here,
// never from copies of their own.

typedef int ResourceHandle; // resource list index + 1; 0 names nothing
typedef int NodeHandle;     // node list index + 1; 1 is "RootNode"; 0 names nothing

const int NODE_PARAM_NONE = static_cast<int>(0x80000000u); // getNodeParami of a bad handle or unknown id
const int RESOURCE_PACK_NONE = 0x0FFFFFFF;                 // a missing pack id or index

// Resource parameters.

// Geometry.
enum GeometryParam
{
    GEOMETRY_PARAM_VERTEX_COUNT = 200,
    GEOMETRY_PARAM_INDEX_COUNT = 201,
    GEOMETRY_PARAM_POSITIONS = 202, // getData: vertex count x three floats
    GEOMETRY_PARAM_INDICES = 203,   // getData: the 32-bit index list, null when empty
};

// Animation.
enum AnimationParam
{
    ANIMATION_PARAM_FRAME_COUNT = 300,
    ANIMATION_PARAM_FRAMES_PER_SECOND = 301, // getParamf
    ANIMATION_PARAM_LENGTH_MS = 302,
};

// Material.
enum MaterialParam
{
    MATERIAL_PARAM_CLASS = 400,  // text
    MATERIAL_PARAM_LINK = 401,   // the link material's handle
    MATERIAL_PARAM_SHADER = 402, // the shader's handle
};

// Texture.
enum TextureParam
{
    TEXTURE_PARAM_PIXELS = 700, // updateData: the top level's pixels
    TEXTURE_PARAM_KIND = 701,
    TEXTURE_PARAM_FORMAT = 702,
    TEXTURE_PARAM_WIDTH = 703,
    TEXTURE_PARAM_HEIGHT = 704,
    TEXTURE_PARAM_IMAGE_WIDTH = 705, // settable; reads the width while 0
    TEXTURE_PARAM_IMAGE_HEIGHT = 706,
    TEXTURE_PARAM_SECOND_WIDTH = 707, // reads the width while 0
    TEXTURE_PARAM_SECOND_HEIGHT = 708,
};

// ParticleEffect.
enum ParticleEffectParam
{
    PARTICLE_EFFECT_LIFE_MIN = 900,
    PARTICLE_EFFECT_LIFE_MAX = 901,
    PARTICLE_EFFECT_FIRST_CHANNEL = 902, // three ids per channel: startMin, startMax, endRate
    PARTICLE_EFFECT_LAST_PARAM = 922,
};

// Esa (samples).
enum EsaParam
{
    ESA_PARAM_LENGTH = 1100, // ms
    ESA_PARAM_PCM_SIZE = 1101,
    ESA_PARAM_SAMPLE_RATE = 1102,
    ESA_PARAM_CHANNELS = 1103,
    ESA_PARAM_BITS = 1104,
    ESA_PARAM_PCM = 1105, // getData: null while an Ogg sample is not decoded
};

// Eia (animated images).
enum EiaParam
{
    EIA_PARAM_LENGTH = 1200, // frames x 1000 / fps, in ms
    EIA_PARAM_FRAME_COUNT = 1201,
    EIA_PARAM_FPS = 1202,
};

// Efo (fonts).
enum EfoParam
{
    EFO_PARAM_HEIGHT = 1300,
    EFO_PARAM_TEXTURE = 1301,
    EFO_PARAM_MATERIAL = 1302,
};

// Efi and Ete (data and texts).
enum DataParam
{
    DATA_PARAM_VALUE = 1400,
    DATA_PARAM_TEXT = 1401,
};

// Node parameters.

// Every node.
enum NodeParamBase
{
    NODE_PARAM_NAME = 1,
    NODE_PARAM_ATTACHMENT = 2,
};

// Model.
enum ModelParam
{
    MODEL_PARAM_GEOMETRY = 200,
    MODEL_PARAM_SOFTWARE_SKINNING = 201,
    MODEL_PARAM_LOD_DISTANCE_1 = 202, // floats, to 205
    MODEL_PARAM_LOD_DISTANCE_4 = 205,
};

// Mesh.
enum MeshParam
{
    MESH_PARAM_MATERIAL = 300,
    MESH_PARAM_BATCH_START = 301,
    MESH_PARAM_BATCH_COUNT = 302,
    MESH_PARAM_VERTEX_RANGE_START = 303,
    MESH_PARAM_VERTEX_RANGE_END = 304,
    MESH_PARAM_LOD_LEVEL = 305,
};

// Joint.
enum JointParam
{
    JOINT_PARAM_INDEX = 400,
};

// Light.
enum LightNodeParam
{
    LIGHT_PARAM_MATERIAL = 500,
    LIGHT_PARAM_RADIUS = 501,
    LIGHT_PARAM_FOV = 502,
    LIGHT_PARAM_COL_R = 503,
    LIGHT_PARAM_COL_G = 504,
    LIGHT_PARAM_COL_B = 505,
    LIGHT_PARAM_SHADOW_MAP_COUNT = 506,
    LIGHT_PARAM_SHADOW_SPLIT_LAMBDA = 507,
    LIGHT_PARAM_SHADOW_MAP_BIAS = 508,
    LIGHT_PARAM_SHADOW_POWER = 509,
    LIGHT_PARAM_INTENSITY = 510,
};

// The values a light's owner keeps on it, set together by setLightParams.
struct LightParams
{
    float radius;
    float fov;
    float color[3];
    float intensity;
    float shadowMapBias;
    float shadowPower;
    int shadowMapCount;
};

// Camera.
enum CameraNodeParam
{
    CAMERA_PARAM_PIPELINE = 600,
    CAMERA_PARAM_OUTPUT_TEXTURE = 601,
    CAMERA_PARAM_OUTPUT_BUFFER_INDEX = 602,
    CAMERA_PARAM_LEFT_PLANE = 603,
    CAMERA_PARAM_RIGHT_PLANE = 604,
    CAMERA_PARAM_BOTTOM_PLANE = 605,
    CAMERA_PARAM_TOP_PLANE = 606,
    CAMERA_PARAM_NEAR_PLANE = 607,
    CAMERA_PARAM_FAR_PLANE = 608,
    CAMERA_PARAM_ORTHOGRAPHIC = 609,
    CAMERA_PARAM_OCCLUSION_CULLING = 610,
    CAMERA_PARAM_NO_ENVIRONMENT = 611,
};

// Emitter.
enum EmitterParam
{
    EMITTER_PARAM_MATERIAL = 700,
    EMITTER_PARAM_MAX_COUNT = 702,
    EMITTER_PARAM_RESPAWN_COUNT = 703,
    EMITTER_PARAM_DELAY = 704,
    EMITTER_PARAM_EMISSION_RATE = 705,
    EMITTER_PARAM_SPREAD_ANGLE = 706,
    EMITTER_PARAM_FORCE_X = 707,
    EMITTER_PARAM_FORCE_Y = 708,
    EMITTER_PARAM_FORCE_Z = 709,
};
