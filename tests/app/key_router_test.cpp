// SPDX-License-Identifier: GPL-3.0-or-later
// Keys from the engine to the game: the binding table, the topmost screen or
// window that gets each action, the keys that work everywhere, and the focus
// ring's moves.
#include "app/key_router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/key_bindings.h"

namespace {

using app::Action;

// The remaining fields keep the defaults of KeyEvent, which the tests below take to mean a pressed
// key without Alt.
engine::KeyEvent keyNamed(const std::string& name, bool ctrl = false, bool shift = false) {
  engine::KeyEvent key;
  key.name = name;
  key.ctrl = ctrl;
  key.shift = shift;
  return key;
}

TEST(KeyBindings, KeysGiveTheirActionsAndEverythingElseIsLeftAlone) {
  // Modifiers are part of the binding: tab alone gives Next but with shift Previous, and q means
  // Quit only with ctrl.
  const struct {
    engine::KeyEvent key;
    std::optional<Action> action;
  } cases[] = {
      {keyNamed("escape"), Action::Back},
      {keyNamed("back"), Action::Back},
      {keyNamed("q", true), Action::Quit},
      {keyNamed("q"), std::nullopt},  // a plain q is typed, not quit
      {keyNamed("f1"), Action::Help},
      {keyNamed("p"), Action::Pause},
      {keyNamed("pause"), Action::Pause},
      {keyNamed("enter"), Action::Press},
      {keyNamed("space"), Action::Press},
      {keyNamed("tab"), Action::Next},
      {keyNamed("tab", false, true), Action::Previous},
      {keyNamed("h"), Action::Hint},
      {keyNamed("r"), Action::Restart},
      {keyNamed("pageup"), Action::PageBack},
      {keyNamed("wheelup"), Action::PageBack},
      {keyNamed("pagedown"), Action::PageForward},
      {keyNamed("wheeldown"), Action::PageForward},
      {keyNamed("left"), Action::Left},
      {keyNamed("a"), std::nullopt},
      {keyNamed("backspace"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::actionFor(c.key), c.action) << c.key.name << (c.key.ctrl ? " with ctrl" : "");
  }
  // Built apart from the table because keyNamed has no parameter for Alt. The same key without Alt
  // gives Press.
  engine::KeyEvent altEnter = keyNamed("enter");
  altEnter.alt = true;
  EXPECT_EQ(app::actionFor(altEnter), std::nullopt) << "Alt+Enter belongs to the window";
}

TEST(KeyBindings, EveryActionIsListedOnceWithItsTextsInBothLanguages) {
  std::vector<Action> seen;
  for (const auto& binding : app::keyBindings()) {
    // Checked before the action is added, so a second binding for the same action is found.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), binding.action), 0);
    seen.push_back(binding.action);
    EXPECT_FALSE(binding.keys.empty());
    EXPECT_FALSE(binding.shownEn.empty() || binding.shownRu.empty());
    EXPECT_FALSE(binding.en.empty() || binding.ru.empty());
  }
  // With the check for repeats above, this means fifteen different actions; a binding for a new
  // action has to raise the number.
  EXPECT_EQ(seen.size(), 15u);
}

class RouterTest : public ::testing::Test {
 protected:
  static app::AppContext contextOn(engine::Engine& engine) {
    app::AppContext ctx;
    ctx.services.engine = &engine;
    ctx.layout.width = engine.content().width;
    ctx.layout.height = engine.content().height;
    ctx.layout.center_x = ctx.layout.width / 2;
    ctx.layout.center_y = ctx.layout.height / 2;
    return ctx;
  }
  // A handler that records what it was given and takes it when `takes`.
  void listen(const engine::DisplayObject& owner, const std::string& who, bool takes = true) {
    router.add(owner, [this, who, takes](Action action) {
      log.push_back(who + ":" + std::to_string(static_cast<int>(action)));
      return takes;
    });
  }
  void press(const std::string& name, bool ctrl = false) {
    engine.injectKey(keyNamed(name, ctrl));
    engine.runFrame();
  }

  // The order of these members matters: ctx is filled from the engine and the router is built on
  // ctx.
  engine::Engine engine;
  app::AppContext ctx = contextOn(engine);
  app::KeyRouter router{ctx};
  std::vector<std::string> log;
  const std::string back = std::to_string(static_cast<int>(Action::Back));
};

TEST_F(RouterTest, OnlyTheTopmostOwnerOnTheStageIsAskedWhateverTheOrderOfJoining) {
  // The popup joins first but is the last child of the stage, so it lies above the scene and the
  // window inside it. It gets the first two presses, and removing the window in between changes
  // nothing. Once the popup has gone, the scene is asked.
  auto scene = engine::newGroup(&engine.stage());
  auto windowLayer = engine::newGroup(scene.get());
  auto popup = engine::newGroup(&engine.stage());
  listen(*popup, "popup");
  listen(*scene, "scene");
  auto window = engine::newGroup(windowLayer.get());
  listen(*window, "window");

  press("escape");
  window->removeSelf();
  press("escape");
  popup->removeSelf();
  press("escape");
  // Has no parent, so it is not on the stage. Although it joined last, the fourth press still goes
  // to the scene.
  auto offStage = engine::newGroup();
  listen(*offStage, "nowhere");
  press("escape");
  EXPECT_EQ(log, (std::vector<std::string>{"popup:" + back, "popup:" + back, "scene:" + back,
                                           "scene:" + back}));
}

TEST_F(RouterTest, AScreenThatHasGoneIsLetGoWhenTheNextJoinsWithoutAKeyPressed) {
  // A long run plays thousands of boards without a key; each board screen
  // joins, and the ones gone must not pile up with what their handlers hold.
  auto held = std::make_shared<int>(0);
  // A weak pointer, so that the test can watch the screen without keeping it alive.
  std::weak_ptr<engine::Group> firstScreen;
  {
    auto screen = engine::newGroup(&engine.stage());
    firstScreen = screen;
    router.add(*screen, [held](Action) { return false; });
    // Takes away the stage's hold on the screen; the end of the block drops the local one. What
    // could still keep the handler and its copy of held is the router.
    screen->removeSelf();
  }
  auto next = engine::newGroup(&engine.stage());
  // Joining is what clears out the gone screen. No key is pressed and no frame is run in this
  // test.
  listen(*next, "next");
  EXPECT_TRUE(firstScreen.expired());
  EXPECT_EQ(held.use_count(), 1) << "the gone screen's handler is still kept";
}

TEST_F(RouterTest, AnActionNobodyTakesGoesOnToTheEnginesOtherListeners) {
  auto window = engine::newGroup(&engine.stage());
  // The handler is asked but returns false, so the key goes on to the listener added below.
  listen(*window, "window", false);
  std::vector<std::string> later;
  engine.addKeyListener([&](const engine::KeyEvent& key) {
    // Releases are left out, so each key is noted once.
    if (key.down) later.push_back(key.name);
    return true;
  });
  press("enter");  // an action the window does not take
  press("x");      // no action at all
  EXPECT_EQ(later, (std::vector<std::string>{"enter", "x"}));
  // Only enter reached the window: x has no action, so there was nothing to ask it about.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(RouterTest, CtrlQQuitsAndF1TogglesTheHelpOverEverything) {
  auto window = engine::newGroup(&engine.stage());
  listen(*window, "window");
  press("f1");
  ASSERT_TRUE(router.helpShown());
  // The last child of the stage is drawn in front, so the help covers whatever was there before.
  EXPECT_EQ(engine.stage().children().back()->name, "help-overlay");
  // The screen below is told the help opens (a timed board pauses for it)...
  const std::vector<std::string> told = {"window:" +
                                         std::to_string(static_cast<int>(Action::Help))};
  EXPECT_EQ(log, told);
  // Neither key may reach the window: the log still holds just the Help entry afterwards.
  press("enter");
  press("escape");  // closes the help, not the window below
  EXPECT_FALSE(router.helpShown());
  EXPECT_EQ(log, told) << "...and takes no key while it is shown";
  press("f1");
  press("f1");
  EXPECT_FALSE(router.helpShown());
  press("f1");
  engine.tapNow(5, 5, 0);  // a tap anywhere closes it too
  EXPECT_FALSE(router.helpShown());

  // The window's handler takes every action it is given, yet the quit goes through, so it does not
  // depend on the topmost screen.
  press("q", true);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 0);
}

TEST_F(RouterTest, EscapePressesTheCloseButtonOfAWindowThatJoinedWithOneLine) {
  auto window = engine::newGroup(&engine.stage());
  auto close = engine::newRect(window.get(), 100, 100, 40, 40);
  int presses = 0;
  close->addTouchListener([&](engine::TouchEvent& e) {
    // The listener is called for other phases of a touch as well; counting only the end makes one
    // press count once.
    if (e.phase == engine::TouchEvent::Phase::Ended) ++presses;
    return true;
  });
  router.closeOnEscape(*close);
  press("escape");
  // Enter must not press the button, so the count stays at 1 after both keys.
  press("enter");
  EXPECT_EQ(presses, 1);
}

TEST_F(RouterTest, TheHelpListsEveryKeyTheGameAnswersToOnOnePanelInBothLanguages) {
  for (const std::string lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    ctx.services.lang = lang;
    press("f1");
    ASSERT_TRUE(router.helpShown());
    const auto& help = static_cast<const engine::Group&>(*engine.stage().children().back());
    std::vector<std::string> shown;
    const engine::DisplayObject* panel = nullptr;
    for (const auto& child : help.children()) {
      if (child->name == "help-keys") shown.push_back(static_cast<engine::Text&>(*child).text());
      if (child->name == "help-panel") panel = child.get();
    }
    std::vector<std::string> wanted;
    for (const auto& binding : app::keyBindings())
      wanted.emplace_back(lang == "ru" ? binding.shownRu : binding.shownEn);
    for (const auto& note : app::otherKeys())
      wanted.emplace_back(lang == "ru" ? note.shownRu : note.shownEn);
    EXPECT_EQ(shown, wanted);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "F11, Alt+Enter"), shown.end())
        << "the window's full-screen keys are the game's keys too";
    ASSERT_NE(panel, nullptr);
    const auto box = panel->contentBounds();
    EXPECT_GE(box.yMin, 0);
    EXPECT_LE(box.yMax, engine.content().height);
    press("f1");
  }
}

