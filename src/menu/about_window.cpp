// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/about_window.h"

#include <string>

#include "menu/menu_scene.h"
#include "menu/settings_window.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/title_shadows.h"

namespace menu {

namespace {

constexpr const char* kInk = "5a3a1e";  // dark ink on the pale window
// Distances named Above are positive and negated where they are used; those named Below are added
// as they stand.
constexpr double kTitleSize = 46, kTitleAbove = 290;
constexpr double kHeadingSize = 34, kNameSize = 24;
constexpr double kLogoWidth = 296.75, kLogoHeight = 142.5, kLogoBelow = 190;
constexpr double kWebSize = 24, kWebBelow = 250;
constexpr double kCopyrightSize = 20, kCopyrightBelow = 290;

struct CreditLine {
  const char* key;   // a heading, in the player's language
  const char* name;  // or a name, written the same in both
  double size;
  double dy;  // from the screen's centre, negative above it
};

// Headings and under each the people credited for it, one per line.
constexpr CreditLine kCredits[] = {
    {"credits_design", nullptr, kHeadingSize, -220},
    {nullptr, "Alisa Vereskova", kNameSize, -180},
    {"credits_programming", nullptr, kHeadingSize, -140},
    {nullptr, "Timofey Lastochkin", kNameSize, -100},
    {nullptr, "Nora Elling", kNameSize, -60},
    {"credits_sound", nullptr, kHeadingSize, -20},
    {nullptr, "Yan Korobeinik, yansound.invalid", kNameSize, 20},
};

constexpr const char* kMaker = "© Korvanti. ";

std::shared_ptr<tinkerloom::Text> inkLine(MenuScene& scene, const std::string& text, double size,
                                          double dy, const std::string& name) {
  const auto& ctx = scene.context();
  auto line = tinkerloom::newText(&scene.guiLayer(), text, ctx.layout.center_x,
                                  ctx.layout.center_y + dy, ctx.layout.fonts.neucha, size);
  line->name = name;
  tinkerloom::setHexColor(*line, kInk);
  return line;
}

}  // namespace

void showAbout(MenuScene& scene) {
  const auto& ctx = scene.context();
  drawWindowFrame(scene, {"big-window", 928, 715, 407, 305});
  widgets::shadowWindowTitle(
      *inkLine(scene, ctx.services.text("creators"), kTitleSize, -kTitleAbove, "creators"));
  for (const auto& credit : kCredits) {
    inkLine(scene, credit.key ? ctx.services.text(credit.key) : credit.name, credit.size, credit.dy,
            "credit");
  }

  auto logo = tinkerloom::newImageRect(&scene.guiLayer(), "images/korvanti-tr.png", kLogoWidth,
                                       kLogoHeight);
  logo->x = ctx.layout.center_x;
  logo->y = ctx.layout.center_y + kLogoBelow;
  logo->blendMode = engine::BlendMode::Multiply;
  logo->name = "maker-logo";
  inkLine(scene, kMakerWebAddress, kWebSize, kWebBelow, "web-address");
  inkLine(scene, kMaker + ctx.services.text("credits_rights"), kCopyrightSize, kCopyrightBelow,
          "copyright");
}

}  // namespace menu
