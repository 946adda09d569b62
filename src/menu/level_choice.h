// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level choice: every campaign level on pages of 5 × 3 tiles in a
// horizontally dragged view, one page per drag, with a bullet per page that
// lights up for the page shown. It opens on the page of the last completed
// level.
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/focus_ring.h"
#include "app/key_bindings.h"
#include "engine/display.h"
#include "engine/scroll_view.h"

namespace menu {

class MenuScene;

inline constexpr double kPageScrollMs = 300;
inline constexpr double kBulletFadeOutMs = 200;
inline constexpr double kBulletFadeInDelayMs = 150;
inline constexpr double kBulletFadeInMs = 200;
inline constexpr double kDragHandOff = 5;  // a touch that moves further becomes a drag
inline constexpr double kEmptySlotAlpha = 0.3;

// Every picture the level choice draws, the tiles in all their states, for
// loading them before it opens.
std::vector<std::string> levelChoicePictures(const app::AppContext& ctx);

class LevelChoice {
 public:
  // Empties the content layer and builds the view into it.
  explicit LevelChoice(MenuScene& scene);
  ~LevelChoice();
  LevelChoice(const LevelChoice&) = delete;
  LevelChoice& operator=(const LevelChoice&) = delete;

  int pages() const { return pages_; }
  // The remembered resting position of the pages: 0, -W, -2W, ...
  double restX() const { return rest_; }
  engine::ScrollView& scrollView() const { return *scroll_; }
  // The highlighted bullet of page p (from 1).
  engine::DisplayObject& highlightedBullet(int page) const { return *highlighted_[page - 1]; }

  // The scroll view's listener: settles the pages when a drag ends.
  void chooseGameListener(const engine::ScrollEvent& event);

  // The page shown (from 1), and a turn by `pages` as a drag makes one: the
  // same 300 ms slide and bullets. Past the first or last page nothing moves.
  int shownPage() const;
  void turnPage(int pages);
  // The keyboard's targets: the shown page's tiles and the menu button (the
  // page arrows are the mouse's; the keys turn pages themselves).
  std::vector<engine::ObjectPtr> keyTargets() const;
  // Left and Right past a page's edge turn the page, the focus carried to the
  // same row on the new page; Page Up/Down and the wheel turn it at once.
  bool keyAction(app::Action action, app::FocusRing& ring);

 private:
  void addTile(int slot);
  void addIcons(engine::Group& content, double x, double y, int slot);
  void addBullets(int page);
  void showPage(int index);
  void addPageArrows();  // 0 for page 1, -1 for page 2, ...
  void onTileTouch(engine::TouchEvent& event, int slot);

  MenuScene& scene_;
  int levels_ = 0, pages_ = 1;
  double pageWidth_ = 0;
  double rest_ = 0;
  double dragStart_ = 0;  // where the content was when the present drag began
  std::shared_ptr<engine::ScrollView> scroll_;
  std::vector<std::shared_ptr<engine::DisplayObject>> highlighted_;
  // The tiles' handlers hold this weakly: a touch still under way when the
  // view is replaced finds the view gone and does nothing.
  std::shared_ptr<LevelChoice*> self_ = std::make_shared<LevelChoice*>(this);
};

}  // namespace menu
