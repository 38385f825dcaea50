#pragma once

// The one game world: it owns the core object CoreRender, the component kinds with all their instances, the
// entity tree under the root entity "Root" and the entity table, the task player and the link to the game
// shell, and keeps the game's folders and the world's clocks. main creates it after the window opens and
// destroys it at exit; every part of the engine that needs it is given it.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/input/input_event_text.h"
#include "engine/host/services/input/key_state.h"
#include "engine/host/services/world_services.h"
#include "engine/render/math/vec3.h"
#include "engine/world/camera_watch.h"
#include "engine/world/component_type.h"
#include "engine/world/entity.h"
#include "engine/world/entity_pool.h"
#include "engine/world/game_shell_link.h"
#include "engine/world/inherited_flags.h"
#include "engine/world/spare_events.h"
#include "engine/world/task_player.h"
#include "engine/world/value_pool.h"
#include "engine/world/world_clock.h"
#include "engine/world/world_event.h"

#include <cstdint>
#include <memory>
#include <vector>

class CoreRender;
struct SaveHeaderSummary;

// Viewport codes VIEWPORT_PRIMARY (320) to VIEWPORT_TEXTURE_DELTA (325).
const int VIEWPORT_PRIMARY = 320;
const int VIEWPORT_COUNT = 6;

// Kinds the World addresses by index.
const uint32_t KIND_INDEX_PLAYBACK = 1;
const uint32_t KIND_INDEX_NODE2D = 2;
const uint32_t KIND_INDEX_NODE3D = 3;
const uint32_t KIND_INDEX_VIEWPORT = 29;

// Entity event codes of SendEntityEvent.
enum EntityEventCode
{
    ENTITY_EVENT_PRESENCE = 2,
    ENTITY_EVENT_SHOWN = 3,
    ENTITY_EVENT_ACTIVITY = 4,
    ENTITY_EVENT_NOTICE_PRESENT = 9,
    ENTITY_EVENT_PRESENT_ANIMATED = 11,
    ENTITY_EVENT_UNPRESENT_ANIMATED = 12,
    ENTITY_EVENT_RESTORE_FLAGS = 15,
    ENTITY_EVENT_RELOAD_RESOURCES = 17,
};

// Not found: the neutral id of the World's queries.
const uint32_t WORLD_NONE = 0x0FFFFFFF;

struct SaveSlot
{
    EngineString title;
    EngineString path;
    uint32_t thumbnail = 0;
};

class World : public WorldServices
{
  public:
    // window is the native window handle (the GLFW window), passed on to CoreRender for the input devices.
    // width, height, shader_level, use_pack_files and loading_image go to CoreRender unchanged. clock null
    // takes the system clock.
    World(void* window, int width, int height, int shader_level, EngineString base_folder,
          EngineString data_folder, int use_pack_files, EngineString loading_image,
          std::unique_ptr<WorldClock> clock = nullptr);
    ~World() override;

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Run states: stopped, running or paused (never both flags).
    void Play(bool keep);
    void Pause();
    void Stop(bool keep_shell);
    bool IsRunning() const { return running_; }
    bool IsPaused() const { return paused_; }

    // One frame: input, components, scripts, rendering (unless no_render), frame timing and the game clock.
    void Frame(bool no_render);

    // Reads a build into the world. False when the file is missing or is no build.
    bool LoadBuild(EngineString path, int flag = 0);
    // The game's texts table at path: binary records for the extension "ete" (any case), else the
    // comma-separated table. The texts are cleared first; false for an empty path or a file that cannot be
    // opened.
    bool LoadTexts(const EngineString& path);
    // After a build, save or node file was read: every component entity_id takes the handle of the entity at
    // its path; then the loading flag is cleared and the tree presented again. True.
    bool ResolveEntityIds();

    // Writes the last rendered frame as an uncompressed TGA to "Screenshots\<name>" (the folder must exist).
    void SaveScreenshot(EngineString name);

