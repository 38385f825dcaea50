#pragma once

// The render core's public face: flat functions over integer handles. Callers never hold a resource or node
// object; every function that takes a handle checks it first, queues one debug message naming the handle and
// the function when it is bad, and returns a neutral value. This is the only render-core header the engine
// host includes.

#include "engine/render/core/render_params.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct Matrix4;
struct Billboard;
struct Spot;

enum ResourceType
{
    RESOURCE_SCENE_GRAPH = 1,
    RESOURCE_GEOMETRY = 2,
    RESOURCE_ANIMATION = 3,
    RESOURCE_MATERIAL = 4,
    RESOURCE_CODE = 5,
    RESOURCE_SHADER = 6,
    RESOURCE_TEXTURE = 7,
    RESOURCE_PARTICLE_EFFECT = 8,
    RESOURCE_PIPELINE = 9,
    RESOURCE_EIA = 11,
    RESOURCE_ESA = 14,
    RESOURCE_EFO = 16,
    RESOURCE_ETE = 18,
    RESOURCE_EFI = 19,
};

enum NodeType
{
    NODE_GROUP = 1,
    NODE_MODEL = 2,
    NODE_MESH = 3,
    NODE_JOINT = 4,
    NODE_LIGHT = 5,
    NODE_CAMERA = 6,
    NODE_EMITTER = 7,
};

// The engine-log line the render core asks its host to write (folder traffic at level 2). The host sets the
// function; without one the lines are dropped.
typedef void (*RenderCoreEngineLogFunc)(int level, const char* text);
void setRenderCoreEngineLog(RenderCoreEngineLogFunc log);
// The shadow level (the Root component's "shadow_level"), read when a pipeline runs; 2 until the host sets
// another. The render core keeps the one value; the host reads it back instead of keeping a copy.
void setRenderCoreShadowLevel(int level);
int getRenderCoreShadowLevel();
// The window library's lookup of GL entry points by name (glfwGetProcAddress). The render core links no
// window library, so the host hands its lookup over at start-up, before initRenderCore; until then every
// entry point is missing.
typedef void (*RenderCoreProc)();
void setWindowProcLookup(RenderCoreProc (*lookup)(const char* name));
// The host's core log level (Ctrl+1 and Ctrl+2 change it): writeCoreLog writes "CoreLog.html" only while it
// is 0 or more; -1 until set.
void setRenderCoreLogLevel(int level);

// The largest viewport the GL of the current context allows; needs no started render core. False when the
// context cannot say.
bool getLargestWindowSize(int* width, int* height);

// Module functions.
bool initRenderCore(int shaderLevel);
void releaseRenderCore();
const char* getVersionString();
bool setOption(int optionId, float value);
float getStat(int statId, bool reset);
bool endFrame();
const char* popMessage(int* level, float* time);
bool writeCoreLog();
bool loadResourcesFromDirectories(const char* directories);

// Resources.
ResourceHandle addResource(int type, const char* name, int flags);
// addResource for a caller that already has the name's hash (Resource::computeNameHash of name).
ResourceHandle addResourceWithHash(int type, const char* name, int flags, unsigned int nameHash);
// Makes room for count more resources, so that adding them does not grow the list and its index over and
// over.
void reserveResources(int count);
// A hint that look-ups of the count name hashes follow soon: their index entries are fetched into the cache
// meanwhile.
void expectResourceLookups(const unsigned int* nameHashes, size_t count);
// The resource of a pack entry, in one call for readers of thousands of entries: the first resource of type
// whose name hash is nameHash and whose name is the entry's in any letter case, else a new one added as
// addResourceWithHash adds it, given the entry's type byte and packType as setResourceType and
// setResourcePackType would; 0 when none can be made. nameLength is strlen(name) and nameHasColon whether
// name holds a ':' (a reader measures both in one pass over the name). *loaded and *ready
// (isResourceLoaded, isResourceReady) tell its state before it is read. When the new resource's id is
// already another name's, *sharedWith (may be null) names that resource, else it is null; the name stays
// valid while that resource does. When data is given and the resource is not ready, it is also loaded
// with it as loadPackEntryResource loads (*ready still tells the state before): a reader that already holds
// the entry's bytes makes one call for a new resource instead of two.
struct PackEntryData
{
    const char* bytes; // with the terminator the size counts
    int size;
    int packId;
};
ResourceHandle addPackEntryResource(int type, const char* name, size_t nameLength, bool nameHasColon,
                                    unsigned int nameHash, unsigned char packType, bool* loaded, bool* ready,
                                    const char** sharedWith = nullptr, const PackEntryData* data = nullptr);
