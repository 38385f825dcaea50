#pragma once

// The CursorScanner kind: once per frame, while the world runs, it finds the entities under the cursor. The
// candidates are the present, effectively active entities that carry a CursorPresent or CursorInOut
// component; each is tested by the first of its components that has a hit test. The result is this frame's
// hit list (in present-list order, optionally reduced to the top-most layer or entity) beside the previous
// frame's list, which the cursor event kinds compare to tell entering from leaving.
//
// The game shell moves the cursor before the component pass, so what it reads here is the previous frame's
// scan: its hotspot is the last entry of GetHits().

#include "engine/world/handlers/frame_driven_kind.h"

#include <vector>

const uint32_t KIND_INDEX_CURSOR_SCANNER = 30;

class CursorScannerKind : public FrameDrivenKind
{
  public:
    CursorScannerKind(World& world, const char* name, uint32_t kind_code);

    // Scans on the frame event only, whatever the handle; the settings are those of instance 0, and without
    // an instance nothing is scanned.
    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;

    // One scan with the cursor at (x, y) in design coordinates (where MouseInput puts it), the view ray taken
    // from the core's camera. The lists swap: the hits of the scan before stay in GetPreviousHits().
    void Scan(float x, float y);

    // This scan's hits and their depths (the smaller, the nearer the viewer), entry for entry.
    const std::vector<EntityHandle>& GetHits() const { return lists_[current_]; }
    const std::vector<float>& GetDepths() const { return depths_; }
    // The scan before this one.
    const std::vector<EntityHandle>& GetPreviousHits() const { return lists_[1 - current_]; }

  private:
    struct Settings
    {
        bool only_top_one;
        bool only_top_layer;
        int32_t start_layer;
        int32_t end_layer;
    };
    // The entity's verdict from its first testable component: false when it was not hit.
    bool TestEntity(Entity& entity, const Settings& settings, float x, float y, const float* origin,
                    const float* direction, float* depth);
    void KeepTopHits(const Settings& settings, float minimum);

    std::vector<EntityHandle> lists_[2];
    int current_ = 0;
    std::vector<float> depths_;
};

// The world's CursorScanner kind (index 30), null when it is missing or not the scanner.
CursorScannerKind* FindCursorScanner(const World& world);

// The entity under the cursor as the last scan left it: the last entry of the hit list, 0 when none.
EntityHandle GetCursorHotspot(const World& world);