    // --- Save games, save slots and node files ---
    // Saves live in "<base folder>\saves" (never created here). Every file is written to a temporary file
    // beside it and renamed over the old one only when the whole file reached the disk, so a failed or
    // interrupted save keeps the old one. Writers return false (one log line) when the file was not written.
    //
    // Rebuilds the slot list: the ".egs" files from the first-th on, at most maximum of them. True.
    bool ListGameSaves(int first, int maximum);
    // The number of ".egs" files the last listing found, in range or not.
    uint32_t GetSaveFileCount() const { return save_file_count_; }
    uint32_t GetSaveSlotCount() const { return static_cast<uint32_t>(save_slots_.size()); }
    // "" / 0 when i is not below the slot count.
    EngineString GetSaveSlotTitle(int i) const;
    EngineString GetSaveSlotPath(int i) const;
    uint32_t GetSaveSlotThumbnail(int i) const;
    // LoadGame of the slot's path; false when i is not below the slot count.
    bool LoadGameSlot(int i);
    void FreeGameSaves();
    // index >= 0 overwrites that slot's file (false when there is no such slot); index < 0 writes the first
    // free "Save%04d.egs".
    bool SaveGameSave(int index, EngineString title);
    // Header with the title and the current thumbnail, then the world's changed state.
    bool SaveGame(EngineString path, EngineString title);
    // Captures the thumbnail of the next save from the last rendered frame.
    void StoreGameSaveScreen(int width, int height);
    // Restores the build's state and applies the save over it. A file that does not open or does not start
    // with a save header is refused (false, one log line) and the world is left as it was.
    bool LoadGame(EngineString path);
    // The whole state of the entity's subtree. A null entity writes nothing and returns false.
    bool SaveNode(EngineString path, Entity* entity);
    // Applies a node file to the running world (neither stopped nor restarted); false when it cannot be
    // opened.
    bool LoadNode(EngineString path);
    // "<base folder>\saves\<file>" for a file name from a script, which may name folders below the saves
    // folder ("rooms\hall.node"); "" (one log line) for an empty name, one that ends in a separator, "." or
    // "..", and one whose ".." would climb out of the saves folder.
    EngineString MakeNodeFilePath(const char* file) const;

    // Ctrl+F5: lines over the finished frame for regions, grids, cameras, skeletons, shapes, entity origins
    // and the view edges.
    void DrawDebugOverlay();

    // --- Component kinds ---
    uint32_t RegisterComponentKind(const char* name, uint32_t kind_code, int32_t update_order);
    // The same for a kind object made by its owner (a class with a handler of its own).
    uint32_t RegisterComponentKind(std::unique_ptr<ComponentType> kind, int32_t update_order);
    uint32_t GetComponentTypeCount() const { return static_cast<uint32_t>(kinds_.size()); }
    ComponentType* GetComponentType(uint32_t kind_index) const
    {
        return kind_index < kinds_.size() ? kinds_[kind_index].get() : nullptr;
    }
    ComponentType* FindComponentType(const char* name) const;
    // A kind's name changed: the look-up by name is indexed again before its next use.
    void MarkKindNamesChanged() { kind_names_stale_ = true; }
    void SetComponentChanged(ComponentHandle handle, bool value);
    void SendComponentMessage(int message, ComponentHandle handle, WorldEvent* argument);
    void DestroyComponentType(ComponentType* kind);
    void SortComponentPasses();
    void MarkKindsUnsorted() { kinds_unsorted_ = true; }
    // The kinds in pass order (sorted by the next frame).
    const std::vector<ComponentType*>& GetUpdateOrder() const { return update_order_; }
    Entity* GetComponentOwner(ComponentHandle handle) const;
    uint8_t* GetComponentData(ComponentHandle handle) const;

    // --- Entities ---
    // The entity of the handle's slot (the generation is not compared); null out of range.
    Entity* GetEntity(EntityHandle handle) const
    {
        const size_t slot = handle >> 16;
        return slot < entities_.size() ? entities_[slot] : nullptr;
    }
    Entity* GetRoot() const { return root_.get(); }
    // The number of slots of the entity table (slot 0 holds no entity).
    uint32_t GetEntitySlotCount() const { return static_cast<uint32_t>(entities_.size()); }
    // The table: a new entity takes the first free slot (never 0) with the next generation; 0 (one log line)
    // when all 65535 slots are taken.
    EntityHandle RegisterEntity(Entity* entity);
    void UnregisterEntity(EntityHandle handle);
    // Counts every change that can make a dotted path name something else: an entity made or destroyed, a
    // record edited (children, attributes, components). Whoever keeps what a path resolved to keeps it while
    // the count stands. Never 0.
    uint32_t NameChanges() const { return name_changes_; }
    void NoteNameChange() { name_changes_ = name_changes_ + 1 == 0 ? 1 : name_changes_ + 1; }
    // The entity's inherited flag of a kind (inherited_flags.h): its own setting and every ancestor's, found
    // from what is known of the nearest ancestors (world_inherited_flags.cpp).
    bool InheritedFlag(const Entity& entity, int kind);
    // The value just found or given to an entity, for the entities below it.
    void KeepInheritedFlag(const Entity& entity, int kind, bool value);
    // An own setting of the kind changed on the entity (Entity::SetFlag).
    void NoteSettingChange(const Entity& entity, int kind);
    // The entity's inherited flag of the kind was set: it and its ancestors no longer head a clear subtree. A
    // render node comes only with flag 1 set, so the presence flag's raise covers the node too.
    void NoteInheritedFlagRaised(const Entity& entity, int kind);
    EngineString BuildEntityPath(const Entity* entity) const;
    // The entity a dotted path names below the root (the root itself for ""); null when none.
    Entity* FindEntityByPath(const char* path) const;
    // Replaces the entity tree by a new root "Root" (build loading).
    void ReplaceRoot();
    // A child entity in the World's entity pool (Entity::AddChild); delete destroys it.
    // The name is its first name_length bytes (no NUL among them).
    Entity* NewEntity(const char* name, size_t name_length, Entity* parent);

