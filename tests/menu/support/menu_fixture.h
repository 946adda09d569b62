// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu scene on a hand-built context: a manual-clock engine, a temporary
// settings store, recorded scene changes, advertisement requests, opened
// addresses and sounds, and hooks that count their calls.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_sounds.h"
#include "boards/support/board_context.h"
#include "engine/services.h"
#include "menu/menu_scene.h"
#include "support/recording_audio.h"
#include "support/scene_change.h"

namespace menu_test {

using brind_test::RecordingAudio;

// Records the addresses it is asked to open; `opens` says whether it can.
class RecordingUi : public engine::NativeUi {
 public:
  void showAlert(const std::string&, const std::string&, const std::vector<std::string>&,
                 std::function<void(int)>) override {}
  bool openUrl(const std::string& url) override {
    urls.push_back(url);
    return opens;
  }
  std::shared_ptr<engine::TextField> newTextField(double, double, double, double) override {
    return nullptr;
  }
  std::vector<std::string> urls;
  bool opens = true;
};

using brind_test::SceneChange;

class MenuFixture {
 public:
  MenuFixture();
  ~MenuFixture();

  boards_test::BoardContext board;
  app::AppContext& ctx = board.ctx;
  engine::Engine& engine = board.engine;
  app::SettingsStore& settings() { return board.settings(); }
  RecordingAudio audio;
  app::GameSounds sounds{&audio};
  RecordingUi ui;
  std::vector<SceneChange> changes;
  std::vector<int> advertisements;  // the period of each request
  int notificationOffers = 0;
  menu::MenuHooks hooks;  // counting notifications by default; tests may add more

  // Builds a fresh menu on the stage (the previous one goes).
  menu::MenuScene& open();
  // Puts a menu built elsewhere (by the scene module) on the stage instead.
  menu::MenuScene& show(std::shared_ptr<menu::MenuScene> scene);
  menu::MenuScene& scene() const { return *scene_; }

  engine::DisplayObject* find(const std::string& name) const;
  engine::DisplayObject& get(const std::string& name) const;  // throws when absent
  bool has(const std::string& name) const { return find(name) != nullptr; }
  // The centre of a named object in content coordinates.
  std::pair<double, double> centreOf(const std::string& name) const;

  // A tap at the centre of a named object, and a touch that moves by (dx, dy)
  // in `steps` frames before it ends; both handled at once.
  void tap(const std::string& name);
  void press(double x, double y, double dx, double dy, int steps = 4);
  // Lets `ms` of engine time pass.
  void wait(double ms) { engine.advance(ms); }

 private:
  std::shared_ptr<menu::MenuScene> scene_;
};

}  // namespace menu_test
