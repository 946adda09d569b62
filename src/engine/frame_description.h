// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame described as plain data before anything is drawn: every object that
// draws, in drawing order, with where it lands in the window, how opaque it
// is, the clip it is drawn under and the window pixels it may touch. The same
// walk tells the damage tracker every object's look, so a backend only paints
// the rectangles that changed, item by item.
#include <optional>
#include <string>
#include <vector>

#include "engine/damage_tracker.h"
#include "engine/display.h"

namespace engine {

// An object's own rectangle in its local units, placed by its anchor.
struct Box {
  double x0 = 0, y0 = 0, w = 0, h = 0;
};
Box anchoredBox(const DisplayObject& o, double w, double h);

struct FrameItem {
  const DisplayObject* object = nullptr;
  Affine toWindow;                // local units to window pixels
  double alpha = 1;               // its own opacity times its parents'
  std::optional<PixelRect> clip;  // the innermost container's, in window pixels
  PixelRect bounds;               // the window pixels it may touch
};

// What the backend made of a picture or a text, which the tree alone does
// not tell: the text's rendered size in content units, and something that
// stands for the made look (a texture), so that a new one counts as changed.
struct MadeLook {
  double width = 0, height = 0;
  const void* identity = nullptr;
  // A picture's part that is not wholly transparent, as shares of its width
  // and height: nothing is drawn outside it, so changes outside are none.
  double visibleX0 = 0, visibleY0 = 0, visibleX1 = 1, visibleY1 = 1;
};

class LookMaker {
 public:
  virtual ~LookMaker() = default;
  // nullopt when the picture cannot be drawn; only `identity` is used.
  virtual std::optional<MadeLook> picture(const std::string& file) = 0;
  // nullopt when the text draws nothing.
  virtual std::optional<MadeLook> text(const Text& t) = 0;
};

// The items drawn before the first group marked `stillBelow` (the still
// part), told apart from the rest so that they can be kept composed.
struct StillPart {
  DamageTracker* damage = nullptr;  // told about the still part alone
  bool found = false;               // the frame has a marked group
  size_t items = 0;                 // how many items come before it
};

// Describes `stage` drawn through `toWindow` (content units to window pixels)
// into `items`, and to `damage` as its next frame; with `still`, also where
// its still part ends and, to `still->damage`, what that part alone looks like.
void describeFrame(const Group& stage, const Affine& toWindow, LookMaker& looks,
                   DamageTracker& damage, std::vector<FrameItem>& items,
                   StillPart* still = nullptr);

}  // namespace engine