    // --- Events ---
    void PostEvent(WorldEvent* event);
    void NotifyEntity(EntityHandle handle);
    void SendEntityEvent(Entity* entity, int code);
    // The same by handle; the pack manager sends event 9 with argument 0 to the root.
    void SendEntityEvent(EntityHandle entity, int code, int argument);
    void SweepEntities(int code);
    void UpdateEntityTransform(EntityHandle handle);
    void MarkCameraChain(EntityHandle camera);
    const std::vector<EntityHandle>& GetPresentList() const { return present_; }
    void AddPresent(EntityHandle handle) { present_.push_back(handle); }
    // Events with empty texts for the posts of presence and notices (LentEvent).
    SpareEvents& GetSpareEvents() { return spare_events_; }
    void RemovePresent(EntityHandle handle);

    // --- Initial copies ---
    void StoreInitialValues(Entity* entity);
    void RestoreInitialValues(Entity* entity);

    // --- Queries ---
    EngineString GetEntityPath(EntityHandle handle) const override;
    bool IsDescendantOf(EntityHandle a, EntityHandle b) const override;
    EntityHandle GetParent(EntityHandle handle) const;
    EntityHandle GetNextSibling(EntityHandle handle) const;
    int ResolvePath(const char* path, EntityHandle* entity, VariableCode* code, int index_count,
                    const uint16_t* indexes);
    void GetEntityValue(EntityHandle handle, VariableCode code, void* value);
    void SetEntityValue(EntityHandle handle, VariableCode code, const void* value);
    // The entity_id value gets back the handle that was stored (Entity::SetValue).
    void SetEntityValue(EntityHandle handle, VariableCode code, EntityIdValue* value);
    // Values by variable name. Status 0 when the variable was found (and read or written); 1 when the entity
    // does not exist; the resolution's status otherwise. The forms with a type say what the caller's buffer
    // holds (a VariableType; string and resource_id share their buffer): a variable of that name whose
    // values do not fit that buffer is neither read nor written, with a log line, and the status is 2. The
    // text and entity_id forms check this by their buffer's type.
    int GetVariable(EntityHandle entity, const char* name, void* out, uint32_t type);
    int SetVariable(EntityHandle entity, const char* name, const void* value, uint32_t type);
    int GetVariable(EntityHandle entity, const char* name, EngineString* out);
    int SetVariable(EntityHandle entity, const char* name, const EngineString* value);
    int GetVariable(EntityHandle entity, const char* name, EntityIdValue* out);
    int SetVariable(EntityHandle entity, const char* name, EntityIdValue* value);
    // Unchecked: for callers that know the variable's type.
    int GetVariable(EntityHandle entity, const char* name, void* out);
    int SetVariable(EntityHandle entity, const char* name, const void* value);
    uint32_t GetAttributeCount(EntityHandle handle, VariableCode code);
    ComponentHandle MakeComponentHandle(const char* kind_name, uint32_t index) const;
    VariableCode MakeVariableCode(ComponentHandle component, const char* name, int index_count,
                                  const uint16_t* indexes, int* status);
    // MakeVariableCode without indexes for the kind's variable at index variable, found by name beforehand
    // (world_variable_codes.cpp).
    VariableCode MakeVariableCodeAt(ComponentHandle component, uint32_t variable) const;
    int GetVariableHint(EntityHandle handle, VariableCode code);
    EngineString GetText(uint32_t text_id, int column, bool* found) const;
    uint32_t GetTextValue(uint32_t text_id) const;
    bool ResourceExists(int kind, uint32_t id) const;
    int GetResourceLength(int kind, uint32_t id) const;
    // The sample of that name id once at the entity's SoundEmitter, and the stop of the emitter sounds of an
    // entity's subtree (0: every entity), through the sound service when the engine has one.
    bool PlayEmitterSound(EntityHandle handle, uint32_t sample_id, float gain);
    void StopEmitterSounds(EntityHandle handle);
    // Samples a named element of an animation resource (PackType 13) found by id; false for an empty name.
    bool GetAnimationBoneTransform(uint32_t animation_id, const char* bone, int time_a, float* translation_a,
                                   float* rotation_a, int time_b, float* translation_b,
                                   float* rotation_b) const;
    EntityHandle GetViewportEntity(int code) const;
    EntityHandle GetViewportCamera(int code) const;
    // The Viewport handler registers the entity and the camera that serve a code.
    void SetViewport(int code, EntityHandle entity, EntityHandle camera);
    // The VIEWPORT_PRIMARY camera that the frame took (the previous frame's while the Viewports apply).
    EntityHandle GetFrameCamera() const { return frame_camera_; }
    KeyState GetKeyState(uint32_t scan_code) const;
    void GetInheritedLayerAndAlpha(EntityHandle handle, int* layer, float* alpha);
    // A pack whose name begins with match is first looked for as prefix followed by its name.
    void SetPackVariant(const EngineString& match, const EngineString& prefix);
    void ReloadPacksMatching(const char* prefix);

