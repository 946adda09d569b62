// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that turns one screen into the next. A scene is a module
// registered by name; its `newScene` (the scene's `new`) builds the whole
// screen into a fresh group. A change builds the next screen at once, shows it
// 50 ms later and discards the old one with every stray object the old scene
// put on the stage; touches reach nothing in between.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"
#include "engine/picture_preloader.h"

namespace app {

// A scene module: loaded on its first entry, kept while the scene changes to
// itself, dropped when another scene is entered (the next entry loads it
// afresh). Scenes have no clean-up: everything a screen shows hangs below its
// group or is a top-level stage object, and a screen cancels its own timers,
// listeners and music before it asks for a change.
class SceneModule {
 public:
  virtual ~SceneModule() = default;
  // Builds the screen from the settings store and `params` (null or an object).
  virtual std::shared_ptr<engine::Group> newScene(const nlohmann::json& params) = 0;
  // The screen took another width (ctx.layout says which): the screen shown
  // lays itself out again at once; `dx` is how far the centre moved.
  virtual void relayout(double /*dx*/) {}
};

// Moves every child of `group` across by `dx`.
void shiftChildren(engine::Group& group, double dx);

using SceneModuleFactory = std::function<std::unique_ptr<SceneModule>(AppContext& ctx)>;
// A scene without state of its own between screens.
using SceneBuilder =
    std::function<std::shared_ptr<engine::Group>(AppContext& ctx, const nlohmann::json& params)>;

// Scenes by name. Each area that has screens registers them from its own
// registration function; the shell knows none of them. An area offers
// src/<area>/scene_registration.h declaring
//   namespace <area> { void registerScenes(app::SceneRegistry& registry); }
// and the game binary calls it when the header exists.
// The pictures a scene's screen draws first, as the image cache names them.
using ScenePictures = std::function<std::vector<std::string>(AppContext& ctx)>;

class SceneRegistry {
 public:
  // A later registration under the same name replaces the earlier one.
  void add(std::string name, SceneModuleFactory factory);
  void addBuilder(std::string name, SceneBuilder builder);
  // What the scene will draw, so that it can be loaded ahead of the change.
  void addPictures(std::string name, ScenePictures pictures);
  std::vector<std::string> pictures(std::string_view name, AppContext& ctx) const;

  bool has(std::string_view name) const;
  // nullptr when nothing is registered under `name`.
  const SceneModuleFactory* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, SceneModuleFactory, std::less<>> factories_;
  std::map<std::string, ScenePictures, std::less<>> pictures_;
};

// A programming error in a change: the name is not a string, the scene is not
// registered, cannot be loaded, fails in `new` or returns no group. The alert
// has been shown when this is thrown.
class SceneError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class SceneManager {
 public:
  static constexpr double kSwapDelayMs = 50;
  static constexpr double kFilesCheckMs = 100;  // how often a wait looks for the files
  static constexpr double kReclaimDelayMs = 200;
  static constexpr const char* kNoScene = "main";
  static constexpr const char* kSceneTag = "scene";  // in a stage object's fields

  // Sets ctx.navigator.changeScene to this manager. ctx.services.engine and ctx.services.settings
  // must be set.
  SceneManager(AppContext& ctx, SceneRegistry registry);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Inside, bottom to top: current scene, previous scene, next scene,
  // protection, pop-ups, effects. Start-up inserts it into the main group.
  const std::shared_ptr<engine::Group>& rootView() const { return root_; }
  engine::Group& popupView() const { return *popupView_; }
  engine::Group& effectView() const { return *effectView_; }

  // changeScene(params, name) or changeScene(name): when the first argument is
  // not an object it is the name and the scene gets no parameters. Returns at
  // once; the swap follows 50 ms later. A call during a change is ignored.
  // Throws SceneError (after the alert) for a programming error.
  void changeScene(const nlohmann::json& paramsOrName, const nlohmann::json& name = nullptr);

  // Loads the scenes' pictures in the coming frames, so that changing to one
  // later does not stall on decoding them, and keeps them loaded; a later
  // call takes over.
  void preloadPictures(const std::vector<std::string>& scenes);

  // Files that come after the start (a browser page fetches its pictures
  // while the game runs). While `arrived` says no, a change to a scene that
  // is not one of `firstScreens` waits for them with the screen shown, the
  // screen shown takes no touch or key, and pictures are loaded ahead only
  // once they are there. Without it every file is there from the start.
  void waitForLaterFiles(std::function<bool()> arrived, std::vector<std::string> firstScreens);
  bool isWaitingForFiles() const { return waitShield_ != nullptr; }

  // "main" stands for no scene.
  const std::string& currentName() const { return currentName_; }
  const std::string& nextName() const { return nextName_; }
  const std::string& previousName() const { return previousName_; }
  bool isChanging() const { return changing_; }
  engine::Group* currentScreen() const { return currentScreen_.get(); }
  bool isLoaded(std::string_view scene) const;

  // The screen took another width: the screen shown and the windows on the
  // stage are laid out again (ctx.layout already holds the new values).
  void relayout(double dx);

  // What the automation dump shows under "app".
  nlohmann::json appState() const;

 private:
  struct Request {
    nlohmann::json params;
    std::string scene;
  };
  Request normalise(const nlohmann::json& first, const nlohmann::json& second);
  void adopt(const std::string& scene, engine::Group* screen);
  SceneModule& load(const std::string& scene);
  std::shared_ptr<engine::Group> build(SceneModule& module, const std::string& scene,
                                       const nlohmann::json& params);
  void startChange(Request request);
  void swap();
  bool laterFilesMissing() const { return laterFilesArrived_ && !laterFilesArrived_(); }
  void holdUntilFilesArrive();
  void checkFilesArrived();
  void dropModule(const std::string& scene);
  void replaceView(std::shared_ptr<engine::Group>& view);
  [[noreturn]] void fail(const std::string& message);
  engine::DisplayObject* topLevelOwnerOfRoot() const;

  AppContext& ctx_;
  SceneRegistry registry_;
  std::map<std::string, std::unique_ptr<SceneModule>, std::less<>> modules_;
  std::unique_ptr<engine::PicturePreloader> preloader_;

  std::shared_ptr<engine::Group> root_;
  std::shared_ptr<engine::Group> currentView_, previousView_, nextView_;
  std::shared_ptr<engine::Group> protectionView_, popupView_, effectView_;
  std::shared_ptr<engine::DisplayObject> protection_;

  std::string currentName_ = kNoScene, nextName_ = kNoScene, previousName_ = kNoScene;
  std::shared_ptr<engine::Group> currentScreen_, nextScreen_;
  bool changing_ = false;
  engine::TimerHandle swapTimer_;
  // The screens let go of a little later (dropModule): cancelled with the
  // manager, so none outlives the context it was made with.
  std::vector<engine::TimerHandle> reclaimTimers_;

  std::function<bool()> laterFilesArrived_;
  std::vector<std::string> firstScreens_;
  std::shared_ptr<engine::DisplayObject> waitShield_;  // on the stage while files are awaited
  engine::TimerHandle waitTimer_;
  std::optional<Request> heldChange_;
  std::optional<std::vector<std::string>> heldPreload_;
};

}  // namespace app
