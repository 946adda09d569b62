// SPDX-License-Identifier: GPL-3.0-or-later
// Headings on the sky and window titles carry shadows beneath them, so that
// they read on a cloud or a stained parchment.
#include <gtest/gtest.h>

#include <string>

#include "menu/about_window.h"
#include "menu/menu_scene.h"
#include "menu/records_window.h"
#include "menu/settings_window.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

// The objects drawn right below `name` in its own group, nearest first.
std::vector<const engine::DisplayObject*> below(const MenuFixture& f, const std::string& name,
                                                size_t count) {
  const auto& object = f.get(name);
  const auto& siblings = object.parent()->children();
  std::vector<const engine::DisplayObject*> out;
  // Finds the object by address, then walks back towards the first sibling. The k <= i bound stops
  // at index 0, so the result can be shorter than count: an object at index 1 with count 2 gives
  // one entry. Callers therefore check the size before indexing. The pointers are borrowed from
  // the scene and last no longer than its objects.
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() != &object) continue;
    for (size_t k = 1; k <= count && k <= i; ++k) out.push_back(siblings[i - k].get());
  }
  return out;
}

TEST(Headings, TheChoicesTitlesHaveADarkHaloAndDropShadowUnderTheirWhiteText) {
  for (const char* view : {"choose_game_type", "choose_level"}) {
    MenuFixture f;
    auto& menu = f.open();
    if (std::string(view) == "choose_level") {
      menu.showLevelChoice();
    } else {
      menu.showNewGame();
    }
    const auto& title = dynamic_cast<const engine::Text&>(f.get(view));
    EXPECT_EQ(title.fill, (engine::Color{1, 1, 1, 1})) << view;
    const auto shadows = below(f, view, 2);
    ASSERT_EQ(shadows.size(), 2u) << view;
    EXPECT_EQ(shadows[0]->name, std::string(view) + "-shadow");
    EXPECT_EQ(shadows[1]->name, std::string(view) + "-halo");
    EXPECT_EQ(shadows[1]->fillEffect.type, engine::FillEffect::Type::Blur);
    for (const auto* shadow : shadows) {
      const auto& text = dynamic_cast<const engine::Text&>(*shadow);
      EXPECT_EQ(text.text(), title.text());
      EXPECT_LT(text.fill.r + text.fill.g + text.fill.b, 0.5) << "dark under white";
    }
  }
}

TEST(Headings, WindowTitlesHaveALightShadow) {
  const struct {
    const char* button;
    const char* title;
  } windows[] = {{"settings", "game_pref"}, {"info", "creators"}, {"leaderboard", "records-title"}};
  for (const auto& w : windows) {
    MenuFixture f;
    // The hooks are set before open() and the tap, and each case uses just the one behind its own
    // button.
    f.hooks.showSettings = menu::showSettings;
    f.hooks.showAbout = menu::showAbout;
    f.hooks.showRecords = menu::showRecords;
    f.open();
    f.tap(w.button);
    const auto shadows = below(f, w.title, 1);
    ASSERT_EQ(shadows.size(), 1u) << w.title;
    EXPECT_EQ(shadows[0]->name, std::string(w.title) + "-shadow");
    EXPECT_GT(shadows[0]->fill.r, 0.9) << "light under dark ink";
  }
}

}  // namespace
}  // namespace menu_test
