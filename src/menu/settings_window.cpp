// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/settings_window.h"

#include <algorithm>

#include "app/focus_ring.h"
#include "app/global_operations.h"
#include "app/integrity_hash.h"
#include "boards/sprite_sheets.h"
#include "menu/menu_scene.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/modal_backdrop.h"
#include "widgets/title_shadows.h"

namespace menu {

namespace {

// The window's contents over its frame; drawn again in place without a click.
void drawSettings(MenuScene& scene, WithClick click);

constexpr double kCloseAreaSize = 100;
constexpr const char* kInk = "5a3a1e";  // dark ink: both windows are pale parchment

constexpr double kTitleSize = 46, kTitleAbove = 270;
constexpr double kChooseSize = 34, kChooseAbove = 112;
constexpr double kSwitchLineAbove = 200, kSwitchLabelSize = 36;
constexpr double kSoundsLabelLeft = -315, kSoundSwitchX = -95;
constexpr double kMusicLabelLeft = 25, kMusicSwitchX = 235;

// The language line, between the switches and the background grid: its label
// under the sounds' label, then each language named in its own words.
constexpr double kLanguageLineAbove = 146, kLanguageLabelSize = 30;
constexpr double kLanguageChoiceWidth = 150, kLanguageChoiceHeight = 36;
constexpr double kLanguageChoiceSize = 26;
struct LanguageChoice {
  const char* code;
  const char* name;
  double x;  // from the screen's centre
};
constexpr LanguageChoice kLanguages[] = {{"ru", "Русский", -20}, {"en", "English", 150}};
constexpr engine::Color kChosenFill{0.33, 0.55, 0.2, 1};  // the green of a switch that is on
constexpr engine::Color kOtherFill{0.55, 0.42, 0.26, 0.25};
constexpr engine::Color kChoiceStroke{0.35, 0.23, 0.12, 1};

constexpr double kGridWidth = 597, kGridHeight = 347, kGridBelow = 90;
constexpr const char* kGridMask = "images/settings-bg-var-mask.png";
constexpr const char* kGridPicture = "settings-bg-var";  // a name for AppContext::image
constexpr const char* kCheckPicture = "galko";
// The close area reaches 307 + 50 = 357 right of the centre, just inside the picture's half width
// of 363.
const WindowFrame kSettingsFrame{"settings-window", 726, 648, 307, 285};
constexpr int kGridColumns = 5;
// Areas of 115 at a pitch of 120 leave 5 between neighbours, so no touch falls in two of them.
constexpr double kAreaSize = 115, kAreaPitch = 120, kFirstAreaLeft = 240, kFirstAreaAbove = 30;
constexpr double kCheckSize = 43, kCheckOffset = 45;

// An invisible rectangle that still takes touches.
std::shared_ptr<engine::Rect> touchArea(engine::Group& parent, double x, double y, double size,
                                        const std::string& name) {
  auto area = tinkerloom::newRect(&parent, x, y, size, size);
  area->alpha = 0;
  area->isHitTestable = true;
  area->name = name;
  return area;
}

std::shared_ptr<tinkerloom::Text> windowText(MenuScene& scene, const std::string& key, double size,
                                             double x, double y) {
  auto& ctx = scene.context();
  auto text = tinkerloom::newText(&scene.guiLayer(), ctx.services.text(key), x, y,
                                  ctx.layout.fonts.neucha, size);
  text->name = key;
  tinkerloom::setHexColor(*text, kInk);
  return text;
}

std::shared_ptr<engine::Sprite> newSwitch(MenuScene& scene, double x, double y, int64_t flag,
                                          const std::string& name) {
  auto sprite =
      engine::newSprite(&scene.guiLayer(), scene.switchSheet(), boards::sheets::switchLooks());
  sprite->x = x;
  sprite->y = y;
  sprite->name = name;
  sprite->setSequence(switchSequence(flag, scene.context().services.lang));
  return sprite;
}

void toggleSound(MenuScene& scene, engine::Sprite& sprite) {
  const int64_t flag = scene.soundFlag() == 1 ? 0 : 1;
  scene.context().services.settings->setSetting("nosound", flag == 1 ? 0 : 1);
  scene.setSound(flag == 1);
  sprite.setSequence(switchSequence(flag, scene.context().services.lang));
  // With the new flag: switching sounds off is already silent.
  scene.click();
}

void toggleMusic(MenuScene& scene, engine::Sprite& sprite) {
  const int64_t flag = scene.musicFlag() == 1 ? 0 : 1;
  scene.context().services.settings->setSetting("nomusic", flag == 1 ? 0 : 1);
  scene.setMusic(flag == 1);
  sprite.setSequence(switchSequence(flag, scene.context().services.lang));
  scene.click();
}

void placeCheckMark(const MenuScene& scene, engine::DisplayObject& mark, int64_t style) {
  const Point centre = styleAreaCentre(scene, style);
  // Up and to the right, over the area's corner: the mark's centre is 45 from the area's centre
  // each way, the area's edge 57.5.
  mark.x = centre.x + kCheckOffset;
  mark.y = centre.y - kCheckOffset;
}

// Stored with its hash in one update, so the board screens accept it; the
// menu keeps its own background. Silent, and the window stays open.
void bgSelector(MenuScene& scene, engine::DisplayObject& mark, int64_t style) {
  auto& ctx = scene.context();
  scene.setStyle(style);
  if (ctx.services.hashes) app::writeStyle(*ctx.services.settings, *ctx.services.hashes, style);
  placeCheckMark(scene, mark, style);
}

// Runs `action` on the scene when a touch on `object` ends, if the scene is
// still there.
void onReleaseIn(MenuScene& scene, engine::DisplayObject& object,
                 std::function<void(MenuScene&)> action) {
  // The object sits in the scene's own layer and keeps this listener, so a strong pointer here
  // would make a cycle that keeps the scene alive. The scene must already be owned by a
  // shared_ptr, or the weak pointer is empty and the action does not run.
  std::weak_ptr<MenuScene> weak = scene.weak_from_this();
  onRelease(object, [weak, action = std::move(action)] {
    if (auto self = weak.lock()) action(*self);
  });
}

void drawSwitches(MenuScene& scene) {
  const auto& ctx = scene.context();
  const double y = ctx.layout.center_y - kSwitchLineAbove;
  for (auto [key, left] :
       {std::pair{"game_sounds", kSoundsLabelLeft}, std::pair{"game_music", kMusicLabelLeft}}) {
    auto label = windowText(scene, key, kSwitchLabelSize, 0, y);
    tinkerloom::setReferencePoint(*label, "center-left");
    label->x = ctx.layout.center_x + left;
  }
  auto sound =
      newSwitch(scene, ctx.layout.center_x + kSoundSwitchX, y, scene.soundFlag(), "sound-switch");
  onReleaseIn(scene, *sound, [sprite = sound.get()](MenuScene& s) { toggleSound(s, *sprite); });
  auto music =
      newSwitch(scene, ctx.layout.center_x + kMusicSwitchX, y, scene.musicFlag(), "music-switch");
  onReleaseIn(scene, *music, [sprite = music.get()](MenuScene& s) { toggleMusic(s, *sprite); });
}

// The window drawn again over the main view drawn again: every text of both
// in the new language, and the stored choice for the next start.
void pickLanguage(MenuScene& scene, const std::string& code) {
  scene.click();
  if (code == scene.context().services.lang) return;
  app::chooseLanguage(scene.context(), code);
  scene.closeWindows();
  scene.showMainView(MenuScene::Offer::Nothing);
  drawSettings(scene, WithClick::No);
}

void drawLanguageChoice(MenuScene& scene) {
  auto& ctx = scene.context();
  const double y = ctx.layout.center_y - kLanguageLineAbove;
  auto label = windowText(scene, "language", kLanguageLabelSize, 0, y);
  tinkerloom::setReferencePoint(*label, "center-left");
  label->x = ctx.layout.center_x + kSoundsLabelLeft;
  for (const auto& language : kLanguages) {
    const bool chosen = ctx.services.lang == language.code;
    auto face = tinkerloom::newRoundedRect(&scene.guiLayer(), ctx.layout.center_x + language.x, y,
                                           kLanguageChoiceWidth, kLanguageChoiceHeight,
                                           kLanguageChoiceHeight / 2);
    face->fill = chosen ? kChosenFill : kOtherFill;
    face->strokeColor = kChoiceStroke;
    face->strokeWidth = 2;
    face->name = std::string("language-") + language.code;
    face->fields["chosen"] = chosen;
    auto name = tinkerloom::newText(&scene.guiLayer(), language.name, face->x, face->y - 1,
                                    ctx.layout.fonts.neucha, kLanguageChoiceSize);
    name->name = face->name + "-label";
    if (chosen) {
      tinkerloom::setColor(*name, 255, 250, 230);
    } else {
      tinkerloom::setHexColor(*name, kInk);
    }
    const std::string code = language.code;
    onReleaseIn(scene, *face, [code](MenuScene& s) { pickLanguage(s, code); });
  }
}

void drawBackgroundGrid(MenuScene& scene) {
  auto& ctx = scene.context();
  auto& gui = scene.guiLayer();
  auto grid = tinkerloom::newImageRect(&gui, ctx.layout.image(kGridPicture, ".jpg"), kGridWidth,
                                       kGridHeight);
  grid->x = ctx.layout.center_x;
  grid->y = ctx.layout.center_y + kGridBelow;
  grid->mask = engine::Mask{kGridMask};
  grid->name = "bg-grid";

  std::vector<std::shared_ptr<engine::Rect>> areas;
  for (int64_t style = 1; style <= app::kStyleCount; ++style) {
    const Point centre = styleAreaCentre(scene, style);
    areas.push_back(
        touchArea(gui, centre.x, centre.y, kAreaSize, "bg-area-" + std::to_string(style)));
  }
  // Above the areas, so it is seen; it takes no touch of its own.
  auto mark =
      tinkerloom::newImageRect(&gui, ctx.layout.image(kCheckPicture), kCheckSize, kCheckSize);
  mark->name = "check-mark";
  placeCheckMark(scene, *mark, scene.current_style());
  for (int64_t style = 1; style <= app::kStyleCount; ++style) {
    onReleaseIn(scene, *areas[static_cast<size_t>(style - 1)],
                [mark = mark.get(), style](MenuScene& s) { bgSelector(s, *mark, style); });
  }
}

}  // namespace

std::vector<std::string> settingsWindowPictures(const app::AppContext& ctx) {
  return {widgets::kOverlayPicture,
          ctx.layout.image(kSettingsFrame.picture),
          boards::sheets::switch_().open(ctx.layout.graphicsX2)->file,
          ctx.layout.image(kGridPicture, ".jpg"),
          kGridMask,
          ctx.layout.image(kCheckPicture)};
}

std::string switchSequence(int64_t flag, const std::string& lang) {
  return boards::sheets::switchLook(flag, lang);
}

Point styleAreaCentre(const MenuScene& scene, int64_t style) {
  const auto& ctx = scene.context();
  const int64_t row = (style - 1) / kGridColumns, column = (style - 1) % kGridColumns;
  return {ctx.layout.center_x - kFirstAreaLeft + kAreaPitch * static_cast<double>(column),
          ctx.layout.center_y - kFirstAreaAbove + kAreaPitch * static_cast<double>(row)};
}

void drawWindowFrame(MenuScene& scene, const WindowFrame& frame, WithClick click) {
  auto& ctx = scene.context();
  auto& gui = scene.guiLayer();
  auto overlay = widgets::addOverlay(ctx, gui, "window-overlay", widgets::Swallow::Touches);
  if (click == WithClick::Yes) scene.click();

  auto window =
      tinkerloom::newImageRect(&gui, ctx.layout.image(frame.picture), frame.width, frame.height);
  window->x = ctx.layout.center_x;
  window->y = ctx.layout.center_y;
  window->name = "window-picture";
  auto close = touchArea(gui, ctx.layout.center_x + frame.closeDx,
                         ctx.layout.center_y - frame.closeUp, kCloseAreaSize, "close-area");
  onReleaseIn(scene, *close, [](MenuScene& s) {
    s.click();
    s.closeWindows();
  });
  // Escape presses the close area; the arrows, Tab and Enter work whatever
  // the window draws into guiLayer after its frame.
  std::weak_ptr<engine::Group> weakGui =
      std::static_pointer_cast<engine::Group>(gui.shared_from_this());
  app::joinWindowKeys(
      ctx, *overlay, gui,
      [weakGui, overlayAt = overlay.get(), closeAt = close.get()] {
        auto layer = weakGui.lock();
        if (!layer) return std::vector<engine::ObjectPtr>{};
        auto targets = app::touchTargetsIn(
            *layer, [overlayAt](const engine::DisplayObject& o) { return &o == overlayAt; });
        // What the window offers first, the close area last.
        std::stable_partition(targets.begin(), targets.end(),
                              [closeAt](const engine::ObjectPtr& o) { return o.get() != closeAt; });
        return targets;
      },
      close);
}

void showSettings(MenuScene& scene) {
  drawSettings(scene, WithClick::Yes);
}

namespace {

void drawSettings(MenuScene& scene, WithClick click) {
  const auto& ctx = scene.context();
  drawWindowFrame(scene, kSettingsFrame, click);
  widgets::shadowWindowTitle(*windowText(scene, "game_pref", kTitleSize, ctx.layout.center_x,
                                         ctx.layout.center_y - kTitleAbove));
  windowText(scene, "bg_choose", kChooseSize, ctx.layout.center_x,
             ctx.layout.center_y - kChooseAbove);
  drawSwitches(scene);
  drawLanguageChoice(scene);
  drawBackgroundGrid(scene);
}

}  // namespace

}  // namespace menu