// Enter on a window: before the arrows chose a button it presses the
// window's default one (the one it names, or its only button); with several
// and none named it only shows the ring, and once the ring is shown it
// presses what the ring surrounds.
TEST_F(RouterTest, EnterPressesAWindowsDefaultButtonOrWhatTheRingSurrounds) {
  const struct {
    const char* what;
    int buttons;
    int preferred;  // -1: none named
    std::vector<std::string> keys;
    std::vector<int> pressed;
  } cases[] = {
      {"a lone button", 1, -1, {"enter"}, {0}},
      {"the named default of two", 2, 1, {"enter"}, {1}},
      {"two, none named: the first Enter shows the ring", 2, -1, {"enter"}, {}},
      {"two, none named, then Enter again", 2, -1, {"enter", "enter"}, {0}},
      {"the ring chose another than the default", 2, 1, {"tab", "enter"}, {0}},
      {"space counts as Enter", 1, -1, {"space"}, {0}},
  };
  ctx.services.keys = &router;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = engine::newGroup(&engine.stage());
    std::vector<int> pressed;
    std::vector<std::weak_ptr<engine::DisplayObject>> buttons;
    for (int i = 0; i < c.buttons; ++i) {
      auto button = engine::newRect(window.get(), 300 + 200 * i, 300, 120, 60);
      button->addTouchListener([&pressed, i](engine::TouchEvent& e) {
        if (e.phase == engine::TouchEvent::Phase::Ended) pressed.push_back(i);
        return true;
      });
      buttons.push_back(button);
    }
    app::joinWindowKeys(
        ctx, *window, *window,
        [buttons] {
          std::vector<engine::ObjectPtr> targets;
          for (const auto& weak : buttons) targets.push_back(weak.lock());
          return targets;
        },
        {}, {Action::Back},
        c.preferred >= 0 ? buttons[static_cast<size_t>(c.preferred)]
                         : std::weak_ptr<engine::DisplayObject>());
    for (const auto& key : c.keys) press(key);
    EXPECT_EQ(pressed, c.pressed);
    window->removeSelf();
  }
}