    // --- Spatial services ---
    bool GetEntityTransform(EntityHandle handle, float* position, float* rotation, float* scale,
                            float* matrix);
    bool GetBoneTransform(EntityHandle handle, const char* bone, float* position, float* rotation,
                          float* scale);
    void GetCameraPosition(float* position);
    void ScreenToWorldDirection(float* direction, float x, float y);
    void ProjectToScreen(float* position, float x, float y, float z);
    // Where the view ray through the cursor position (x, y) meets the plane y = 0 of the entity's frame, in
    // world space; (0, 0, 0) when the entity or its node's matrix is missing. Written to out and returned.
    Vec3 ScreenToEntityPlane(Vec3* out, EntityHandle entity, float x, float y);

    // --- Game shell ---
    void SetGameShell(std::unique_ptr<GameShellLink> shell) { game_shell_ = std::move(shell); }
    GameShellLink* GetGameShell() const { return game_shell_.get(); }
    void CreateGameShell();
    void StartGameShell(bool was_paused);
    void ResetGameShell();
    void PostToGameShell(WorldEvent* event);
    void TickGameShell();
    void DestroyGameShell();
    TaskPlayer* GetTaskPlayer() const { return task_player_.get(); }

    // --- Playback tasks (ids; 1 is the root group; an unknown group refuses every add with 0) ---
    uint32_t AddTaskPlay(uint32_t group, const EngineString& name, EntityHandle target, int32_t start,
                         const EngineString& resource, float speed, bool loop, float volume);
    // value is a value buffer of the code's type (variable_value.h).
    uint32_t AddTaskSet(uint32_t group, const EngineString& name, EntityHandle target, VariableCode code,
                        int32_t start, const void* value, uint8_t mask);
    uint32_t AddTaskSetOverTime(uint32_t group, const EngineString& name, EntityHandle target,
                                VariableCode code, int32_t start, int32_t duration, const void* value,
                                uint8_t mask);
    uint32_t AddTaskAddOverTime(uint32_t group, const EngineString& name, EntityHandle target,
                                VariableCode code, int32_t start, int32_t duration, const void* amount,
                                uint8_t mask);
    uint32_t AddTaskCode(uint32_t group, const EngineString& name, EntityHandle target, VariableCode code,
                         int32_t start, int32_t entry, uint32_t parameter);
    uint32_t AddTaskGroup(uint32_t group, const EngineString& name);
    int32_t GetTaskDuration(uint32_t id) const;
    void RemoveTask(uint32_t id);
    uint32_t GetRootTaskId() const { return 1; }
    uint32_t GetFirstSubtask(uint32_t id) const;
    uint32_t GetNextTask(uint32_t id) const;
    uint32_t GetTaskKind(uint32_t id) const;
    bool IsTaskSuspended(uint32_t id) const;
    void SuspendTask(uint32_t id);
    void ResumeTask(uint32_t id);
    EngineString GetTaskName(uint32_t id) const;
    bool EntityHasComponent(EntityHandle entity, const char* kind_name) const;

