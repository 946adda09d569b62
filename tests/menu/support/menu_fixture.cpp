#include "menu/support/menu_fixture.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/global_operations.h"

namespace menu_test {

// ---- RecordingAudio

engine::AudioHandle RecordingAudio::load(const std::string& file) {
  files.push_back(file);
  return engine::AudioHandle{static_cast<int>(files.size())};
}

std::string RecordingAudio::fileOf(engine::AudioHandle handle) const {
  if (handle.id < 1 || static_cast<size_t>(handle.id) > files.size()) return {};
  return files[static_cast<size_t>(handle.id - 1)];
}

int RecordingAudio::play(engine::AudioHandle handle, engine::PlayOptions options) {
  const std::string file = fileOf(handle);
  if (file.empty()) return 0;
  const int channel = options.channel != 0 ? options.channel : nextChannel_++;
  plays.push_back({file, channel, options.loops});
  playing[channel] = file;
  return channel;
}

void RecordingAudio::stop(int channel) {
  if (channel == 0) {
    playing.clear();
  } else {
    playing.erase(channel);
  }
}

std::vector<std::string> RecordingAudio::nowPlaying() const {
  std::vector<std::string> out;
  for (const auto& [channel, file] : playing) out.push_back(file);
  return out;
}

int RecordingAudio::timesPlayed(const std::string& file) const {
  return static_cast<int>(
      std::count_if(plays.begin(), plays.end(), [&](const Play& p) { return p.file == file; }));
}

void RecordingAudio::clearRecords() {
  plays.clear();
  rewound.clear();
  disposed.clear();
  playing.clear();
  overall = 1;
  ambient = false;
}

RecordingAudio& sharedAudio() {
  static RecordingAudio audio;
  return audio;
}

// ---- MenuFixture

MenuFixture::MenuFixture() {
  audio.clearRecords();
  engine.audio = &audio;
  engine.ui = &ui;
  ctx.navigator.changeScene = [this](const nlohmann::json& params, const std::string& scene) {
    changes.push_back({params, scene});
  };
  ctx.navigator.showAdvertisement = [this](int period) { advertisements.push_back(period); };
  ctx.navigator.showInterBanner = [this] { app::showInterBanner(ctx); };
  hooks.allowNotifications = [this](menu::MenuScene&) { ++notificationOffers; };
}

MenuFixture::~MenuFixture() {
  if (scene_) scene_->root()->removeSelf();
  scene_.reset();
  engine.audio = nullptr;
  engine.ui = nullptr;
}

menu::MenuScene& MenuFixture::open() {
  if (scene_) scene_->root()->removeSelf();
  scene_.reset();
  return show(menu::MenuScene::create(ctx, hooks));
}

menu::MenuScene& MenuFixture::show(std::shared_ptr<menu::MenuScene> scene) {
  if (scene_) scene_->root()->removeSelf();
  scene_ = std::move(scene);
  engine.stage().insert(scene_->root());
  return *scene_;
}

namespace {
engine::DisplayObject* findIn(const engine::DisplayObject& object, const std::string& name) {
  const auto* group = dynamic_cast<const engine::Group*>(&object);
  if (!group) return nullptr;
  for (const auto& child : group->children()) {
    if (child->name == name) return child.get();
    if (auto* found = findIn(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

engine::DisplayObject* MenuFixture::find(const std::string& name) const {
  return scene_ ? findIn(*scene_->root(), name) : nullptr;
}

engine::DisplayObject& MenuFixture::get(const std::string& name) const {
  auto* object = find(name);
  if (!object) throw std::logic_error("the menu shows no " + name);
  return *object;
}

std::pair<double, double> MenuFixture::centreOf(const std::string& name) const {
  const auto bounds = get(name).contentBounds();
  return {(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2};
}

void MenuFixture::tap(const std::string& name) {
  const auto [x, y] = centreOf(name);
  press(x, y, 0, 0, 0);
}

void MenuFixture::press(double x, double y, double dx, double dy, int steps) {
  using Phase = engine::TouchEvent::Phase;
  engine.injectTouch(Phase::Began, x, y);
  engine.runFrame();
  for (int i = 1; i <= steps; ++i) {
    engine.injectTouch(Phase::Moved, x + dx * i / steps, y + dy * i / steps);
    engine.runFrame();
  }
  engine.injectTouch(Phase::Ended, x + dx, y + dy);
  engine.runFrame();
}

}  // namespace menu_test