// loadResource, then addResourcePack with packId, in one call.
bool loadPackEntryResource(ResourceHandle res, const char* data, int size, int packId);
ResourceHandle findResource(int type, const char* name);
ResourceHandle findResourceByHash(int type, unsigned int nameHash);
ResourceHandle findResourceByPackType(int packType, unsigned int nameHash);
ResourceHandle getNextResource(int start);
ResourceHandle getNextResourceOfPackType(int packType, int start);
int removeResource(ResourceHandle res);
void addResourceRef(ResourceHandle res);
void releaseUnusedResources();
ResourceHandle queryUnloadedResource(int index);
int getResourceType(ResourceHandle res);
void setResourceType(ResourceHandle res, unsigned char type);
int getResourcePackType(ResourceHandle res);
void setResourcePackType(ResourceHandle res, unsigned char packType);
const char* getResourceName(ResourceHandle res);
unsigned int getResourceNameHash(ResourceHandle res);
bool isResourceLoaded(ResourceHandle res);
bool isResourceReady(ResourceHandle res);
// Whether the last load of the resource refused its data (none found, or its reader failed): the resource is
// then in its default state although isResourceLoaded holds. Cleared by a later load or unloadResource.
bool didResourceLoadFail(ResourceHandle res);
void setResourceLoadState(ResourceHandle res, bool noQuery, bool loaded);
bool loadResource(ResourceHandle res, const char* data, int size);
bool unloadResource(ResourceHandle res);
int getResourceParami(ResourceHandle res, int param);
bool setResourceParami(ResourceHandle res, int param, int value);
const char* getResourceParamstr(ResourceHandle res, int param);
bool setResourceParamstr(ResourceHandle res, int param, const char* value);
const void* getResourceData(ResourceHandle res, int param);
void updateTextureData(ResourceHandle texture, const void* pixels, int size);
void lockResource(ResourceHandle res);
void unlockResource(ResourceHandle res);
ResourceHandle getEIATexture(ResourceHandle eia, int frame);
void getFontGlyph(ResourceHandle font, int charCode, float* u0, float* v0, float* u1, float* v1,
                  float* advance);
void setMaterialSampler(ResourceHandle material, const char* sampler, ResourceHandle texture);
ResourceHandle getMaterialSampler(ResourceHandle material, const char* sampler);
bool getPipelineRenderTargetData(ResourceHandle pipeline, const char* target, int bufIndex, int* width,
                                 int* height, int* components, void* buffer, int bufferSize);
bool getAnimEntityTransform(ResourceHandle animation, const char* entity, int timeA, float* translationA,
                            float* rotationA, int timeB, float* translationB, float* rotationB);
// Textures made at run time (format: a texture format id, 1900-1911). An existing Texture of the name keeps
// its object and only reports the new size; 0 when another resource has the name.
ResourceHandle createTexture(const char* name, int width, int height, int format);
// An RGBA8 texture filled from width x height x 4 bytes in the order blue, green, red, alpha; pack type 10.
ResourceHandle createTextureFromPixels(const char* name, int width, int height, const void* pixels);
// A Material that draws textureName with the overlay (or, with movie, the film) shader; one user reference.
// 0 for a null name or texture name.
ResourceHandle createOverlayMaterial(const char* name, const char* textureName, bool movie);

// The ids of the packs that hold a resource.
int getResourcePackCount(ResourceHandle res);
bool isResourceInPack(ResourceHandle res, int packId);
int findResourcePack(ResourceHandle res, int packId);
int getResourcePack(ResourceHandle res, int index);
void addResourcePack(ResourceHandle res, int packId);
void removeResourcePackAt(ResourceHandle res, int index);
void renumberResourcePacks(ResourceHandle res, int removedId);

