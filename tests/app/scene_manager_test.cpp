// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scene_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/key_router.h"
#include "app/settings_store.h"
#include "engine/engine.h"
#include "engine/sdl/native_ui.h"
#include "support/display_search.h"
#include "support/temp_dir.h"
#include "tinkerloom/display_extensions.h"

namespace {

using nlohmann::json;

// What the test scenes did, shared by every module of one fixture.
struct SceneLog {
  // Loads are counted in the module's constructor and unloads in its destructor, so the difference
  // is the number of logged modules still alive.
  int loads = 0, unloads = 0;
  std::vector<std::string> built;  // scene names, one per `new`
  std::vector<json> params;
};

// A scene that logs its life, draws one named full-screen rectangle and,
// when asked, puts an overlay straight on the stage from inside `new`.
class LoggedScene : public app::SceneModule {
 public:
  // The context and log are held by reference, so both must outlive the module; the fixture owns
  // them and declares them before the manager.
  LoggedScene(app::AppContext& ctx, SceneLog& log, std::string name, bool strayOverlay)
      : ctx_(ctx), log_(log), name_(std::move(name)), strayOverlay_(strayOverlay) {
    ++log_.loads;
  }
  ~LoggedScene() override { ++log_.unloads; }

  std::shared_ptr<engine::Group> newScene(const json& params) override {
    log_.built.push_back(name_);
    log_.params.push_back(params);
    auto screen = engine::newGroup();
    auto face = engine::newRect(screen.get(), ctx_.layout.center_x, ctx_.layout.center_y,
                                ctx_.layout.width, ctx_.layout.height);
    face->name = name_ + "-face";
    if (strayOverlay_)
      engine::newRect(&ctx_.services.engine->stage(), 0, 0, 50, 50)->name = "overlay";
    return screen;
  }

 private:
  app::AppContext& ctx_;
  SceneLog& log_;
  std::string name_;
  bool strayOverlay_;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest()
      : store_(app::SettingsStore::open(dir_.path(), 1700000000)),
        engine_(engine::Engine::ClockMode::Manual, 1024, 768),
        ui_(engine_) {
    engine_.ui = &ui_;
    ctx_.services.engine = &engine_;
    ctx_.services.settings = &store_;
    ctx_.layout.width = 1024;
    ctx_.layout.height = 768;
    ctx_.layout.center_x = 512;
    ctx_.layout.center_y = 384;
    for (const char* name : {"menu", "game", "relax"}) logged(name, false);
    logged("popupScene", true);
  }

  // engine_ is declared before ui_ and so is destroyed after it. Clearing the pointer here keeps
  // the engine from holding the address of a destroyed object during its own teardown.
  ~SceneManagerTest() override { engine_.ui = nullptr; }

  // The factory runs later, when the scene is loaded, so it keeps its own copies of the name and
  // the flag. The log is reached through this, which ties the registry to the fixture's lifetime.
  void logged(const std::string& name, bool strayOverlay) {
    registry_.add(name, [this, name, strayOverlay](app::AppContext& ctx) {
      return std::make_unique<LoggedScene>(ctx, log_, name, strayOverlay);
    });
  }

  // Builds the manager on first use and puts its root view into a group on the stage, as the shell
  // would. Later calls return the same manager, so a test may still add scenes to the registry
  // before the first call or after it.
  app::SceneManager& manager() {
    if (!manager_) {
      manager_ = std::make_unique<app::SceneManager>(ctx_, registry_);
      mainGroup_ = engine::newGroup(&engine_.stage());
      mainGroup_->insert(manager_->rootView());
    }
    return *manager_;
  }

  // Changes and lets the swap happen.
  void enter(const json& first, const json& second = nullptr) {
    // 60 ms is past the 50 ms swap, so the new scene is current on return. A failed ASSERT here
    // leaves only this helper, not the calling test.
    manager().changeScene(first, second);
    engine_.advance(60);
    ASSERT_FALSE(manager().isChanging());
  }

  // The object with this name anywhere on the stage, or nullptr.
  engine::DisplayObject* find(const std::string& name) {
    return brind_test::findBelow(engine_.stage(), name);
  }

