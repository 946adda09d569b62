// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the game's sheet pictures are cut into frames. Frame rectangles are in
// the units of the plain picture; the "@2x" picture has the same layout at
// twice the resolution and uses the same table, so only the file differs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"

namespace boards::sheets {

class SheetModule {
 public:
  struct Frame {
    std::string name;
    engine::SpriteFrame rect;
  };
  SheetModule(std::string name, double contentWidth, double contentHeight,
              std::vector<Frame> frames);

  const std::string& name() const { return name_; }
  // The frame list and the sheet's content size, for the plain picture
  // "images/<name>.png".
  const engine::SpriteSheet& getSheet() const { return sheet_; }
  // The same table for "images/<name><graphicsX2>.png".
  std::shared_ptr<const engine::SpriteSheet> open(std::string_view graphicsX2) const;
  // 1-based frame number of a named frame; 0 when the sheet has no such frame.
  int getFrameIndex(std::string_view frameName) const;
  const std::vector<Frame>& frames() const { return frames_; }

 private:
  std::string name_;
  std::vector<Frame> frames_;
  engine::SpriteSheet sheet_;
};

// Window buttons; the result windows draw "def-button".
const SheetModule& buttons();
// The stone tile: "stone-bro" (broken) and "stone-def" (whole).
const SheetModule& stone();
// Lives, boards per level, the score and the clock.
const SheetModule& icons();
// The on/off switches of the settings window, one pair per language.
// (`switch` itself is a keyword, hence the underscore.)
const SheetModule& switch_();

// The switch's four looks, "on-ru", "off-ru", "on-en" and "off-en", and the
// one a switch shows for its flag (1 on) in the language `lang`.
std::vector<engine::SpriteSequence> switchLooks();
std::string switchLook(int64_t flag, const std::string& lang);

// A one-frame sequence showing the named frame, e.g. the tile looks
// {"normal", "stone-def"}; throws std::invalid_argument for an unknown frame.
engine::SpriteSequence frameSequence(const SheetModule& sheet, std::string sequenceName,
                                     std::string_view frameName);

}  // namespace boards::sheets
