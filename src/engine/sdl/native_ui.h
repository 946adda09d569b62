// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes, opening addresses and the single-line text entry field.
//
// The text field is drawn by the engine itself, as display objects in a layer
// named "textFields" that it keeps on top of the stage: a rounded box
// ("textField" group), the text (or the grey placeholder while it is empty)
// and a blinking caret while it has the keyboard focus. Touching the box gives
// it the focus. While focused, typed text arrives through Engine::setTextSink
// and the keys "backspace" and "enter" through a key listener; enter submits.
// Its events reach the listener on the event thread, posted, never from
// inside the call that caused them: Began when it gains the focus, Editing
// after each change of the text by typing, Submitted on enter, Ended when it
// loses the focus. setText() sends no event.
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"

struct SDL_Window;

namespace engine {

class Engine;
class TextFieldHost;

// In a window: SDL message boxes, SDL_OpenURL, and the platform's text input
// (the IME) switched on while a field has the focus.
class SdlNativeUi : public NativeUi {
 public:
  // window: the parent of the message boxes (may be nullptr).
  SdlNativeUi(Engine& engine, SDL_Window* window);
  ~SdlNativeUi() override;

  // Blocks until a button is chosen; without a display, the message goes to
  // stderr and the first button counts as chosen.
  void showAlert(const std::string& title, const std::string& message,
                 const std::vector<std::string>& buttons,
                 std::function<void(int choice)> onChoice) override;
  bool openUrl(const std::string& url) override;
  std::shared_ptr<TextField> newTextField(double x, double y, double w, double h) override;
  void setWindowTitle(const std::string& title) override;

 private:
  Engine& engine_;
  SDL_Window* window_;
  std::shared_ptr<TextFieldHost> fields_;
};

// Without a window: alerts go to stderr and are answered with the first
// button; addresses are not opened. Both are recorded for tests to read.
class HeadlessNativeUi : public NativeUi {
 public:
  explicit HeadlessNativeUi(Engine& engine);
  ~HeadlessNativeUi() override;

  struct Alert {
    std::string title, message;
    std::vector<std::string> buttons;
  };
  void showAlert(const std::string& title, const std::string& message,
                 const std::vector<std::string>& buttons,
                 std::function<void(int choice)> onChoice) override;
  // Records the address and reports it as opened.
  bool openUrl(const std::string& url) override;
  std::shared_ptr<TextField> newTextField(double x, double y, double w, double h) override;
  void setWindowTitle(const std::string& title) override { title_ = title; }

  const std::vector<Alert>& alerts() const { return alerts_; }
  const std::vector<std::string>& openedUrls() const { return urls_; }
  const std::string& windowTitle() const { return title_; }

 private:
  Engine& engine_;
  std::shared_ptr<TextFieldHost> fields_;
  std::vector<Alert> alerts_;
  std::vector<std::string> urls_;
  std::string title_;
};

}  // namespace engine
