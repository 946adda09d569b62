// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/about_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/l10n.h"
#include "app/scene_manager.h"
#include "menu/scene_registration.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

using Phase = engine::TouchEvent::Phase;
constexpr const char* kClick = "sounds/click.mp3";

class AboutWindowTest : public ::testing::Test, public MenuFixture {
 protected:
  AboutWindowTest() { hooks.showAbout = menu::showAbout; }
  int clicks() const { return audio.timesPlayed(kClick); }
  // Runs one frame after each phase, so a test can look at the scene while the finger is still
  // down, which a complete tap would not allow.
  void touch(Phase phase, double x, double y) {
    engine.injectTouch(phase, x, y);
    engine.runFrame();
  }
  // Looks at direct children of the GUI layer only and keeps their order, which the credits test
  // relies on to match rows by index. The cast gives null for a child that is not a Text, so use
  // this only for names that belong to texts.
  std::vector<const engine::Text*> textsNamed(const std::string& name) const {
    std::vector<const engine::Text*> out;
    for (const auto& child : scene().guiLayer().children()) {
      if (child->name == name) out.push_back(dynamic_cast<const engine::Text*>(child.get()));
    }
    return out;
  }
};

TEST_F(AboutWindowTest, OpensWhenTheFingerGoesDownAndTheRestOfThatTouchDoesNothingMore) {
  auto& scene = open();
  const auto [x, y] = centreOf("info");
  touch(Phase::Began, x, y);
  EXPECT_GT(scene.guiLayer().numChildren(), 0u) << "open before the finger is lifted";
  EXPECT_EQ(clicks(), 1);
  // Counted while the finger is still down, so a second window opened by the rest of the touch
  // would show as a larger count.
  const size_t drawn = scene.guiLayer().numChildren();
  touch(Phase::Moved, x + 3, y);
  touch(Phase::Ended, x + 3, y);
  EXPECT_EQ(scene.guiLayer().numChildren(), drawn) << "one touch opens one window";
  EXPECT_EQ(clicks(), 1);
}

TEST_F(AboutWindowTest, ShowsTheTitleCreditsLogoAndAddressInTheirPlaces) {
  open();
  tap("info");
  const double cx = ctx.layout.center_x, cy = ctx.layout.center_y;
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("window-picture")).file(),
            ctx.layout.image("big-window"));
  EXPECT_DOUBLE_EQ(get("window-picture").width(), 928);
  EXPECT_DOUBLE_EQ(get("window-picture").height(), 715);
  EXPECT_DOUBLE_EQ(get("close-area").x, cx + 407);
  EXPECT_DOUBLE_EQ(get("close-area").y, cy - 305);

  auto& title = dynamic_cast<engine::Text&>(get("creators"));
  EXPECT_EQ(title.text(), "Development team");
  EXPECT_DOUBLE_EQ(title.fontSize(), 46);
  EXPECT_DOUBLE_EQ(title.y, cy - 290);

  struct Line {
    std::string text;  // empty: a credited name, whatever it is
    double size, dy;
  };
  const std::vector<Line> expected = {
      {"Design & Artwork", 34, -220},
      {"", 24, -180},
      {"Programming", 34, -140},
      {"", 24, -100},
      {"", 24, -60},
      {"Sound", 34, -20},
      {"", 24, 20},
  };
  const auto credits = textsNamed("credit");
  ASSERT_EQ(credits.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(credits[i]->text().empty());
    if (!expected[i].text.empty()) {
      EXPECT_EQ(credits[i]->text(), expected[i].text);
    }
    EXPECT_DOUBLE_EQ(credits[i]->fontSize(), expected[i].size);
    EXPECT_DOUBLE_EQ(credits[i]->x, cx) << "centred";
    EXPECT_DOUBLE_EQ(credits[i]->y, cy + expected[i].dy);
  }
  EXPECT_NE(credits.back()->text().find(", "), std::string::npos)
      << "the sound credit ends with a comma and a web domain";

  auto& logo = dynamic_cast<engine::Image&>(get("maker-logo"));
  EXPECT_EQ(logo.file(), "images/korvanti-tr.png") << "no resolution suffix";
  EXPECT_EQ(logo.blendMode, engine::BlendMode::Multiply);
  EXPECT_DOUBLE_EQ(logo.width(), 296.75);
  EXPECT_DOUBLE_EQ(logo.height(), 142.5);
  EXPECT_DOUBLE_EQ(logo.y, cy + 190);
  auto& address = dynamic_cast<engine::Text&>(get("web-address"));
  EXPECT_EQ(address.text(), menu::kMakerWebAddress);
  EXPECT_DOUBLE_EQ(address.fontSize(), 24);
  EXPECT_DOUBLE_EQ(address.y, cy + 250);
}