// Nodes.
NodeHandle addGroupNode(NodeHandle parent, const char* name);
NodeHandle addLightNode(NodeHandle parent, const char* name, ResourceHandle material,
                        const char* lightingContext, const char* shadowContext);
NodeHandle addCameraNode(NodeHandle parent, const char* name, ResourceHandle pipeline);
NodeHandle addNodes(NodeHandle parent, ResourceHandle sceneGraph);
bool removeNode(NodeHandle node);
bool relocateNode(NodeHandle node, NodeHandle parent);
bool isNodeValid(NodeHandle node);
NodeHandle getNodeParent(NodeHandle node);
const char* getNodeName(NodeHandle node);
bool setNodeActivation(NodeHandle node, bool active);
bool setNodeTransform(NodeHandle node, float tx, float ty, float tz, float rx, float ry, float rz, float sx,
                      float sy, float sz);
bool getNodeTransformMatrices(NodeHandle node, const float** relative, const float** absolute);
// Multiplies the current OpenGL matrix by the node's world transform.
void multNodeTransform(NodeHandle node);
bool getNodeBB(NodeHandle node, float* min, float* max);
bool setNodeParamf(NodeHandle node, int param, float value);
int getNodeParami(NodeHandle node, int param);
bool setNodeParami(NodeHandle node, int param, int value);
// The nine parameters of LightParams with one handle check, as setNodeParamf of radius, fov, the colour,
// intensity, bias and shadow power, then setNodeParami of the map count, would set them; a handle that names
// no light node takes those single calls, with their messages.
bool setLightParams(NodeHandle node, const LightParams& params);
int findNodes(NodeHandle start, const char* name, int type);
NodeHandle getNodeFindResult(int index);
bool updateSceneGraph();
void updateNode(NodeHandle node);
bool setupModelAnimStage(NodeHandle model, int stage, ResourceHandle animation, const char* startNode,
                         bool additive);
bool setModelAnimParams(NodeHandle model, int stage, float time, float weight);
void getModelAnimStage(NodeHandle model, int stage, ResourceHandle* animation, const char** startNode,
                       bool* additive);
bool setupCameraView(NodeHandle camera, float fov, float aspect, float nearPlane, float farPlane);
bool getCameraProjectionMatrix(NodeHandle camera, float* out);
bool advanceEmitterTime(NodeHandle emitter, float seconds);
// Debug lines of the joint hierarchies below node (immediate mode, current GL matrices).
void drawSkeleton(NodeHandle node, const Matrix4* parentJoint);

// Renderer.
bool render(NodeHandle camera);
void resize(int x, int y, int width, int height, bool recreateTargets);
void showOverlay(float x0, float y0, float u0, float v0, float x1, float y1, float u1, float v1, float x2,
                 float y2, float u2, float v2, float x3, float y3, float u3, float v3, float r, float g,
                 float b, float a, ResourceHandle material, int layer);
void clearOverlays();
void setOverlayTransform(const float* m);
void setEnvironment(float ambientR, float ambientG, float ambientB, float fogR, float fogG, float fogB,
                    float fogDensity, int fogMode);
// The billboard list (engine/render/renderer/billboard.h). addBillboard takes the record and returns its
// index; when the node has a record already, that one stays and its index is returned, and the new record is
// freed. -1 for null or without a render core (the record is freed as well).
int addBillboard(std::unique_ptr<Billboard> billboard);
void removeBillboard(NodeHandle node);
Billboard* findBillboard(NodeHandle node);
void setBillboardFlag(NodeHandle node, unsigned char flag);
// The spot list (engine/render/renderer/spot.h), with the ownership rule of the billboard list.
int addSpot(std::unique_ptr<Spot> spot);
void removeSpot(NodeHandle node);
// Queues the quads of a laid-out text block as overlays of layer 1 at (x, y) under the overlay transform; the
// block stays the caller's.
void drawTextBlock(float x, float y, Billboard* block);

