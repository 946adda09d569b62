// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scene_manager.h"

#include <algorithm>
#include <utility>

#include "app/key_router.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "tinkerloom/display_extensions.h"

namespace app {

namespace {

constexpr const char* kAlertTitle = "Scene error";
// The strip behind a new screen is this much wider than the screen.
constexpr double kBlockerMargin = 24;
constexpr double kInvisibleAlpha = 0.01;

std::string describe(const nlohmann::json& value) {
  return value.dump();
}

// Yields a pointer into the object's own fields, so it holds only while that field is unchanged. A
// tag that is not a string counts as no tag, and adopt then overwrites it.
const std::string* sceneTag(const engine::DisplayObject& object) {
  auto it = object.fields.find(SceneManager::kSceneTag);
  if (it == object.fields.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

// ---- Registry

void SceneRegistry::add(std::string name, SceneModuleFactory factory) {
  factories_[std::move(name)] = std::move(factory);
}

void SceneRegistry::addPictures(std::string name, ScenePictures pictures) {
  pictures_[std::move(name)] = std::move(pictures);
}

// Picture lists are registered apart from factories, so a scene without one, or with an empty
// function, gives an empty list.
std::vector<std::string> SceneRegistry::pictures(std::string_view name, AppContext& ctx) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() || !it->second ? std::vector<std::string>{} : it->second(ctx);
}

// Wraps a plain function as a module, so load and build treat it like any other scene. Each load
// copies the builder into a new BuiltScene, which leaves the registered one intact for the next
// entry.
void SceneRegistry::addBuilder(std::string name, SceneBuilder builder) {
  struct BuiltScene : SceneModule {
    BuiltScene(AppContext& c, SceneBuilder b) : ctx(c), builder(std::move(b)) {}
    std::shared_ptr<engine::Group> newScene(const nlohmann::json& params) override {
      return builder(ctx, params);
    }
    AppContext& ctx;
    SceneBuilder builder;
  };
  add(std::move(name), [builder = std::move(builder)](AppContext& ctx) {
    return std::make_unique<BuiltScene>(ctx, builder);
  });
}

bool SceneRegistry::has(std::string_view name) const {
  return factories_.find(name) != factories_.end();
}

const SceneModuleFactory* SceneRegistry::find(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

// ---- Manager

SceneManager::SceneManager(AppContext& ctx, SceneRegistry registry)
    : ctx_(ctx), registry_(std::move(registry)), root_(tinkerloom::newGroup()) {
  for (auto* view :
       {&currentView_, &previousView_, &nextView_, &protectionView_, &popupView_, &effectView_}) {
    *view = tinkerloom::newGroup(root_.get());
  }
  root_->name = "sceneManager";
  nextView_->x = ctx_.layout.width;

  // Three screens wide and high, so no touch gets past it however the
  // content is letterboxed.
  auto shield =
      tinkerloom::newRect(protectionView_.get(), ctx_.layout.center_x, ctx_.layout.center_y,
                          ctx_.layout.width * 3, ctx_.layout.height * 3);
  shield->name = "protection";
  shield->alpha = kInvisibleAlpha;
  shield->isVisible = false;
  shield->addTouchListener([](engine::TouchEvent&) { return true; });
  shield->addTapListener([](engine::TapEvent&) { return true; });
  protection_ = shield;

  ctx_.navigator.preloadScene = [this](const std::vector<std::string>& scenes) {
    preloadPictures(scenes);
  };
  ctx_.navigator.changeScene = [this](const nlohmann::json& params, const std::string& scene) {
    if (params.is_null()) {
      changeScene(scene);
    } else {
      changeScene(params, scene);
    }
  };
}

SceneManager::~SceneManager() {
  if (swapTimer_ && ctx_.services.engine) ctx_.services.engine->cancelTimer(swapTimer_);
  if (waitTimer_ && ctx_.services.engine) ctx_.services.engine->cancelTimer(waitTimer_);
  if (ctx_.services.engine) {
    for (const engine::TimerHandle& reclaim : reclaimTimers_) {
      ctx_.services.engine->cancelTimer(reclaim);
    }
  }
  ctx_.navigator.changeScene = nullptr;
  ctx_.navigator.preloadScene = nullptr;
  root_->removeSelf();
}

bool SceneManager::isLoaded(std::string_view scene) const {
  return modules_.find(scene) != modules_.end();
}

nlohmann::json SceneManager::appState() const {
  nlohmann::json state = {{"scene", currentName_}, {"changing", changing_}};
  if (waitShield_) state["waiting_for_files"] = true;
  return state;
}

void SceneManager::changeScene(const nlohmann::json& paramsOrName, const nlohmann::json& name) {
  if (changing_) return;
  Request request = normalise(paramsOrName, name);
  const bool firstScreen =
      std::find(firstScreens_.begin(), firstScreens_.end(), request.scene) != firstScreens_.end();
  if (!firstScreen && laterFilesMissing()) {
    if (!registry_.has(request.scene)) fail("Scene \"" + request.scene + "\" does not exist");
    changing_ = true;
    heldChange_ = std::move(request);
    holdUntilFilesArrive();
    return;
  }
  changing_ = true;
  startChange(std::move(request));
}

void SceneManager::startChange(Request request) {
  if (request.scene != "menu") ctx_.services.settings->setSetting("session_game_played", 1);

  adopt(currentName_, currentScreen_.get());
  protection_->isVisible = true;

  replaceView(nextView_);
  SceneModule& module = load(request.scene);
  auto screen = build(module, request.scene, request.params);

  auto blocker = tinkerloom::newRect(nextView_.get(), ctx_.layout.center_x, ctx_.layout.center_y,
                                     ctx_.layout.width + kBlockerMargin, ctx_.layout.height);
  blocker->alpha = kInvisibleAlpha;
  nextView_->insert(screen);
  nextName_ = request.scene;
  nextScreen_ = screen;

  adopt(nextName_, nextScreen_.get());

  swapTimer_ =
      ctx_.services.engine->performWithDelay(kSwapDelayMs, [this](const engine::TimerEvent&) {
        swapTimer_ = {};
        swap();
      });
}

// For example, ({"level": 3}, "game") gives those params and the scene "game", while ("menu")
// alone gives null params and "menu".
SceneManager::Request SceneManager::normalise(const nlohmann::json& first,
                                              const nlohmann::json& second) {
  const bool withParams = first.is_object();
  const nlohmann::json& name = withParams ? second : first;
  if (!name.is_string()) {
    fail("changeScene: the scene name must be a string, not " + describe(name));
  }
  return {withParams ? first : nlohmann::json(), name.get<std::string>()};
}

// Stray objects on the stage belong to the scene that was showing when they
// appeared; they move into that scene's screen so they leave with it.
void SceneManager::adopt(const std::string& scene, engine::Group* screen) {
  engine::Group& stage = ctx_.services.engine->stage();
  const engine::DisplayObject* shell = topLevelOwnerOfRoot();
  const auto children = stage.children();
  std::vector<engine::ObjectPtr> owned;
  for (size_t i = children.size(); i-- > 0;) {
    engine::DisplayObject& child = *children[i];
    if (&child == shell) {
      child.fields[kSceneTag] = kNoScene;  // the shell itself never moves
      continue;
    }
    if (!sceneTag(child)) child.fields[kSceneTag] = scene;
    if (scene != kNoScene && *sceneTag(child) == scene) owned.push_back(children[i]);
  }
  if (!screen) return;
  // Visited top to bottom; inserted bottom to top so they keep their order.
  // NOLINTNEXTLINE(modernize-loop-convert): clang 14 cannot read libstdc++'s views::reverse
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) screen->insert(*it);
}

engine::DisplayObject* SceneManager::topLevelOwnerOfRoot() const {
  const engine::Group* stage = ctx_.services.engine->stagePtr().get();
  engine::DisplayObject* object = root_.get();
  while (object->parent() && object->parent() != stage) object = object->parent();
  return object->parent() == stage ? object : nullptr;
}

SceneModule& SceneManager::load(const std::string& scene) {
  if (auto it = modules_.find(scene); it != modules_.end()) return *it->second;
  const SceneModuleFactory* factory = registry_.find(scene);
  if (!factory) fail("Scene \"" + scene + "\" does not exist");
  std::unique_ptr<SceneModule> module;
  try {
    module = (*factory)(ctx_);
  } catch (const std::exception& e) {
    fail("Scene \"" + scene + "\" could not be loaded: " + e.what());
  } catch (...) {
    fail("Scene \"" + scene + "\" could not be loaded");
  }
  if (!module) fail("Scene \"" + scene + "\" offers no new");
  // Stored only once the factory has succeeded, so a failed load is tried again on the next entry.
  return *modules_.emplace(scene, std::move(module)).first->second;
}

std::shared_ptr<engine::Group> SceneManager::build(SceneModule& module, const std::string& scene,
                                                   const nlohmann::json& params) {
  std::shared_ptr<engine::Group> screen;
  try {
    screen = module.newScene(params);
  } catch (const std::exception& e) {
    fail("Scene \"" + scene + "\" failed in new: " + e.what());
  } catch (...) {
    fail("Scene \"" + scene + "\" failed in new");
  }
  if (!screen) fail("Scene \"" + scene + "\": new returned no display group");
  return screen;
}

void SceneManager::swap() {
  currentView_->x = currentView_->y = 0;
  currentView_->xScale = currentView_->yScale = 1;
  replaceView(currentView_);
  if (currentName_ != nextName_) dropModule(currentName_);

  currentScreen_ = std::move(nextScreen_);
  currentView_->insert(currentScreen_);
  nextView_->x = ctx_.layout.width;
  nextView_->y = 0;
  currentName_ = nextName_;
  nextName_ = kNoScene;
  changing_ = false;
  protection_->isVisible = false;
  if (laterFilesMissing()) holdUntilFilesArrive();
}

void SceneManager::waitForLaterFiles(std::function<bool()> arrived,
                                     std::vector<std::string> firstScreens) {
  laterFilesArrived_ = std::move(arrived);
  firstScreens_ = std::move(firstScreens);
}

// A shield over everything, the topmost taker of keys, and a look every few
// frames whether the files are in.
void SceneManager::holdUntilFilesArrive() {
  if (!waitShield_) {
    auto shield =
        tinkerloom::newRect(protectionView_.get(), ctx_.layout.center_x, ctx_.layout.center_y,
                            ctx_.layout.width * 3, ctx_.layout.height * 3);
    shield->name = "waiting-for-files";
    shield->alpha = kInvisibleAlpha;
    shield->addTouchListener([](engine::TouchEvent&) { return true; });
    shield->addTapListener([](engine::TapEvent&) { return true; });
    if (ctx_.services.keys) ctx_.services.keys->add(*shield, [](Action) { return true; });
    waitShield_ = shield;
  }
  if (!waitTimer_) {
    waitTimer_ = ctx_.services.engine->performWithDelay(
        kFilesCheckMs, [this](const engine::TimerEvent&) { checkFilesArrived(); }, 0);
  }
}

void SceneManager::checkFilesArrived() {
  if (laterFilesMissing()) return;
  ctx_.services.engine->cancelTimer(waitTimer_);
  waitTimer_ = {};
  waitShield_->removeSelf();
  waitShield_.reset();
  if (heldPreload_) preloadPictures(*std::exchange(heldPreload_, std::nullopt));
  if (heldChange_) startChange(*std::exchange(heldChange_, std::nullopt));
}

void shiftChildren(engine::Group& group, double dx) {
  for (const auto& child : group.children()) child->x += dx;
}

// The scene's own windows on the stage (a popup, the help overlay) are
// centred: they move with the centre. The text fields keep to their windows.
void SceneManager::relayout(double dx) {
  nextView_->x = ctx_.layout.width;
  engine::Group& stage = ctx_.services.engine->stage();
  const engine::DisplayObject* shell = topLevelOwnerOfRoot();
  for (const auto& child : stage.children()) {
    if (child.get() == shell || child->name == "textFields") continue;
    child->x += dx;
  }
  if (auto it = modules_.find(currentName_); it != modules_.end()) it->second->relayout(dx);
}

void SceneManager::preloadPictures(const std::vector<std::string>& scenes) {
  if (laterFilesMissing()) {
    heldPreload_ = scenes;
    return;
  }
  std::vector<std::string> files;
  for (const auto& scene : scenes) {
    for (auto& file : registry_.pictures(scene, ctx_)) {
      if (std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(std::move(file));
    }
  }
  preloader_.reset();
  preloader_ = std::make_unique<engine::PicturePreloader>(*ctx_.services.engine, std::move(files));
}

void SceneManager::dropModule(const std::string& scene) {
  auto it = modules_.find(scene);
  if (it == modules_.end()) return;
  // Released a little later, once nothing of the old screen still runs; its
  // pictures go then too, but for what the new screen draws or was preloaded.
  std::shared_ptr<SceneModule> dropped = std::move(it->second);
  modules_.erase(it);
  engine::Engine* engine = ctx_.services.engine;
  reclaimTimers_.push_back(engine->performWithDelay(
      kReclaimDelayMs, [dropped, engine](const engine::TimerEvent&) mutable {
        dropped.reset();
        if (engine->renderer) engine->renderer->releaseUnused();
      }));
}

// view refers to one of the members, so assigning it makes the loop below pick up the fresh group.
// Whatever was left in the old group goes with it; only x and y carry over.
void SceneManager::replaceView(std::shared_ptr<engine::Group>& view) {
  const double x = view->x, y = view->y;
  view->removeSelf();
  view = tinkerloom::newGroup();
  view->x = x;
  view->y = y;
  // Re-inserted in order, so the protection always lies above every scene.
  for (const auto& each :
       {currentView_, previousView_, nextView_, protectionView_, popupView_, effectView_}) {
    root_->insert(each);
  }
}

void SceneManager::fail(const std::string& message) {
  // Back to idle, so a handled error leaves a usable game.
  if (nextScreen_) nextScreen_.reset();
  replaceView(nextView_);
  nextName_ = kNoScene;
  changing_ = false;
  protection_->isVisible = false;
  if (ctx_.services.engine && ctx_.services.engine->ui) {
    ctx_.services.engine->ui->showAlert(kAlertTitle, message, {"OK"}, [](int) {});
  } else {
    engine::log::error("%s: %s", kAlertTitle, message.c_str());
  }
  throw SceneError(message);
}

}  // namespace app
