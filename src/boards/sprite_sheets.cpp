// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards/sprite_sheets.h"

#include <stdexcept>

namespace boards::sheets {

SheetModule::SheetModule(std::string name, double contentWidth, double contentHeight,
                         std::vector<Frame> frames)
    : name_(std::move(name)), frames_(std::move(frames)) {
  sheet_.file = "images/" + name_ + ".png";
  sheet_.sheetContentWidth = contentWidth;
  sheet_.sheetContentHeight = contentHeight;
  // Entry i here must stay entry i of frames_; reordering one list alone would make names show the
  // wrong pictures.
  for (const auto& frame : frames_) sheet_.frames.push_back(frame.rect);
}

std::shared_ptr<const engine::SpriteSheet> SheetModule::open(std::string_view graphicsX2) const {
  auto sheet = std::make_shared<engine::SpriteSheet>(sheet_);
  sheet->file = "images/" + name_ + std::string(graphicsX2) + ".png";
  return sheet;
}

int SheetModule::getFrameIndex(std::string_view frameName) const {
  for (size_t i = 0; i < frames_.size(); ++i) {
    // The first exact match wins: "stone-def" sits at i = 1 of the stone sheet and gives 2, which
    // leaves 0 free for not found.
    if (frames_[i].name == frameName) return static_cast<int>(i) + 1;
  }
  return 0;
}

const SheetModule& buttons() {
  static const SheetModule sheet("buttons", 504, 188,
                                 {
                                     {"broken-button", {253, 95, 249, 91}},
                                     {"def-button", {2, 95, 249, 91}},
                                     {"error-button", {253, 2, 249, 91}},
                                     {"selected-button", {2, 2, 249, 91}},
                                 });
  return sheet;
}

const SheetModule& stone() {
  static const SheetModule sheet("stone", 250, 216,
                                 {
                                     {"stone-bro", {2, 109, 246, 105}},
                                     {"stone-def", {2, 2, 246, 105}},
                                 });
  return sheet;
}

namespace {

// Twelve 36-unit squares, four to a row, row by row.
std::vector<SheetModule::Frame> iconFrames() {
  static const char* const names[] = {"life-1",    "life-2",    "life-3",    "life-4",
                                      "life-5",    "scores",    "screen-x1", "screen-x2",
                                      "screen-x3", "screen-x4", "screen-x5", "stopwatch"};
  std::vector<SheetModule::Frame> frames;
  for (int k = 0; k < 12; ++k) {
    // For k = 6, "screen-x1", the column is 2 and the row 1, so x is 72 and y is 36. The last
    // square ends at 144, 108, the sheet size given in icons().
    frames.push_back({names[k], {36.0 * (k % 4), 36.0 * (k / 4), 36, 36}});
  }
  return frames;
}

}  // namespace

const SheetModule& icons() {
  static const SheetModule sheet("icons", 144, 108, iconFrames());
  return sheet;
}

const SheetModule& switch_() {
  static const SheetModule sheet("switch", 161, 278,
                                 {
                                     {"switch-off-en", {2, 209, 157, 67}},
                                     {"switch-off-ru", {2, 140, 157, 67}},
                                     {"switch-on-en", {2, 71, 157, 67}},
                                     {"switch-on-ru", {2, 2, 157, 67}},
                                 });
  return sheet;
}

std::vector<engine::SpriteSequence> switchLooks() {
  std::vector<engine::SpriteSequence> sequences;
  for (const char* lang : {"ru", "en"}) {
    for (const char* state : {"on", "off"}) {
      const std::string name = std::string(state) + "-" + lang;
      sequences.push_back(frameSequence(switch_(), name, "switch-" + name));
    }
  }
  return sequences;
}

std::string switchLook(int64_t flag, const std::string& lang) {
  return (flag == 1 ? "on-" : "off-") + lang;
}

engine::SpriteSequence frameSequence(const SheetModule& sheet, std::string sequenceName,
                                     std::string_view frameName) {
  const int frame = sheet.getFrameIndex(frameName);
  // Refuses an unknown name here, before 0 could go out as a start frame.
  if (frame == 0) {
    throw std::invalid_argument("sheet " + sheet.name() + " has no frame " +
                                std::string(frameName));
  }
  engine::SpriteSequence sequence;
  sequence.name = std::move(sequenceName);
  sequence.start = frame;
  sequence.count = 1;
  return sequence;
}

}  // namespace boards::sheets
