// Keys from the engine to the game: the binding table, the topmost screen or
// window that gets each action, the keys that work everywhere, and the focus
// ring's moves.
#include "app/key_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/key_bindings.h"

namespace {

using app::Action;

engine::KeyEvent keyNamed(const std::string& name, bool ctrl = false, bool shift = false) {
  engine::KeyEvent key;
  key.name = name;
  key.ctrl = ctrl;
  key.shift = shift;
  return key;
}

TEST(KeyBindings, KeysGiveTheirActionsAndEverythingElseIsLeftAlone) {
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
  engine::KeyEvent altEnter = keyNamed("enter");
  altEnter.alt = true;
  EXPECT_EQ(app::actionFor(altEnter), std::nullopt) << "Alt+Enter belongs to the window";
}

TEST(KeyBindings, EveryActionIsListedOnceWithItsTextsInBothLanguages) {
  std::vector<Action> seen;
  for (const auto& binding : app::keyBindings()) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), binding.action), 0);
    seen.push_back(binding.action);
    EXPECT_FALSE(binding.keys.empty());
    EXPECT_FALSE(binding.shownEn.empty() || binding.shownRu.empty());
    EXPECT_FALSE(binding.en.empty() || binding.ru.empty());
  }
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

  engine::Engine engine;
  app::AppContext ctx = contextOn(engine);
  app::KeyRouter router{ctx};
  std::vector<std::string> log;
  const std::string back = std::to_string(static_cast<int>(Action::Back));
};

TEST_F(RouterTest, OnlyTheTopmostOwnerOnTheStageIsAskedWhateverTheOrderOfJoining) {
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
  std::weak_ptr<engine::Group> firstScreen;
  {
    auto screen = engine::newGroup(&engine.stage());
    firstScreen = screen;
    router.add(*screen, [held](Action) { return false; });
    screen->removeSelf();
  }
  auto next = engine::newGroup(&engine.stage());
  listen(*next, "next");
  EXPECT_TRUE(firstScreen.expired());
  EXPECT_EQ(held.use_count(), 1) << "the gone screen's handler is still kept";
}

TEST_F(RouterTest, AnActionNobodyTakesGoesOnToTheEnginesOtherListeners) {
  auto window = engine::newGroup(&engine.stage());
  listen(*window, "window", false);
  std::vector<std::string> later;
  engine.addKeyListener([&](const engine::KeyEvent& key) {
    if (key.down) later.push_back(key.name);
    return true;
  });
  press("enter");  // an action the window does not take
  press("x");      // no action at all
  EXPECT_EQ(later, (std::vector<std::string>{"enter", "x"}));
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(RouterTest, CtrlQQuitsAndF1TogglesTheHelpOverEverything) {
  auto window = engine::newGroup(&engine.stage());
  listen(*window, "window");
  press("f1");
  ASSERT_TRUE(router.helpShown());
  EXPECT_EQ(engine.stage().children().back()->name, "help-overlay");
  // The screen below is told the help opens (a timed board pauses for it)...
  const std::vector<std::string> told = {"window:" +
                                         std::to_string(static_cast<int>(Action::Help))};
  EXPECT_EQ(log, told);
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

  press("q", true);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 0);
}

TEST_F(RouterTest, EscapePressesTheCloseButtonOfAWindowThatJoinedWithOneLine) {
  auto window = engine::newGroup(&engine.stage());
  auto close = engine::newRect(window.get(), 100, 100, 40, 40);
  int presses = 0;
  close->addTouchListener([&](engine::TouchEvent& e) {
    if (e.phase == engine::TouchEvent::Phase::Ended) ++presses;
    return true;
  });
  router.closeOnEscape(*close);
  press("escape");
  press("enter");
  EXPECT_EQ(presses, 1);
}

TEST(FocusRingMoves, TheNearestTargetAheadWinsAndSidewaysCountsThreefold) {
  auto box = [](double x, double y) { return engine::Bounds{x - 10, y - 10, x + 10, y + 10}; };
  // A 3 × 2 grid 100 apart, with one more target far down and slightly right.
  const std::vector<engine::Bounds> targets = {
      box(0, 0), box(100, 0), box(200, 0), box(0, 100), box(100, 100), box(200, 100), box(30, 400)};
  const struct {
    int from;
    Action direction;
    int to;
  } cases[] = {
      {0, Action::Right, 1}, {1, Action::Right, 2},  {2, Action::Right, -1}, {0, Action::Down, 3},
      {4, Action::Up, 1},    {5, Action::Left, 4},   {3, Action::Down, 6},   {6, Action::Up, 3},
      {0, Action::Left, -1}, {0, Action::Press, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::nearestInDirection(targets[static_cast<size_t>(c.from)], c.direction, targets),
              c.to)
        << "from " << c.from << " going " << static_cast<int>(c.direction);
  }
}

}  // namespace