// Debug lines over the finished frame (immediate mode, in the current modelview frame: the caller brackets
// what belongs to one node with pushNodeTransform and popNodeTransform).
// The set-up saves the GL state exactly when it returns true; the caller then ends the drawing with
// endDebugDraw. 3D draws with the renderer's current camera (false without one); 2D draws in the unit square,
// y up, under the matrix (identity for null), which also becomes the overlay transform.
bool beginDebugDraw3D();
bool beginDebugDraw2D(const float* m);
void endDebugDraw();
// Saves the current matrix and multiplies it by the node's world transform (a bad handle multiplies nothing);
// popNodeTransform gives the saved matrix back.
void pushNodeTransform(NodeHandle node);
void popNodeTransform();
// lineCount lines from (x0, y0) to (x1, y1), four floats per line, in the plane z = 0, in one colour.
void drawDebugLines(const float* endpoints, int lineCount, float r, float g, float b);
void setDebugDepthState(bool depthWrite, bool depthTest);
void debugScale(float x, float y, float z);
// The XZ-plane grid of cells of the spacing, cellsX and cellsZ to each side of the axes.
void drawDebugGrid(float spacing, unsigned cellsX, unsigned cellsZ, bool highlighted);
// A diamond of half-size 10 with its diagonals (2D), an octahedron of half-size 0.05 (3D).
void drawPointMarker2D(bool selected);
void drawPointMarker3D(bool selected);
// A closed outline through the points (x, y pairs; x, y, z triples) with a marker at each, the markers
// scaled down by the scale (the output size in pixels for 2D, so that they keep their size on screen).
void drawRegionOutline2D(float scaleX, float scaleY, const float* points, int count, bool selected);
void drawRegionOutline3D(float scaleX, float scaleY, float scaleZ, const float* points, int count,
                         bool selected);
void drawWireBox(float x0, float y0, float z0, float x1, float y1, float z1);
void drawJointMarker(float size, float r, float g, float b);
// In the XY plane: a closed circle of the segments; half of one (upper: above the X axis, else below).
void drawCircle(float radius, int segments);
void drawHalfCircle(float radius, int segments, bool upper);
// A camera looking down -z: the view volume between the planes when selected, the body always.
void drawCameraGizmo(float nearPlane, float farPlane, float fovDegrees, bool selected);
// The unit volume of a shape component (SHAPE_BOX 310 to SHAPE_CONE 315).
void drawShapeGizmo(int shapeType, bool selected);

// The window and the driver, for the engine host, which issues no OpenGL of its own.
// The OpenGL feature level and the level the driver offered before it was lowered for a shader level below 2;
// from SHADER_PATH_LEVEL on the shader path runs.
const int SHADER_PATH_LEVEL = 20;
int getFeatureLevel();
int getSupportedLevel();
// Clear colour (r, g, b, a); the colour and depth buffers of the window are cleared.
void clearWindow(float r, float g, float b, float a);
// Multisampled drawing for the frames to come (the antialiasing setting).
void enableMultisample();
// width x height pixels of 4 bytes (R, G, B, A) of the window's back buffer, rows from the bottom, into
// pixels of bufferSize bytes. False when they do not fit or the driver reports an error.
bool readWindowPixels(int width, int height, void* pixels, int bufferSize);
enum DriverString
{
    DRIVER_VENDOR = 0,
    DRIVER_RENDERER = 1,
    DRIVER_VERSION = 2,
};
// The driver's own texts; "" without a context or for another number.
const char* getDriverString(int which);
// Whether the driver's extension list names the extension.
bool hasDriverExtension(const char* name);

// Overlay text and screenshots.
void drawOverlayText(const char* text, float x, float y, float size, float r, float g, float b,
                     ResourceHandle fontMaterial, int layer);
// An uncompressed 24- or 32-bit TGA of the pixels, rows from the bottom; the caller frees *data with free().
bool encodeTgaImage(const void* pixels, int width, int height, int bitsPerPixel, void** data, int* dataSize);