// The headings and the rights line are the player's language; the names
// and the maker's name read the same in both.
TEST_F(AboutWindowTest, HeadingsAndTheRightsLineAreInThePlayersLanguage) {
  const struct {
    const char* lang;
    std::vector<std::string> headings;
    std::string copyright;
  } cases[] = {
      {"en", {"Design & Artwork", "Programming", "Sound"}, "© Korvanti. All rights reserved."},
      {"ru", {"Дизайн и графика", "Программирование", "Звук"}, "© Korvanti. Все права защищены."},
  };
  const auto services = ctx.services;  // the fixture's own language comes back after
  std::vector<std::unique_ptr<app::l10n::Localization>> languages;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    auto& localization = *languages.emplace_back(std::make_unique<app::l10n::Localization>());
    localization.configure(c.lang, "US");
    ctx.services.localization = &localization;
    ctx.services.translation = &localization.init();
    ctx.services.lang = localization.lang();
    open();
    tap("info");
    std::vector<std::string> headings;
    for (const auto* credit : textsNamed("credit")) {
      if (credit->fontSize() == 34) headings.push_back(credit->text());
    }
    EXPECT_EQ(headings, c.headings);
    EXPECT_EQ(dynamic_cast<engine::Text&>(get("copyright")).text(), c.copyright);
    tap("close-area");
  }
  ctx.services = services;
  open();
}

TEST_F(AboutWindowTest, ClosingClicksAndLeavesTheMainViewAsItWas) {
  auto& scene = open();
  tap("info");
  const size_t viewChildren = scene.viewLayer().numChildren();
  tap("close-area");
  EXPECT_EQ(clicks(), 2) << "one on opening, one on closing";
  EXPECT_EQ(scene.guiLayer().numChildren(), 0u);
  EXPECT_EQ(scene.viewLayer().numChildren(), viewChildren);
}

TEST_F(AboutWindowTest, TheRegisteredMenuOpensBothWindowsOfItsOwn) {
  struct Case {
    const char* button;
    const char* picture;
  };
  for (const Case c : {Case{"settings", "settings-window"}, Case{"info", "big-window"}}) {
    SCOPED_TRACE(c.button);
    app::SceneRegistry registry;
    menu::MenuHooks others;
    others.allowNotifications = [](menu::MenuScene&) {};
    menu::registerScenes(registry, others);
    auto module = (*registry.find("menu"))(ctx);
    auto root = module->newScene(nullptr);
    engine.stage().insert(root);
    auto& menuModule = dynamic_cast<menu::MenuSceneModule&>(*module);
    auto& gui = menuModule.current()->guiLayer();

    const auto bounds = [&] {
      for (const auto& child : menuModule.current()->viewLayer().children()) {
        if (child->name == c.button) return child->contentBounds();
      }
      throw std::logic_error("no button");
    }();
    press((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2, 0, 0, 0);
    bool shown = false;
    for (const auto& child : gui.children()) {
      if (auto* image = dynamic_cast<engine::Image*>(child.get())) {
        shown = shown || image->file() == ctx.layout.image(c.picture);
      }
    }
    EXPECT_TRUE(shown);
    root->removeSelf();
  }
}

}  // namespace
}  // namespace menu_test