  brind_test::TempDir dir_;
  app::SettingsStore store_;
  engine::Engine engine_;
  engine::HeadlessNativeUi ui_;
  app::AppContext ctx_;
  app::SceneRegistry registry_;
  SceneLog log_;
  std::unique_ptr<app::SceneManager> manager_;
  std::shared_ptr<engine::Group> mainGroup_;
};

// Before any change all three names read "main". During the change only nextName moves to "game";
// after the swap currentName takes it over and nextName falls back to "main".
TEST_F(SceneManagerTest, BuildsTheNextScreenAtOnceAndSwapsItInFiftyMsLater) {
  EXPECT_EQ(manager().currentName(), "main");
  EXPECT_EQ(manager().nextName(), "main");
  EXPECT_EQ(manager().previousName(), "main");

  manager().changeScene("game");
  EXPECT_TRUE(manager().isChanging());
  EXPECT_EQ(manager().nextName(), "game");
  EXPECT_EQ(manager().currentName(), "main");
  EXPECT_NE(find("game-face"), nullptr);

  // 30 ms is short of the 50 ms delay, so the change must still be running; the second step brings
  // the total to 60 ms.
  engine_.advance(30);  // two frames
  EXPECT_TRUE(manager().isChanging());
  engine_.advance(30);
  EXPECT_FALSE(manager().isChanging());
  EXPECT_EQ(manager().currentName(), "game");
  EXPECT_EQ(manager().nextName(), "main");
  EXPECT_EQ(manager().previousName(), "main");
  ASSERT_NE(manager().currentScreen(), nullptr);
  EXPECT_EQ(manager().currentScreen()->child(0)->name, "game-face");
  // The screen now shows at the origin.
  auto [x, y] = manager().currentScreen()->localToContent(0, 0);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST_F(SceneManagerTest, ProtectionStaysAboveEveryScreenInTheRootView) {
  enter("menu");
  enter("game");
  const auto& root = *manager().rootView();
  ASSERT_EQ(root.numChildren(), 6u);
  EXPECT_EQ(root.child(3)->kind(), engine::Kind::Group);
  EXPECT_NE(brind_test::findBelow(*root.child(3), "protection"), nullptr);
  EXPECT_EQ(root.child(4), &manager().popupView());
  EXPECT_EQ(root.child(5), &manager().effectView());
  EXPECT_NE(brind_test::findBelow(*root.child(0), "game-face"), nullptr);
}

// Changes asked for at 20 ms are dropped, not queued: "relax" is neither built nor loaded, and
// "game" is built once although it was requested twice.
TEST_F(SceneManagerTest, ASecondChangeWithinFiftyMsIsIgnored) {
  manager().changeScene("game");
  engine_.advance(20);
  manager().changeScene("relax");
  manager().changeScene("game");
  engine_.advance(60);
  EXPECT_EQ(manager().currentName(), "game");
  EXPECT_EQ(log_.built, std::vector<std::string>{"game"});
  EXPECT_FALSE(manager().isLoaded("relax"));

  manager().changeScene("relax");  // once idle again, a change goes through
  engine_.advance(60);
  EXPECT_EQ(manager().currentName(), "relax");
}

struct SessionCase {
  const char* scene;
  int before;
  int after;
};

TEST_F(SceneManagerTest, EnteringAnySceneButTheMenuMarksAGamePlayed) {
  const SessionCase cases[] = {
      {"menu", 0, 0},
      {"menu", 1, 1},
      {"game", 0, 1},
      {"relax", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // The flag is set anew for each case, so a result does not depend on the scene entered before.
    // Entering the menu leaves the flag as it was: 1 stays 1 and is not cleared.
    store_.setSetting("session_game_played", c.before);
    enter(c.scene);
    EXPECT_EQ(store_.getSetting("session_game_played"), c.after);
  }
}

// Neither rectangle is announced to the manager, which has to find them among the stage's
// children. They are marked with the scene being left, "game", and go away with its screen, while
// the group holding the manager's own root view must be spared.
TEST_F(SceneManagerTest, AnOverlayOnTheStageLeavesWithTheSceneThatShowedIt) {
  enter("game");
  // A pop-up the game screen opens later, straight on the stage.
  auto popup = engine::newRect(&engine_.stage(), 0, 0, 10, 10);
  auto blocker = engine::newRect(&engine_.stage(), 0, 0, 10, 10);
  enter("menu");
  EXPECT_TRUE(popup->isRemoved());
  EXPECT_TRUE(blocker->isRemoved());
  EXPECT_EQ(popup->fields.at("scene"), "game");
  // The shell's own group stays where it is.
  EXPECT_EQ(mainGroup_->parent(), &engine_.stagePtr().operator*());
  EXPECT_FALSE(mainGroup_->isRemoved());
}

TEST_F(SceneManagerTest, AnOverlayMadeInsideNewBelongsToTheNewScreenAndKeepsItsOrder) {
  manager().changeScene("popupScene");
  auto* overlay = find("overlay");
  ASSERT_NE(overlay, nullptr);
  // The mark is already right before the swap, while the current scene is still "main": an overlay
  // created during newScene counts as part of the screen being built, not of the one on show.
  EXPECT_EQ(overlay->fields.at("scene"), "popupScene");
  engine_.advance(60);
  EXPECT_EQ(overlay->parent(), manager().currentScreen());

  // Two pop-ups opened later keep their drawing order when adopted.
  auto lower = engine::newRect(&engine_.stage(), 0, 0, 10, 10);
  auto upper = engine::newRect(&engine_.stage(), 0, 0, 10, 10);
  manager().changeScene("menu");
  // Adoption happens inside changeScene, before the swap, so the two rectangles already have their
  // new parent here. Position in the child list is drawing order, and a lower index is drawn
  // further back.
  const auto& children = lower->parent()->children();
  auto position = [&](const engine::ObjectPtr& o) {
    return std::find(children.begin(), children.end(), o) - children.begin();
  };
  EXPECT_LT(position(lower), position(upper));
  engine_.advance(60);
  EXPECT_TRUE(lower->isRemoved());
  EXPECT_EQ(find("overlay"), nullptr);
}

// The first tap comes during the change and must reach neither the old face nor the runtime
// listener. The second comes after the swap, when the listener on the new face counts both phases
// of the tap, so the total goes from 0 to 2.
TEST_F(SceneManagerTest, TouchesDuringAChangeReachNothing) {
  enter("game");
  int screenTouches = 0, runtimeTouches = 0;
  auto* face = find("game-face");
  ASSERT_NE(face, nullptr);
  // The comma expression counts the touch and then returns true, which marks it as handled.
  face->addTouchListener([&](engine::TouchEvent&) { return ++screenTouches, true; });
  engine_.addRuntimeTouchListener([&](engine::TouchEvent&) { return ++runtimeTouches, true; });

  manager().changeScene("game");
  engine_.injectTap(512, 384);
  engine_.advance(20);
  EXPECT_EQ(screenTouches, 0);
  EXPECT_EQ(runtimeTouches, 0);

  engine_.advance(60);
  auto* newFace = find("game-face");
  ASSERT_NE(newFace, nullptr);
  newFace->addTouchListener([&](engine::TouchEvent&) { return ++screenTouches, true; });
  engine_.injectTap(512, 384);
  engine_.advance(20);
  EXPECT_EQ(screenTouches, 2);  // began and ended
}

TEST_F(SceneManagerTest, ASceneChangingToItselfGetsItsRecordAndANewScreen) {
  enter("game");
  // Holding the old screen keeps its memory from being reused, so comparing its address with the
  // new screen's is meaningful and its removed state can still be read. The face is held weakly,
  // so it may be destroyed or merely removed.
  auto oldScreen = manager().currentScreen()->shared_from_this();
  std::weak_ptr<engine::DisplayObject> oldFace = find("game-face")->shared_from_this();

  enter(json{{"level", 7}, {"current_screen", 2}}, "game");
  EXPECT_EQ(log_.loads, 1);  // the module is kept
  ASSERT_EQ(log_.params.size(), 2u);
  EXPECT_TRUE(log_.params[0].is_null());
  EXPECT_EQ(log_.params[1], (json{{"level", 7}, {"current_screen", 2}}));
  EXPECT_TRUE(oldScreen->isRemoved());
  EXPECT_NE(manager().currentScreen(), oldScreen.get());
  EXPECT_TRUE(oldFace.expired() || oldFace.lock()->isRemoved());
}

// isLoaded turns false as soon as the swap is done, but the module object lives on for a while: no
// unload is logged after the 60 ms in enter, and one is after 220 ms more.
TEST_F(SceneManagerTest, AnotherSceneDropsTheOldModuleWhichLoadsAfreshNextTime) {
  enter("game");
  enter("menu");
  EXPECT_FALSE(manager().isLoaded("game"));
  EXPECT_EQ(log_.unloads, 0);  // released a little later
  engine_.advance(220);
  EXPECT_EQ(log_.unloads, 1);
  enter("game");
  EXPECT_EQ(log_.loads, 3);  // game, menu, game again
}

TEST_F(SceneManagerTest, TheContextsChangeSceneTakesARecordOrNone) {
  manager();
  ctx_.navigator.changeScene(json{{"level", 3}}, "game");
  engine_.advance(60);
  ctx_.navigator.changeScene(nullptr, "menu");
  engine_.advance(60);
  ASSERT_EQ(log_.params.size(), 2u);
  EXPECT_EQ(log_.params[0], (json{{"level", 3}}));
  EXPECT_TRUE(log_.params[1].is_null());
  EXPECT_EQ(manager().appState(), (json{{"scene", "menu"}, {"changing", false}}));
}

struct ErrorCase {
  const char* label;
  json first, second;
  const char* message;  // a part of the alert
};

// Every failing change must do three things: throw SceneError to the caller, show exactly one more
// alert, and leave the menu current with the protection hidden. The cases fail at different
// stages, from a bad name through loading the module to building the screen, so a clean-up missing
// at one stage shows under its label.
TEST_F(SceneManagerTest, ProgrammingErrorsAlertStopTheChangeAndLeaveTheManagerUsable) {
  registry_.add("broken", [](app::AppContext&) -> std::unique_ptr<app::SceneModule> {
    throw std::runtime_error("bad module");
  });
  registry_.add("empty", [](app::AppContext&) { return std::unique_ptr<app::SceneModule>(); });
  registry_.addBuilder("throwing",
                       [](app::AppContext&, const json&) -> std::shared_ptr<engine::Group> {
                         throw std::runtime_error("no words");
                       });
  registry_.addBuilder(
      "nothing", [](app::AppContext&, const json&) { return std::shared_ptr<engine::Group>(); });
  // Errors that are not std::exception must not leave the change half done.
  registry_.add("oddModule",
                [](app::AppContext&) -> std::unique_ptr<app::SceneModule> { throw 7; });
  registry_.addBuilder(
      "oddNew",
      [](app::AppContext&, const json&) -> std::shared_ptr<engine::Group> { throw "no group"; });
  const ErrorCase cases[] = {
      {"number as name", 42, nullptr, "the scene name must be a string"},
      {"record without name", json{{"level", 1}}, nullptr, "the scene name must be a string"},
      {"record with a numeric name", json{{"level", 1}}, 5, "the scene name must be a string"},
      {"unknown scene", "nosuch", nullptr, "Scene \"nosuch\" does not exist"},
      {"module fails to load", "broken", nullptr,
       "Scene \"broken\" could not be loaded: bad module"},
      {"module without new", "empty", nullptr, "Scene \"empty\" offers no new"},
      {"new throws", "throwing", nullptr, "Scene \"throwing\" failed in new: no words"},
      {"new returns nothing", "nothing", nullptr,
       "Scene \"nothing\": new returned no display group"},
      {"module fails oddly", "oddModule", nullptr, "Scene \"oddModule\" could not be loaded"},
      {"new fails oddly", "oddNew", nullptr, "Scene \"oddNew\" failed in new"},
  };
  enter("menu");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The headless UI keeps its alerts across cases, so the count is taken relative to what was
    // there before.
    const size_t alertsBefore = ui_.alerts().size();
    EXPECT_THROW(manager().changeScene(c.first, c.second), app::SceneError);
    ASSERT_EQ(ui_.alerts().size(), alertsBefore + 1);
    EXPECT_NE(ui_.alerts().back().message.find(c.message), std::string::npos)
        << ui_.alerts().back().message;
    EXPECT_FALSE(manager().isChanging());
    EXPECT_EQ(manager().currentName(), "menu");
    EXPECT_NE(find("menu-face"), nullptr);
    EXPECT_FALSE(find("protection")->isVisible);
  }
  // After ten failed changes a normal one must still go through, which it could not if one of them
  // had left the manager marked as changing.
  enter("game");
  EXPECT_EQ(manager().currentName(), "game");
}

// The shell's own groups and rectangles are display objects like any other:
// they start with the press lock off.
TEST_F(SceneManagerTest, TheShellsOwnObjectsStartUnlocked) {
  // The change is left unfinished on purpose, so the views hold what they need during a swap when
  // their flags are read.
  manager().changeScene("game");
  std::vector<const engine::DisplayObject*> shell{manager().rootView().get()};
  for (const auto& view : manager().rootView()->children()) {
    shell.push_back(view.get());
    if (auto* group = dynamic_cast<const engine::Group*>(view.get()); group && group->numChildren())
      shell.push_back(group->child(0));  // the protection, the strip behind the next screen
  }
  // The root view, its six children and the first child of two of them make 1 + 6 + 2 = 9. Fewer
  // would mean that the loop below skipped an object.
  ASSERT_EQ(shell.size(), 9u);
  for (const auto* object : shell) {
    SCOPED_TRACE(engine::kindName(object->kind()) + (" " + object->name));
    EXPECT_EQ(tinkerloom::lockFlag(*object), false);
  }
}

TEST_F(SceneManagerTest, AnErrorInsideATimerReachesTheUnhandledErrorPath) {
  std::vector<std::string> reported;
  engine_.setUnhandledErrorListener([&](const engine::UnhandledError& error) {
    reported.push_back(error.message);
    return true;  // dealt with, as error reporting does
  });
  manager();
  // The exception is thrown inside the timer callback at 10 ms, so no test code is on the stack to
  // catch it. It must arrive at the listener once, in addition to the manager's single alert, and
  // must not escape from advance.
  engine_.performWithDelay(10, [&](const engine::TimerEvent&) { manager().changeScene("nosuch"); });
  engine_.advance(20);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("nosuch"), std::string::npos);
  EXPECT_EQ(ui_.alerts().size(), 1u);
}

}  // namespace

