// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows that end a board: the small panel with one or two lines of
// text, and one or two buttons drawn from the button sheet, over the overlay
// of widgets/modal_backdrop.h.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/key_bindings.h"
#include "engine/display.h"
#include "tinkerloom/display_extensions.h"

namespace screens {

inline constexpr double kPanelWidth = 506;
inline constexpr double kPanelHeight = 327;
inline constexpr double kPanelFadeInMs = 200;
inline constexpr double kWindowButtonScale = 0.9;
inline constexpr double kWindowButtonTextSize = 26;
inline constexpr double kDimmedAlpha = 0.3;
// The panel's dashed inner frame, from the panel's centre: everything in the
// window stays inside it.
inline constexpr double kInnerFrameHalfWidth = 229;
inline constexpr double kInnerFrameTop = -139.5, kInnerFrameBottom = 136.5;

struct WindowLine {
  std::string text;
  double size = 42;
};

struct WindowButton {
  std::string name;  // of the button sprite, for tests and the dump
  std::string label;
  std::function<void()> action;  // run when the touch on it ends
  bool enabled = true;           // a disabled button is dimmed and does nothing
};

struct ResultWindow {
  std::string name = "result-window";
  nlohmann::json fields = nlohmann::json::object();  // what the window is about
  std::vector<WindowLine> lines;                     // top to bottom
  std::vector<WindowButton> buttons;                 // left to right; one sits in the middle
  double centerY = 0;
  bool fadeIn = false;
  // A small line between the texts and the buttons ("New record!"); the other
  // lines keep the places they have without it.
  std::string mark;
  std::string markName = "new-record";  // the mark's name in the dump
  // The button Escape presses (none when no button has this name); the
  // arrows, Tab and Enter work every enabled button.
  std::string backButton = "window-menu-button";
  std::vector<app::Action> backActions = {app::Action::Back};
  // The button Enter presses while the focus ring is not shown: the one named
  // here, or without a name the first enabled button (what the window is
  // for: Next, Start, Resume, Continue, a question's yes).
  std::string enterButton;
  // More controls between the lines and the buttons (the pause window's
  // switches). With it the lines start at the top of the panel whatever their
  // number; what it returns takes the focus after the buttons.
  std::function<std::vector<engine::ObjectPtr>(engine::Group& window)> content;
};

// The panel with its lines and buttons, centred across the screen at
// window.centerY, on top of `layer`.
std::shared_ptr<engine::Group> showResultWindow(app::AppContext& ctx, engine::Group& layer,
                                                const ResultWindow& window);

// The small line of a result that beat records, naming them ("New record:
// longest game!", "New records: best score, most boards!"); empty for none.
// `beaten` holds the texts' keys of the records' names.
std::string newRecordMark(const app::AppContext& ctx, const std::vector<std::string>& beaten);

// A sprite button of the button sheet's "def-button" frame with a label; it
// acts when a touch on it ends and consumes the touch.
// `scale` makes a smaller button for a window's lesser choices.
std::shared_ptr<engine::Group> addWindowButton(app::AppContext& ctx, engine::Group& parent,
                                               const WindowButton& button, double x, double y,
                                               double scale = kWindowButtonScale);

}  // namespace screens
