#pragma once

// The root of one drawable model: binds a Geometry resource to the Mesh and Joint nodes below it, plays up to
// 16 animation stages onto those nodes, keeps the skinning rows that its Joints write, optionally skins the
// vertices in software, and answers the level of detail for a view point.
//
// A Model draws a private copy of its geometry (and keeps the given one as its base) while the geometry has
// morph targets or software skinning is on; skinning always reads the base and writes the copy.

#include "engine/render/core/render_params.h"
#include "engine/render/math/vec4.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <memory>
#include <string>
#include <vector>

class ResourceManager;

class GeometryResource;
struct Quaternion;
namespace formats
{
struct AnimationEntity;
}

const float kNoLodDistance = 3.4028235e38f;

struct ModelNodeTemplate : SceneNodeTemplate
{
    static constexpr int TYPE = 2;

    explicit ModelNodeTemplate(const char* name) : SceneNodeTemplate(TYPE, name) {}

    ResourceRef geometry;
    float lodDistances[4] = {kNoLodDistance, kNoLodDistance, kNoLodDistance, kNoLodDistance};
    bool softwareSkinning = false;
};

struct ModelAnimStage
{
    ResourceRef animation;
    std::string startNode; // empty: the whole model
    bool additive = false;
    float time = 0.0f; // in frames
    float weight = 1.0f;
    // The animation's entity-list version when the stage was last mapped: the entity pointers of the
    // animated-node list hold for this stage only while the animation still has it.
    uint32_t mappedEntityList = 0;
};

// A Mesh or Joint below the Model with, per stage, the entity that drives it there (null: none). The entities
// point into the stage's animation and are looked up again whenever its entity list changes.
struct AnimNodeEntry
{
    SceneNode* node = nullptr;
    const formats::AnimationEntity* entities[16] = {};
};

class ModelNode : public SceneNode
{
  public:
    static constexpr int TYPE = 2;
    static constexpr int STAGE_COUNT = 16;

    // A plain template of the type makes a Model without geometry.
    explicit ModelNode(const SceneNodeTemplate& tpl);
    ~ModelNode() override;

    static SceneNodeTemplate* parse(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool);

    void afterUpdate() override { updateAnimation(); }
    void afterChildrenUpdate() override;
    float getParamf(int param) override;
    bool setParamf(int param, float value) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    int lodLevelAt(const Vec3& viewPoint) override;

    // Handle of a Geometry resource; anything else queues "Invalid Geometry resource for Model node %i".
    bool setGeometry(int geometryHandle);
    // The same for the resource itself, of any manager: its private copy goes into the geometry's manager.
    bool setGeometry(GeometryResource* given);
    bool setSoftwareSkinning(bool on);

    // animationHandle 0 empties the stage; another handle must name an Animation.
    bool setupAnimStage(int stage, int animationHandle, const char* startNode, bool additive);
    bool setAnimParams(int stage, float time, float weight);
    // The stage's record, or null for an empty or out-of-range stage.
    const ModelAnimStage* animStage(int stage) const;

    // Rows 3j to 3j + 2 become the first three rows of m; the caller checks j against the rows.
    void setSkinningMatrix(uint32_t joint, const Matrix4& m);
    // Every Mesh below the Model (through Mesh parents) recomputes its box; the Model is marked dirty.
    void invalidateMeshBoxes();
    // A Mesh or Joint joined or left the subtree: the list is rebuilt before its next use.
    void setAnimNodesDirty() { animNodesDirty_ = true; }

    // The Mesh and Joint nodes below the Model, the Meshes first (mesh count of them). Rebuilt here when a
    // node joined or left since, so that no walk meets a removed node. Drawing may reorder the Mesh entries.
    std::vector<AnimNodeEntry>& animNodes();
    int meshCount();

    // The geometry drawn (the private copy when there is one), or null.
    GeometryResource* geometry() const;
    // The given geometry while a private copy is drawn; null otherwise.
    GeometryResource* baseGeometry() const;
    const std::vector<Vec4>& skinningRows() const { return skinningRows_; }
    bool softwareSkinning() const { return softwareSkinning_; }

    // Runs the animation when stages changed (the Model's afterUpdate).
    void updateAnimation();
    // Software skinning when due (the Model's afterChildrenUpdate); true when the vertices moved.
    bool updateGeometry();

    float lodDistances[4];
    // Kept by drawing: one query and one last-tested frame per occlusion set; the queries die with the node.
    std::vector<unsigned> occlusionQueries;
    std::vector<int> lastVisibleFrames;

  private:
    void rebuildAnimNodes();
    void mapAnimStage(int stage);
    // Maps again each of these stages whose animation was unloaded or loaded anew since it was mapped.
    void remapChangedStages(const std::vector<int>& stages);
    void flagMeshBoxes();
    // Marks the subtree for the update that is running, without the ancestors, whose update is under way.
    void markPartsForUpdate();
    void blendStages(const std::vector<int>& active);

    ResourceRef geometry_;
    ResourceRef baseGeometry_;
    std::vector<Vec4> skinningRows_;
    int meshCount_ = 0;
    std::vector<AnimNodeEntry> animNodes_;
    bool animationDirty_ = false;
    bool animNodesDirty_ = false;
    bool softwareSkinning_ = false;
    bool skinningDirty_ = false;
    std::unique_ptr<ModelAnimStage> stages_[STAGE_COUNT];
};

// The node as a Model, or null.
ModelNode* asModelNode(SceneNode* node);
