// SPDX-License-Identifier: GPL-3.0-or-later
// Word-by-word layout of arbitrary UTF-8 (valid or not) measured with the
// game's own fonts, and the UTF-8 helpers beside it. The first byte picks the
// block width and alignment; the rest is the text.
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/display.h"
#include "engine/sdl/font_faces.h"
#include "engine/sdl/text_renderer.h"
#include "tinkerloom/text_layout.h"

namespace {

engine::TextRenderer* renderer = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (TTF_Init() != 0) return 0;
  renderer = new engine::TextRenderer(engine::FontFaces::load(BRIND_SOURCE_DIR "/assets/fonts"));
  engine::setTextMeasurer([](const engine::Text& t) {
    return renderer->measure(t.text(), t.font(), t.fontSize(), t.wrapWidth());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* alignments[] = {"left", "center", "right"};

  tinkerloom::TextBreakerParams params;
  params.size = 20 + data[0] % 16;
  params.font = data[0] & 0x80 ? "PTSansCaptionBold" : "Neucha";
  params.color = "FFFFFF";
  params.width = 40 + 4 * (data[0] % 64);
  params.wordspacing = 4;
  params.lineheight = 30;
  params.align = alignments[data[0] % 3];
  const tinkerloom::Replacements replacements{{"{name}", "Игрок"}};
  auto group = engine::newGroup();
  const auto words = tinkerloom::textBreaker(text, *group, params, &replacements);
  for (const auto& word : words) {
    if (!word || word->parent() != group.get()) __builtin_trap();
  }

  tinkerloom::splitText(text);
  tinkerloom::splitText(text, "|");
  const size_t length = tinkerloom::utf8len(text);
  if (tinkerloom::utf8sub(text, 1, static_cast<long>(length) + 1).size() > text.size())
    __builtin_trap();
  tinkerloom::utf8sub(text, -3, 5);
  tinkerloom::chsize(data[0]);
  return 0;
}