// A platform whose pictures come after the start (a browser page): only
// "menu" is among the first screens; `arrived` says when the rest is in.
class LaterFilesTest : public SceneManagerTest {
 protected:
  LaterFilesTest() : keys_(ctx_) {
    ctx_.services.keys = &keys_;
    manager().waitForLaterFiles([this] { return arrived_; }, {"menu"});
  }

  // Taps and Enter on the face of the screen shown, counted.
  void countInput(const std::string& face) {
    engine::DisplayObject* shown = find(face);
    ASSERT_NE(shown, nullptr);
    shown->addTapListener([this](engine::TapEvent&) { return ++taps_, true; });
    keys_.add(*shown, [this](app::Action) { return ++keyActions_, true; });
  }
  void tapAndPressEnter() {
    engine_.injectTap(512, 384);
    engine_.injectKey("enter");
    engine_.injectKey("enter", false);
    engine_.advance(20);
  }

  app::KeyRouter keys_;
  bool arrived_ = false;
  int taps_ = 0, keyActions_ = 0;
};

TEST_F(LaterFilesTest, AChangeToALaterScreenWaitsWithTheScreenShownUntilTheFilesArrive) {
  enter("menu");
  manager().changeScene("game");
  engine_.advance(2000);
  EXPECT_EQ(manager().currentName(), "menu");
  EXPECT_TRUE(manager().isChanging());
  EXPECT_EQ(manager().appState().value("waiting_for_files", false), true);
  EXPECT_EQ(find("game-face"), nullptr);  // nothing of it is built yet

  arrived_ = true;
  engine_.advance(app::SceneManager::kFilesCheckMs + app::SceneManager::kSwapDelayMs + 20);
  EXPECT_EQ(manager().currentName(), "game");
  EXPECT_FALSE(manager().isChanging());
  EXPECT_FALSE(manager().appState().contains("waiting_for_files"));
  EXPECT_EQ(log_.built, (std::vector<std::string>{"menu", "game"}));
}

