#pragma once

// Label2D and Label3D: the entity's caption laid out in a bitmap font and listed as one billboard of glyph
// quads, drawn with the font's Material. The caption takes the texts table's text once per change of "text";
// "width" and "height" report the laid-out size. Without a ready font the label is not drawn.

#include "engine/world/handlers/handler_kind.h"

class LabelKind : public KindHandler
{
  public:
    // is_3d: a Label3D, placed in the scene at 100 label units per world unit.
    LabelKind(World& world, const char* name, uint32_t kind_code, bool is_3d);

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    void TakeCaption(uint8_t* data);
    void Show(Entity& owner, uint8_t* data);

    bool is_3d_;
};