    // --- World flags ---
    bool IsLoading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }
    bool IsBuildReading() const { return build_reading_; }
    void SetBuildReading(bool reading) { build_reading_ = reading; }
    // While the whole entity tree is destroyed, its instances are freed where they stand and dropped together
    // once the tree is gone (ComponentType::DestroyInstance).
    bool IsDestroyingTree() const { return destroying_tree_; }

    // --- Owned values and host state ---
    ValuePool& GetValuePool() { return pool_; }
    CoreRender* GetCore() const { return core_.get(); }
    void* GetWindow() const override { return window_; }
    EngineString GetBaseFolder() const override { return base_folder_; }
    EngineString GetDataFolder() const override { return data_folder_; }

    // What the host's services ask of the world.
    void PacksChanged() override;
    void RemoveEntityPacks(uint32_t index, const char* name) override;
    void ParseTexts(const char* data, size_t size, ResourceHandle texts,
                    const std::vector<uint8_t>& pack_ids) override;
    EntitySound GetEntitySound(EntityHandle entity) const override;
    void SetSoundPlayState(EntityHandle entity, const SoundPlayState& state) override;
    bool GetEntityFilm(EntityHandle entity, FilmSettings& film) const override;
    NodeHandle GetEntityNode(EntityHandle entity) const override;
    // The entity's own handle, from its record; 0 when the slot names no entity.
    EntityHandle ResolveEntity(EntityHandle entity) const;
    void LayoutText(Billboard& block, const EngineString& text, const float* colour, float size,
                    float spacing, float line_width, int32_t origin, int32_t direction, int32_t align,
                    ResourceHandle font) override;
    const EngineString& GetDubbingFolder() const { return dubbing_folder_; }
    const EngineString& GetTextsFile() const { return texts_file_; }
    void SetDubbingFolder(const EngineString& folder) { dubbing_folder_ = folder; }
    void SetTextsFile(const EngineString& file) { texts_file_ = file; }
    // The folder below the data folder that holds the game's "packs" and resource folders (an XML build's
    // "DataDirectory").
    const EngineString& GetGameFolder() const { return game_folder_; }
    void SetGameFolder(const EngineString& folder) { game_folder_ = folder; }
    // A save header's thumbnail: width x height RGBA pixels.
    void SetThumbnail(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
    uint32_t GetThumbnailWidth() const { return thumbnail_width_; }
    uint32_t GetThumbnailHeight() const { return thumbnail_height_; }
    const std::vector<uint8_t>& GetThumbnail() const { return thumbnail_; }

    // The frame's input texts as the last frame built them.
    const InputEventText& GetInputText() const { return input_text_; }

    // Clocks: game time and step in ms (the step at least 1), frame rate as the mean of the last eight
    // frames.
    uint32_t GetGameTime() const { return game_time_; }
    uint32_t GetGameStep() const { return game_step_; }
    void SetGameStep(uint32_t ms) { game_step_ = ms; }
    float GetTimeScale() const { return time_scale_; }
    float GetAverageRate() const { return average_rate_; }
    const float* GetRateRing() const { return rate_ring_; }
    void UpdateGameTime();
    uint64_t GetTimeMicroseconds();
    WorldClock& GetClock() { return *clock_; }

  private:
    void RegisterBuiltInKinds();
    // The slot's thumbnail of a listed save: a texture named after the file, or the number an 8 x 8
    // thumbnail carries; 0 without a whole thumbnail.
    uint32_t MakeThumbnailTexture(const char* name, const SaveHeaderSummary& header);
    // The debug lines: an entity is drawn when it has a render node and is shown with all its ancestors.
    bool IsDrawnByDebugLines(Entity* entity) const;
    void DrawDebugEntity3D(Entity* entity);
    void DrawDebugEntity2D(Entity* entity);
    void DrawDebugViewEdges();
    // After a save or node file was read: ids resolved, the silent frames and the presence events.
    void SettleAfterLoading();
    // Empties the world of an earlier build: the tree, texts, game resources, script kinds, instances, packs
    // and tasks.
    void ClearForBuild();
    void PauseSounds();
    void ResumeSounds();
    void StopSounds();
    void TakeFrameInput();
    void RunPass(bool render_pass, WorldEvent& frame, WorldEvent& key, WorldEvent& mouse);
    void MessageAllInstances(uint32_t kind_index, int message);
    void CheckPrimaryCamera();
    // One engine log line, once, when the running world has long shown no camera of its own.
    void WatchFrameCamera();
    void ForgetCameraChain();
    void MeasureFrame();
    void DestroyTree();
    void RemoveGameResources();
    void RebindVariables(Entity* entity, const char* const* names, int count);
    void WalkEntityEvent(Entity* entity, int code);
    // The step of code 9, apart from the others: after the first pack load while a build is presented it
    // passes every entity of the build.
    void NoticeStep(Entity* entity);
    // The step of codes 2, 3 and 4: the entity's inherited flag of the kind set from its settings and its
    // ancestors'. False when the flag is to be cleared where the subtree is clear already: nothing below
    // would change, and the walk leaves the subtree out.
    bool InheritStep(Entity* entity, int kind);
    // After the walk of an entity's subtree: whether the subtree is clear now (its own flag clear, for presence
    // no node, and every child's subtree clear).
    void MarkClearBelowIfSo(EntityHandle handle, int kind);
    // The steps of the other codes.
    void EventStep(Entity* entity, int code);
    // Clears the changed bits of an entity without a render node when a notice would do nothing else to
    // any of its components; false (nothing done) when the notice must be delivered.
    bool ClearChangedOfIdleNotice(Entity* entity);
    int ResolveVariable(EntityHandle handle, const char* name, Entity** entity, VariableCode* code);
    Entity* VariableOfType(EntityHandle handle, const char* name, uint32_t type, VariableCode* code,
                           int* status);
    template <typename Access>
    int AccessVariableOfType(EntityHandle handle, const char* name, uint32_t type, Access access);
    void IndexKindNames() const;

    bool running_ = false;
    bool paused_ = false;
    bool loading_ = false;
    bool build_reading_ = false;
    bool destroying_tree_ = false;
    bool kinds_unsorted_ = false;

    EntityHandle viewport_cameras_[VIEWPORT_COUNT];
    EntityHandle frame_camera_;
    EntityHandle previous_camera_;
    EntityHandle viewport_entities_[VIEWPORT_COUNT];
    CameraWatch camera_watch_;
    std::unique_ptr<WorldClock> clock_;
    ValuePool pool_;
    std::unique_ptr<CoreRender> core_;
    void* window_;
    uint32_t entity_generation_;
    size_t first_free_slot_ = 1; // no slot below it is free
    std::vector<std::unique_ptr<ComponentType>> kinds_;
    // Every component a build adds is found by its kind's name: an open-addressed index of the kinds by name
    // key (kind index + 1, 0 an empty slot), the first of equal names entered, built again after any change.
    mutable std::vector<uint16_t> kind_names_;
    mutable bool kind_names_stale_ = true;
    std::vector<ComponentType*> update_order_;
    EntityPool entity_pool_{Entity::PoolBlockSize(), 16}; // outlives the tree
    uint32_t name_changes_ = 1;
    InheritedFlagTable inherited_;
    std::unique_ptr<Entity> root_;
    std::vector<Entity*> entities_;
    std::unique_ptr<TaskPlayer> task_player_;
    std::unique_ptr<GameShellLink> game_shell_;
    std::vector<EntityHandle> present_;
    SpareEvents spare_events_;
    std::vector<SaveSlot> save_slots_;
    uint32_t save_file_count_;
    uint32_t save_first_index_;
    uint32_t save_maximum_count_;
    std::vector<uint8_t> thumbnail_;
    uint32_t thumbnail_width_;
    uint32_t thumbnail_height_;

    float time_scale_;
    uint32_t clock_offset_;
    uint32_t pause_start_;
    uint32_t game_time_;
    uint32_t game_step_;
    EngineString base_folder_;
    EngineString data_folder_;
    EngineString dubbing_folder_;
    EngineString texts_file_;
    EngineString game_folder_;
    uint32_t last_frame_time_;
    float average_rate_;
    float rate_ring_[8];
    uint32_t ring_index_;
    uint32_t tick_count_at_start_;
    uint64_t last_elapsed_count_;
    uint64_t counter_start_;
    uint64_t counter_frequency_;

    InputEventText input_text_;
    bool key_input_;
    bool mouse_moved_;
};

// count * per_second / frequency without the product overflowing: the counter runs in nanoseconds here, and
// count * 1000000 would pass 2^64 after five hours.
uint64_t ScaleCount(uint64_t count, uint64_t per_second, uint64_t frequency);
