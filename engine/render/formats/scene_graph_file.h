#pragma once

// The scene-graph file: an XML document whose elements are node templates ("Group", "Model", "Mesh", "Joint",
// "Light", "Camera", "Emitter"), references to other scene graphs ("Reference") and free XML kept as a node's
// attachment text ("Attachment"). The reader turns it into a tree of plain node descriptions; a SceneGraph
// resource then makes one template from each (through its node type's parse function) and adds the resources
// that references name.

#include "engine/render/formats/format_error.h"
#include "engine/render/math/vec3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace formats
{

// The attributes of a node element that are not common to all nodes, name to value (names compared exactly; a
// name given twice keeps its last value; a bare name has the empty value).
typedef std::map<std::string, std::string> SceneGraphAttributes;

const int kSceneGraphReferenceType = 0;

struct SceneGraphNode
{
    // NodeType 1 to 7, or kSceneGraphReferenceType.
    int type = 1;
    std::string name;
    Vec3 translation;
    Vec3 rotation; // Euler angles in degrees
    Vec3 scale{1.0f, 1.0f, 1.0f};
    // The first "Attachment" child written out as formatted XML; empty without one.
    std::string attachment;
    // A reference's scene graph (never empty for a reference); empty for the other types.
    std::string sceneGraph;
    // For the node type's parse function; empty for a reference.
    SceneGraphAttributes attributes;
    std::vector<SceneGraphNode> children;
};

// Whether the element of a node type can become a template; a refused element is dropped with its subtree.
typedef bool (*SceneGraphNodeCheck)(int type, const SceneGraphAttributes& attributes);

// The rule of the node types: Model needs "geometry"; Mesh "material", "batchStart", "batchCount",
// "vertRStart" and "vertREnd"; Joint "jointIndex"; Light "lightingContext" and "shadowContext"; Camera
// "pipeline"; Emitter "material", "maxCount" and "respawnCount"; Group nothing.
bool hasRequiredNodeAttributes(int type, const SceneGraphAttributes& attributes);

// The NodeType whose type string is exactly name (case counts), or -1.
int sceneGraphNodeType(const char* name);

// Templates nested deeper than this are dropped with a warning: every later walk over the tree
// (instantiation, scene updates, destruction) recurses once a level.
const int kSceneGraphMaxDepth = 256;

struct SceneGraphFile
{
    // False when no element made a root: the resource keeps its default tree.
    bool hasRoot = false;
    SceneGraphNode root;
    // Texts to queue as warnings after "SceneGraph resource '%s': ", in document order.
    std::vector<std::string> warnings;
};

// The type attributes of the node elements, for the node types' parse functions. Each reader fails (no
// template) without the type's required attributes; numbers are read as the C library reads them from the
// start of the text, integers held at the ends of the int range and taken as unsigned where the field is.
struct ModelElement
{
    std::string geometry;
    bool softwareSkinning = false;          // "true" or "1", any case
    float lodDistances[4] = {3.4028235e38f, // "lodDist1" to "lodDist4"
                             3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
};
bool readModelElement(const SceneGraphAttributes& attributes, ModelElement& element);

struct MeshElement
{
    std::string material;
    uint32_t batchStart = 0;
    uint32_t batchCount = 0;
    uint32_t vertexRangeStart = 0; // "vertRStart"
    uint32_t vertexRangeEnd = 0;   // "vertREnd", inclusive
    uint32_t lodLevel = 0;
};
bool readMeshElement(const SceneGraphAttributes& attributes, MeshElement& element);

struct JointElement
{
    uint32_t jointIndex = 0;
};
bool readJointElement(const SceneGraphAttributes& attributes, JointElement& element);

struct LightElement
{
    std::string lightingContext;
    std::string shadowContext;
    bool hasMaterial = false;
    std::string material;
    float radius = 100.0f;
    float fov = 90.0f;
    float color[3] = {1.0f, 1.0f, 1.0f}; // "col_R", "col_G", "col_B"
    int shadowMapCount = 0;
    float shadowSplitLambda = 0.5f;
    float shadowMapBias = 0.005f;
};
bool readLightElement(const SceneGraphAttributes& attributes, LightElement& element);

struct CameraElement
{
    std::string pipeline;
    bool hasOutputTexture = false;
    std::string outputTexture; // "outputTex"
    int outputBufferIndex = 0;
    float leftPlane = -0.05522846f;
    float rightPlane = 0.05522846f;
    float bottomPlane = -0.04142135f;
    float topPlane = 0.04142135f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    bool orthographic = false;     // "true" or "1", any case
    bool occlusionCulling = false; // likewise
};
bool readCameraElement(const SceneGraphAttributes& attributes, CameraElement& element);

// The channels of an emitter's particles, each written as <name>Min, <name>Max and <name>Rate.
const char* const kEmitterChannelNames[] = {"moveVel", "rotVel", "size", "colR", "colG", "colB", "colA"};
const int kEmitterChannelCount = 7;

struct EmitterElement
{
    std::string material;
    int maxCount = 0;
    int respawnCount = 0;
    float delay = 0.0f;
    float emissionRate = 0.0f;
    float spreadAngle = 0.0f;
    float force[3] = {0.0f, 0.0f, 0.0f}; // "forceX", "forceY", "forceZ"
    float lifeMin = 0.0f;
    float lifeMax = 0.0f;
    float channels[kEmitterChannelCount][3] = {}; // min, max, rate
    float startX[2] = {0.0f, 0.0f};               // "startXMin", "startXMax"; likewise Y and Z
    float startY[2] = {0.0f, 0.0f};
    float startZ[2] = {0.0f, 0.0f};
    float startRot[2] = {0.0f, 360.0f}; // "startRotMin", "startRotMax"
    float aspect = 1.0f;
};
bool readEmitterElement(const SceneGraphAttributes& attributes, EmitterElement& element);

// Reads a resource data block, which must end with its NUL byte. Fails with "Data block not NULL-terminated",
// or with an empty error message when the XML does not parse (the resource then queues nothing). Elements
// that the check refuses, of unknown names, or references without a scene graph are dropped with everything
// inside them and a warning; the rest loads.
bool readSceneGraphFile(const char* data, uint64_t size, SceneGraphFile& file, FormatError& error,
                        SceneGraphNodeCheck check = hasRequiredNodeAttributes);

} // namespace formats
