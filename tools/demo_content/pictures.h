#pragma once

// The demo's flat pictures below "images", PNG files but for the menu panel's DDS:
//   key_icon.png    64 x 64, the rusty key on a clear ground: the object carried on the mouse
//   gate_key_icon.png, oiled_key_icon.png   64 x 64, the garden's iron gate key, rusty and then oiled
//   oil_can_icon.png                         64 x 64, the brass oil can
//   pocket_icon.png 64 x 64, the leather pocket in the corner that an item's icon lies on
//   branch_icon.png, torch_icon.png          64 x 64, the orchard's dry branch, and the branch burning
//   menu_panel.dds  704 x 512, a dark rounded panel with a gold border: the back of the game menu
//   spot.png        128 x 128, a warm soft round light whose rim is clear and black, for a Spot (its image
//                   covers one world unit square and its edge texels repeat beyond it, so they must add
//                   nothing)
//   end.png         512 x 256, "The End" in gold on black

#include "tools/demo_content/output_folder.h"
#include "tools/media_writer/font_renderer.h"

namespace demo_content
{

bool make_pictures(const media_writer::Face& title_face, const OutputFolder& out);

} // namespace demo_content
