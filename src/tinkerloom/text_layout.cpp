// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/text_layout.h"

#include <algorithm>
#include <cctype>

#include "engine/utf8.h"

namespace tinkerloom {
namespace {

constexpr engine::Color kUnderlineColor{57 / 255.0, 148 / 255.0, 218 / 255.0, 1};
constexpr double kUnderlineRise = 5;   // above the word's bottom edge
constexpr double kUnderlineShort = 7;  // short of the word's right edge

bool isLineBreak(std::string_view word) {
  return word == "#N#" || word == "##N##" || word == "##N";
}

// Reads the number as a double and cuts the fraction, so 127.9 becomes 127; a value that is not a
// number throws.
int channel(const nlohmann::json& value) {
  return static_cast<int>(value.get<double>());
}

void applyColor(Word& word, const nlohmann::json& color) {
  if (color.is_string()) {
    setHexColor(word, color.get<std::string>());
    return;
  }
  if (!color.is_array()) return;
  switch (color.size()) {
    case 2:
      setHexColor(word, color[0].get<std::string>());
      // The opacity goes to the whole word object here, while the form with four numbers puts it
      // in the fill colour.
      word.alpha = color[1].get<double>();
      break;
    case 3:
      setTextColor(word, channel(color[0]), channel(color[1]), channel(color[2]));
      break;
    case 4:
      setTextColor(word, channel(color[0]), channel(color[1]), channel(color[2]));
      word.fill.a = color[3].get<double>();
      break;
    default:
      break;  // the display layer's default text colour
  }
}

// Opaque white unless the colour is given in a form shadowColor accepts.
struct ShadowColor {
  int r = 255, g = 255, b = 255;
  double a = 1;
};

ShadowColor shadowColor(const nlohmann::json& color) {
  auto fromHex = [](const nlohmann::json& hex) {
    const engine::Color c = parseHexColor(hex.get<std::string>());
    // Adding 0.5 rounds to the nearest channel value; a plain cast could turn 56.9999 into 56
    // instead of 57.
    return ShadowColor{static_cast<int>(c.r * 255 + 0.5), static_cast<int>(c.g * 255 + 0.5),
                       static_cast<int>(c.b * 255 + 0.5), 1};
  };
  if (color.is_string()) return fromHex(color);
  ShadowColor result;
  if (!color.is_array()) return result;
  if (color.size() == 2) {
    result = fromHex(color[0]);
    result.a = color[1].get<double>();
  } else if (color.size() == 3 || color.size() == 4) {
    result = {channel(color[0]), channel(color[1]), channel(color[2]), 1};
    if (color.size() == 4) result.a = color[3].get<double>();
  }
  return result;
}

// Puts the replacement shadow in the [r, g, b, alpha] form, so that shadowColor can read either
// source.
nlohmann::json replaceShadowJson(const std::array<double, 4>& rgba) {
  return nlohmann::json::array({rgba[0], rgba[1], rgba[2], rgba[3]});
}

// Room kept free beside the picture for rows that start above top. With top at 50 and rows 20
// apart, those at 0, 20 and 40 are narrowed and the one at 60 gets the full width. Once cleared,
// the sides stay 0.
struct Insets {
  double left = 0, right = 0, top = 0;
  void clearSidesIfBelow(double y) {
    if (y >= top) left = right = 0;
  }
};

// Without a picture, or with another position, all insets are 0 and nothing is inserted into the
// group.
Insets placeWrapObject(engine::Group& group, const TextBreakerParams& params) {
  Insets insets;
  engine::DisplayObject* wrap = params.wrapObject.get();
  if (!wrap) return insets;
  const bool left = params.wrapPosition == "top-left";
  const bool right = params.wrapPosition == "top-right";
  if (!left && !right) return insets;
  group.insert(params.wrapObject);
  wrap->anchorX = left ? 0 : 1;
  wrap->anchorY = 0;
  wrap->x = left ? 0 : params.width;
  wrap->y = 0;
  // The scale counts: a width of 100 at xScale 0.5 with padding 10 reserves 60.
  const double side = wrap->width() * wrap->xScale + params.wrapPaddingX;
  (left ? insets.left : insets.right) = side;
  insets.top = wrap->height() * wrap->yScale + params.wrapPaddingY;
  return insets;
}

// Takes its coordinates from the word, so the word must have its place already. Alpha 0 keeps the
// line hidden until someone raises it.
void addUnderline(engine::Group& group, Word& word) {
  const double y = word.y + word.height() - kUnderlineRise;
  word.underline = engine::newLine(&group, word.x, y, word.x + word.width() - kUnderlineShort, y);
  word.underline->strokeWidth = 1;
  word.underline->strokeColor = kUnderlineColor;
  word.underline->alpha = 0;
}

// The underline is an object of its own in the group, so it has to be shifted along with the word.
void shiftWord(Word& word, double shift) {
  move(word, word.x + shift, word.y);
  if (word.underline) word.underline->x += shift;
}

// A row is a run of neighbouring words with equal inity. Comparing doubles exactly works because
// the words of a row copy the same y.
void alignRows(const std::vector<std::shared_ptr<Word>>& words, const TextBreakerParams& params,
               double rememberedRight, double topInset) {
  const bool centre = params.align == "center";
  bool belowWrap = false;
  for (size_t first = 0; first < words.size();) {
    size_t end = first;
    double length = 0;
    while (end < words.size() && words[end]->inity == words[first]->inity) {
      length += words[end]->width() + params.wordspacing;
      ++end;
    }
    if (words[first]->inity >= topInset) belowWrap = true;
    const double r = belowWrap ? 0 : rememberedRight;
    // With width 300, length 180 and r 0, centring shifts the row by 60 and right alignment by
    // 120.
    const double shift =
        centre ? (params.width - length - r / 2) / 2 - r / 2 : params.width - length - r;
    for (size_t i = first; i < end; ++i) shiftWord(*words[i], shift);
    first = end;
  }
}

}  // namespace

std::vector<std::shared_ptr<Word>> textBreaker(const std::string& text, engine::Group& group,
                                               const TextBreakerParams& params,
                                               const Replacements* replacements) {
  Insets insets = placeWrapObject(group, params);
  // Kept aside because clearSidesIfBelow sets insets.right to 0 during the pass, while alignRows
  // still needs it for the rows beside the picture.
  const double rememberedRight = insets.right;
  double y = 0, x = insets.left;
  std::vector<std::shared_ptr<Word>> words;

  // The order matters: y moves first, then the insets are checked against it, and x takes the left
  // inset that results.
  auto newLine = [&] {
    y += params.lineheight;
    insets.clearSidesIfBelow(y);
    x = insets.left;
  };

  for (const std::string& token : splitText(text, " ")) {
    if (isLineBreak(token)) {
      newLine();
      continue;
    }
    const std::string* shown = &token;
    bool replaced = false;
    if (replacements) {
      // The whole token must match, punctuation included: an entry for "cat" does not replace
      // "cat,".
      if (auto it = replacements->find(token); it != replacements->end()) {
        shown = &it->second;
        replaced = true;
      }
    }
    auto word = std::make_shared<Word>(*shown, params.font, params.size);
    group.insert(word);
    applyColor(*word, params.color);
    // Laid over the ordinary colour, which remains if the replacement is a list of an unsupported
    // length.
    if (replaced && params.replacecolor) applyColor(*word, *params.replacecolor);
    word->anchorX = word->anchorY = 0;

    insets.clearSidesIfBelow(y);
    // With width 300, a right inset of 60 and x at 200, a word 50 wide would end at 250, past 240,
    // and moves down. A word wider than the row is not split.
    if (x + word->width() > params.width - insets.right) newLine();
    word->x = x;
    word->y = y;
    word->inity = y;
    x += word->width() + params.wordspacing;

    // A replacement shadow has an effect only when params.shadow is set as well.
    if (params.shadow) {
      const nlohmann::json colour = replaced && params.replaceshadow
                                        ? replaceShadowJson(*params.replaceshadow)
                                        : *params.shadow;
      const ShadowColor c = shadowColor(colour);
      addShadow(*word, params.shadowShiftX, params.shadowShiftY, params.font, c.r, c.g, c.b, c.a);
    }
    addUnderline(group, *word);
    words.push_back(std::move(word));
  }

  if (params.align != "left") alignRows(words, params, rememberedRight, insets.top);
  return words;
}

std::vector<std::string> splitText(std::string_view string,
                                   std::optional<std::string_view> separators) {
  // The separators are a set of characters: ", " splits at each comma and at each space.
  auto separates = [&](char c) {
    if (separators) return separators->find(c) != std::string_view::npos;
    // std::isspace is undefined for negative values, which a plain char above 0x7F may have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
  };
  std::vector<std::string> parts;
  std::string current;
  for (char c : string) {
    if (!separates(c)) {
      current += c;
    } else if (!current.empty()) {
      parts.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before the next part.
      current.clear();
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

int chsize(std::optional<unsigned char> byte) {
  return byte ? engine::utf8::sequenceLength(*byte) : 0;
}

// In "aéb", 4 bytes long, first 2 and count 1 give start 1 and end 3, the two bytes of "é". A
// first below 1 acts as 1, and a start past the end gives an empty string.
std::string utf8sub(std::string_view string, long first, long count) {
  auto byteAt = [&](size_t pos) -> std::optional<unsigned char> {
    if (pos >= string.size()) return std::nullopt;
    return static_cast<unsigned char>(string[pos]);
  };
  size_t start = 0;
  for (long i = 1; i < first && start < string.size(); ++i) start += chsize(byteAt(start));
  if (start >= string.size() || count <= 0) return {};
  size_t end = start;
  for (long i = 0; i < count && end < string.size(); ++i) end += chsize(byteAt(end));
  // A character cut off at the end of the string can push end past it, hence the clamp.
  return std::string(string.substr(start, std::min(end, string.size()) - start));
}

// Not engine::utf8::length: this library's count has always been the bytes
// outside 0x80-0xC1 (0xC0 and 0xC1 only ever begin an overlong form), and code
// written against the library counts on it; the two agree on well-formed text.
size_t utf8len(std::string_view string) {
  return static_cast<size_t>(std::count_if(string.begin(), string.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 || byte > 0xC1;
  }));
}

}  // namespace tinkerloom