// The ring goes with its target: it fades as the target fades, leaves when
// it is gone, and the next arrow brings it back on the nearest one ahead.
TEST_F(RouterTest, TheRingGoesWithItsTargetAndComesBackOnTheNearestOne) {
  auto layer = engine::newGroup(&engine.stage());
  std::vector<engine::ObjectPtr> stones;
  for (int i = 0; i < 3; ++i) {
    auto stone = engine::newRect(layer.get(), 200 + 200 * i, 300, 100, 60);
    stone->addTouchListener([](engine::TouchEvent&) { return true; });
    stones.push_back(stone);
  }
  auto ring = app::FocusRing::create(ctx, *layer, [&stones] {
    std::vector<engine::ObjectPtr> drawn;
    for (const auto& stone : stones) {
      if (stone->alpha > 0) drawn.push_back(stone);
    }
    return drawn;
  });
  router.add(*layer, [ring](Action action) { return ring->handle(action); });
  press("right");
  press("right");
  ASSERT_EQ(ring->focused(), stones[1].get());
  stones[1]->alpha = 0.5;
  engine.runFrame();
  EXPECT_TRUE(ring->ring().isVisible);
  EXPECT_DOUBLE_EQ(ring->ring().alpha, 0.5) << "the ring fades with its stone";
  stones[1]->alpha = 0;
  engine.runFrame();
  EXPECT_FALSE(ring->ring().isVisible) << "no ring around an empty place";
  EXPECT_FALSE(ring->isShown());
  press("left");
  EXPECT_EQ(ring->focused(), stones[0].get()) << "the arrow goes on from the empty place";
  EXPECT_TRUE(ring->ring().isVisible);
}

