// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word-by-word layout of the captions in the pop-up windows: every word is a
// text object of its own, so that words can be coloured one by one, carry a
// drop shadow, flow around a picture in a top corner and be aligned line by
// line. Beside it, small string helpers for separator splitting and UTF-8.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.h"
#include "tinkerloom/display_extensions.h"

namespace tinkerloom {

// A laid-out word: a text anchored at its top-left corner with its hidden
// underline and the line top it was laid out at.
class Word : public Text {
 public:
  using Text::Text;
  std::shared_ptr<engine::Line> underline;
  double inity = 0;
};

// Colours are written the way callers write them: "RRGGBB" (a "#" allowed),
// ["RRGGBB", alpha], [r, g, b] or [r, g, b, alpha] with channels 0-255 and
// alpha 0-1. A list of any other length leaves the word's default colour.
struct TextBreakerParams {
  double size = 0;
  std::string font;
  nlohmann::json color;
  double width = 0;
  double wordspacing = 0;
  double lineheight = 0;
  // "left", "center"; anything else, and nothing, aligns right.
  std::optional<std::string> align;
  std::optional<nlohmann::json> shadow;
  double shadowShiftX = 0;
  double shadowShiftY = 1;
  std::optional<nlohmann::json> replacecolor;
  std::optional<std::array<double, 4>> replaceshadow;  // r, g, b (0-255), alpha (0-1)
  std::shared_ptr<engine::DisplayObject> wrapObject;
  std::string wrapPosition = "top-left";  // or "top-right"
  double wrapPaddingX = 0;
  double wrapPaddingY = 0;
};

// Whole words (as written between spaces) and the text shown in their place.
using Replacements = std::map<std::string, std::string, std::less<>>;

// Lays `text` out inside `group` with the block's top-left corner at the
// group's origin. "#N#", "##N##" and "##N" start a new line and are not shown.
// Returns the words in text order.
std::vector<std::shared_ptr<Word>> textBreaker(const std::string& text, engine::Group& group,
                                               const TextBreakerParams& params,
                                               const Replacements* replacements = nullptr);

// The maximal runs without any of `separators`; empty runs are dropped.
// Without separators every whitespace character separates.
std::vector<std::string> splitText(std::string_view string,
                                   std::optional<std::string_view> separators = std::nullopt);

// Byte length of the UTF-8 character starting with `byte`; 0 for no byte.
int chsize(std::optional<unsigned char> byte);
// At most `count` characters from character position `first` (1-based).
std::string utf8sub(std::string_view string, long first, long count);
// Characters counted as the bytes outside 0x80-0xC1.
size_t utf8len(std::string_view string);

}  // namespace tinkerloom
