// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the display tree: their size as the engine's text measurer gives
// it, or, without one, an estimate from the characters and the wrap width.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.h"
#include "engine/utf8.h"

namespace engine {
namespace {

std::vector<std::string_view> splitLines(std::string_view s) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    size_t end = s.find('\n', start);
    lines.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Greedy word wrap of one paragraph at `perChar` units a character.
size_t wrappedLineCount(std::string_view paragraph, double wrapWidth, double perChar) {
  size_t lines = 1;
  double lineWidth = 0;
  size_t start = 0;
  while (start <= paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string_view::npos) end = paragraph.size();
    double word = utf8::length(paragraph.substr(start, end - start)) * perChar;
    double needed = lineWidth > 0 ? lineWidth + perChar + word : word;
    if (lineWidth > 0 && needed > wrapWidth) {
      ++lines;
      lineWidth = word;
    } else {
      lineWidth = needed;
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
  DisplayMeasures::current().setTextMeasurer(std::move(measurer));
}

TextSize estimateTextSize(const Text& text) {
  double perChar = 0.5 * text.fontSize();
  size_t lines = 0;
  double widest = 0;
  for (std::string_view line : splitLines(text.text())) {
    if (text.wrapWidth() > 0) {
      lines += wrappedLineCount(line, text.wrapWidth(), perChar);
    } else {
      ++lines;
      widest = std::max(widest, utf8::length(line) * perChar);
    }
  }
  double width = text.wrapWidth() > 0 ? text.wrapWidth() : widest;
  return {width, static_cast<double>(lines) * 1.2 * text.fontSize()};
}

Text::Text(std::string text, std::string font, double fontSize, double wrapWidth, TextAlign align)
    : DisplayObject(Kind::Text),
      text_(std::move(text)),
      font_(std::move(font)),
      fontSize_(fontSize),
      wrapWidth_(wrapWidth),
      align_(align) {}

void Text::setText(std::string text) {
  text_ = std::move(text);
  measured_ = false;
}

void Text::setFont(std::string font) {
  font_ = std::move(font);
  measured_ = false;
}

void Text::setFontSize(double size) {
  fontSize_ = size;
  measured_ = false;
}

void Text::measure() const {
  const DisplayMeasures& measures = DisplayMeasures::current();
  if (measured_ && measuredWith_ == measures.generation()) return;
  const TextMeasurer& measurer = measures.textMeasurer();
  TextSize size = measurer ? measurer(*this) : estimateTextSize(*this);
  measuredWidth_ = size.width;
  measuredHeight_ = size.height;
  measured_ = true;
  measuredWith_ = measures.generation();
}

double Text::width() const {
  measure();
  return measuredWidth_;
}

double Text::height() const {
  measure();
  return measuredHeight_;
}

double* Text::numericProperty(std::string_view n) {
  if (n == "size" || n == "fontSize") return &fontSize_;
  if (n == "width" || n == "height") return nullptr;  // measured, not set
  return DisplayObject::numericProperty(n);
}

void Text::propertyChanged(std::string_view n) {
  if (n == "size" || n == "fontSize") measured_ = false;
}

}  // namespace engine
