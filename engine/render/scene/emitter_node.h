#pragma once

// A particle emitter: a fixed number of particle slots, each bearing particles at the emitter's position that
// fly along a randomly spread direction under a constant force and change speed, spin, size and colour over
// their life, until the slot has borne its number of particles. The simulation moves only by the time handed
// to the node and runs in the node's update, in steps of at most 0.033 s and at most 2 s per update; the
// drawing reads the arrays it leaves (renderer_particles.cpp).

#include "engine/render/core/render_params.h"
#include "engine/render/math/vec3.h"
#include "engine/render/math/vec4.h"
#include "engine/render/resource/particle_effect_resource.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <vector>

class ResourceManager;

class Frustum;
class MaterialResource;

// What a particle is born with and how it changes over its life.
struct EmitterParticleConfig
{
    float lifeMin = 0.0f;
    float lifeMax = 0.0f;
    ParticleChannel moveVel, rotVel, size, colR, colG, colB, colA;
    // Offsets of the birth position along the world axes.
    float startXMin = 0.0f, startXMax = 0.0f;
    float startYMin = 0.0f, startYMax = 0.0f;
    float startZMin = 0.0f, startZMax = 0.0f;
    float startRotMin = 0.0f, startRotMax = 360.0f; // degrees
    float aspect = 1.0f;                            // width to height of the drawn quads
};

struct EmitterNodeTemplate : SceneNodeTemplate
{
    static constexpr int TYPE = 7;

    explicit EmitterNodeTemplate(const char* name) : SceneNodeTemplate(TYPE, name) {}

    ResourceRef material;
    ResourceRef effect;
    int maxCount = 0;
    int respawnCount = 0;
    float delay = 0.0f;
    float emissionRate = 0.0f;
    float spreadAngle = 0.0f;
    float forceX = 0.0f, forceY = 0.0f, forceZ = 0.0f;
    EmitterParticleConfig config;
};

struct Particle
{
    float life = 0.0f; // seconds left; alive while above 0
    float maxLife = 0.0f;
    Vec3 direction;
    int respawns = 0; // how often this slot has borne a particle
    // Start values drawn at birth.
    float moveVel = 0.0f, rotVel = 0.0f, size = 0.0f;
    float colR = 0.0f, colG = 0.0f, colB = 0.0f, colA = 0.0f;
};

class EmitterNode : public SceneNode
{
  public:
    static constexpr int TYPE = 7;
    // More slots than this are refused: every slot costs memory and simulation work in every step.
    static constexpr int MAX_PARTICLE_COUNT = 65536;
    static constexpr float STEP_SECONDS = 0.033f;
    static constexpr float MAX_UPDATE_SECONDS = 2.0f;

    // A plain template of the type makes an emitter without material or slots.
    explicit EmitterNode(const SceneNodeTemplate& tpl);
    ~EmitterNode() override;

    // The "Emitter" element's attributes; null without "material", "maxCount" or "respawnCount", or with a
    // maxCount below 0 or above MAX_PARTICLE_COUNT.
    static SceneNodeTemplate* parseXml(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool);

    void afterUpdate() override;
    float getParamf(int param) override;
    bool setParamf(int param, float value) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;

    // Frees the old particle arrays and makes empty ones for count slots.
    void allocParticles(int count);
    // Adds to the pending time and dirties the node. A time that is negative or not finite is refused: it
    // would run the simulation backwards or never end its steps.
    bool advanceTime(float seconds);

    MaterialResource* materialResource() const;

    float pendingTime = 0.0f;
    float emissionCredit = 0.0f;
    ResourceRef material;
    int maxCount = 0;
    int respawnCount = 0; // below 0: without limit
    float delay = 0.0f;
    float emissionRate = 0.0f;
    float spreadAngle = 0.0f; // degrees
    float forceX = 0.0f, forceY = 0.0f, forceZ = 0.0f;
    std::vector<Particle> particles;
    std::vector<Vec3> positions;
    std::vector<float> sizesAndRotations; // size and rotation in degrees, a pair per slot
    std::vector<Vec4> colors;
    // Kept by drawing: one query and one last-tested frame per occlusion set; the queries die with the node.
    std::vector<unsigned> occlusionQueries;
    std::vector<int> lastVisibleFrames;
    EmitterParticleConfig config;

  private:
    void runStep(float dt);
    void bearParticle(int slot);
    void liveParticle(int slot, float dt);
};