TEST(FocusRingMoves, TheNearestTargetAheadWinsAndSidewaysCountsThreefold) {
  // A target of 20 × 20 around the given centre, with y growing downwards.
  auto box = [](double x, double y) { return engine::Bounds{x - 10, y - 10, x + 10, y + 10}; };
  // A 3 × 2 grid 100 apart, with one more target far down and slightly right.
  const std::vector<engine::Bounds> targets = {
      box(0, 0), box(100, 0), box(200, 0), box(0, 100), box(100, 100), box(200, 100), box(30, 400)};
  const struct {
    int from;
    Action direction;
    // The index of the target to move to, or -1 when nothing lies ahead or the action is no
    // direction, as with Press. The starting target is in the list too and must not be chosen.
    int to;
  } cases[] = {
      {0, Action::Right, 1}, {1, Action::Right, 2},  {2, Action::Right, -1}, {0, Action::Down, 3},
      {4, Action::Up, 1},    {5, Action::Left, 4},   {3, Action::Down, 6},   {6, Action::Up, 3},
      {0, Action::Left, -1}, {0, Action::Press, -1},
  };
  // From 3, at (0, 100), only target 6 at (30, 400) lies further down. Going up from 6, targets 3
  // and 4 are both 300 ahead, but 3 is 30 aside and 4 is 70, so 3 wins.
  for (const auto& c : cases) {
    EXPECT_EQ(app::nearestInDirection(targets[static_cast<size_t>(c.from)], c.direction, targets),
              c.to)
        << "from " << c.from << " going " << static_cast<int>(c.direction);
  }
}

}  // namespace