TEST_F(LaterFilesTest, AFirstScreenShowsAtOnceButTakesNoTouchOrKeyUntilTheFilesArrive) {
  enter("menu");
  EXPECT_EQ(manager().currentName(), "menu");
  countInput("menu-face");
  tapAndPressEnter();
  EXPECT_EQ(taps_, 0);
  EXPECT_EQ(keyActions_, 0);

  arrived_ = true;
  engine_.advance(app::SceneManager::kFilesCheckMs + 20);
  EXPECT_FALSE(manager().isWaitingForFiles());
  tapAndPressEnter();
  EXPECT_EQ(taps_, 1);
  EXPECT_EQ(keyActions_, 1);
}

TEST_F(LaterFilesTest, NothingWaitsOnceTheFilesAreInOrWithoutLaterFiles) {
  arrived_ = true;
  enter("menu");
  enter("game");
  EXPECT_EQ(manager().currentName(), "game");

  manager().waitForLaterFiles(nullptr, {});
  arrived_ = false;
  enter("relax");
  EXPECT_FALSE(manager().isWaitingForFiles());
}

TEST_F(LaterFilesTest, AChangeToAnUnknownSceneFailsAtOnceEvenWhileWaiting) {
  enter("menu");
  EXPECT_THROW(manager().changeScene("nowhere"), app::SceneError);
  EXPECT_FALSE(manager().isChanging());
}
