// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/native_ui.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/utf8.h"

namespace engine {

namespace {

constexpr double kPadding = 8;
constexpr double kCaretWidth = 2;
constexpr double kBlinkMs = 500;
constexpr const char* kDefaultFont = "Neucha";
const Color kTextColor{0.1, 0.1, 0.1, 1};
const Color kPlaceholderColor{0.6, 0.6, 0.6, 1};
const Color kBoxColor{1, 1, 1, 1};
const Color kBorderColor{0.55, 0.55, 0.55, 1};

}  // namespace

class OverlayTextField;

// A phone's browser raises its on-screen keyboard only for an element of the
// page that takes text: the page shell's hidden input takes the focus while a
// field has it and hands what is typed on to the game (page.js).
void showPageKeyboard(bool shown) {
#if defined(__EMSCRIPTEN__)
  EM_ASM(
      {
        if (Module.brindShowKeyboard) Module.brindShowKeyboard($0 != 0);
      },
      shown ? 1 : 0);
#else
  static_cast<void>(shown);
#endif
}

// Owns the top layer the fields are drawn in and knows which field has the
// keyboard focus. One per NativeUi.
class TextFieldHost {
 public:
  TextFieldHost(Engine& engine, bool platformTextInput);
  ~TextFieldHost();
  TextFieldHost(const TextFieldHost&) = delete;
  TextFieldHost& operator=(const TextFieldHost&) = delete;

  std::shared_ptr<TextField> create(const std::shared_ptr<TextFieldHost>& self, double x, double y,
                                    double w, double h);
  // The layer, on top of the stage; made afresh when something took it away
  // (a scene that adopted it, a cleared stage).
  Group& layer();
  void focus(OverlayTextField* field);
  void blurred(OverlayTextField* field);
  void forget(OverlayTextField* field);

  Engine& engine;
  const bool platformTextInput;

 private:
  void onFrame(double now);
  std::shared_ptr<Group> layer_;
  std::vector<std::weak_ptr<OverlayTextField>> fields_;
  OverlayTextField* focused_ = nullptr;
  int frameListener_ = 0;
};

class OverlayTextField : public TextField, public std::enable_shared_from_this<OverlayTextField> {
 public:
  OverlayTextField(std::shared_ptr<TextFieldHost> host, double x0, double y0, double w, double h)
      : host_(std::move(host)) {
    x = x0;
    y = y0;
    width = w;
    height = h;
    font = kDefaultFont;
  }
  ~OverlayTextField() override { detach(); }

  const std::string& text() const override { return text_; }
  void setText(std::string text) override { text_ = std::move(text); }
  void setFocus(bool focused) override {
    if (removed_ || focused == focused_) return;
    if (focused) {
      host_->focus(this);
    } else {
      blur();
    }
  }
  bool hasFocus() const override { return focused_; }
  void setListener(std::function<void(const TextFieldEvent&)> listener) override {
    listener_ = std::move(listener);
  }
  void removeSelf() override { detach(); }

  // Called by the host, which has blurred the field that had the focus.
  void gainFocus() {
    focused_ = true;
    focusedAt_ = host_->engine.now();
    std::weak_ptr<OverlayTextField> weak = weak_from_this();
    host_->engine.setTextSink([weak](const std::string& typed) {
      if (auto field = weak.lock()) field->type(typed);
    });
    keyListener_ = host_->engine.addKeyListener([weak](const KeyEvent& key) {
      auto field = weak.lock();
      return field && field->key(key);
    });
    if (host_->platformTextInput) SDL_StartTextInput();
    showPageKeyboard(true);
    emit(TextFieldEvent::Phase::Began);
  }

  void blur() {
    if (!focused_) return;
    focused_ = false;
    host_->engine.setTextSink(nullptr);
    host_->engine.removeKeyListener(keyListener_);
    keyListener_ = 0;
    if (host_->platformTextInput) SDL_StopTextInput();
    showPageKeyboard(false);
    host_->blurred(this);
    emit(TextFieldEvent::Phase::Ended);
  }

  // Brings the drawn field in line with its public members.
  void sync(Group& layer, double now) {
    if (!view_ || view_->isRemoved() || view_->parent() != &layer) build(layer);
    view_->x = x;
    view_->y = y;
    view_->isVisible = isVisible;
    box_->setWidth(width);
    box_->setHeight(height);
    double inner = std::max(0.0, width - 2 * kPadding);
    clip_->setWidth(inner);
    clip_->setHeight(height);

    bool empty = text_.empty();
    const std::string& shown = empty ? placeholder : text_;
    const std::string& face = font.empty() ? std::string(kDefaultFont) : font;
    if (label_->text() != shown) label_->setText(shown);
    if (label_->font() != face) label_->setFont(face);
    if (label_->fontSize() != fontSize) label_->setFontSize(fontSize);
    label_->fill = empty ? kPlaceholderColor : kTextColor;

    // Long text scrolls left so that its end and the caret stay in view.
    double textWidth = empty ? 0 : label_->width();
    double overflow = std::max(0.0, textWidth + kCaretWidth - inner);
    label_->x = -inner / 2 - overflow;
    caret_->x = label_->x + textWidth + kCaretWidth / 2;
    caret_->setHeight(fontSize * 1.1);
    caret_->isVisible = focused_ && std::fmod(now - focusedAt_, 2 * kBlinkMs) < kBlinkMs;
  }

 private:
  void build(Group& layer) {
    if (view_) view_->removeSelf();
    view_ = newGroup(&layer);
    view_->name = "textField";
    box_ = newRoundedRect(view_.get(), 0, 0, width, height, 6);
    box_->fill = kBoxColor;
    box_->strokeColor = kBorderColor;
    box_->strokeWidth = 1;
    std::weak_ptr<OverlayTextField> weak = weak_from_this();
    box_->addTouchListener([weak](TouchEvent& event) {
      auto field = weak.lock();
      if (field && event.phase == TouchEvent::Phase::Ended) field->setFocus(true);
      return true;  // a field swallows the touches on it, as a native one does
    });
    clip_ = newContainer(view_.get(), width, height);
    label_ = newText(clip_.get(), text_, 0, 0, font.empty() ? kDefaultFont : font, fontSize);
    label_->anchorX = 0;
    caret_ = newRect(clip_.get(), 0, 0, kCaretWidth, fontSize * 1.1);
    caret_->fill = kTextColor;
  }

  void type(const std::string& typed) {
    if (typed.empty()) return;
    text_ += typed;
    emit(TextFieldEvent::Phase::Editing);
  }

  bool key(const KeyEvent& key) {
    if (!key.down) return key.name == "backspace" || key.name == "enter";
    if (key.name == "backspace") {
      if (text_.empty()) return true;
      text_.erase(utf8::lastCharacterStart(text_));  // a character, not a byte of it
      emit(TextFieldEvent::Phase::Editing);
      return true;
    }
    if (key.name == "enter") {
      emit(TextFieldEvent::Phase::Submitted);
      return true;
    }
    return false;
  }

  void emit(TextFieldEvent::Phase phase) {
    std::weak_ptr<OverlayTextField> weak = weak_from_this();
    host_->engine.post([weak, phase, text = text_] {
      auto field = weak.lock();
      if (!field || field->removed_ || !field->listener_) return;
      auto listener = field->listener_;  // it may replace itself
      listener(TextFieldEvent{phase, text});
    });
  }

  void detach() {
    if (removed_) return;
    blur();
    removed_ = true;
    if (view_) view_->removeSelf();
    view_.reset();
    host_->forget(this);
  }

  std::shared_ptr<TextFieldHost> host_;
  std::string text_;
  std::function<void(const TextFieldEvent&)> listener_;
  bool focused_ = false;
  bool removed_ = false;
  int keyListener_ = 0;
  double focusedAt_ = 0;
  std::shared_ptr<Group> view_;
  std::shared_ptr<RoundedRect> box_;
  std::shared_ptr<Container> clip_;
  std::shared_ptr<Text> label_;
  std::shared_ptr<Rect> caret_;
};

// ---- The host

TextFieldHost::TextFieldHost(Engine& e, bool textInput) : engine(e), platformTextInput(textInput) {}

TextFieldHost::~TextFieldHost() {
  engine.removeEnterFrameListener(frameListener_);
  if (layer_) layer_->removeSelf();
}

std::shared_ptr<TextField> TextFieldHost::create(const std::shared_ptr<TextFieldHost>& self,
                                                 double x, double y, double w, double h) {
  auto field = std::make_shared<OverlayTextField>(self, x, y, w, h);
  fields_.push_back(field);
  // Fields follow their frames (caret, placement) only while there are any:
  // without one, a still screen asks the loop for nothing.
  if (frameListener_ == 0) {
    frameListener_ = engine.addEnterFrameListener([this](double now) { onFrame(now); });
  }
  field->sync(layer(), engine.now());
  return field;
}

Group& TextFieldHost::layer() {
  Group& stage = engine.stage();
  if (!layer_ || layer_->isRemoved() || layer_->parent() != &stage) {
    if (layer_) layer_->removeSelf();
    layer_ = newGroup(&stage);
    layer_->name = "textFields";
  } else if (stage.child(stage.numChildren() - 1) != layer_.get()) {
    stage.toFront(layer_.get());
  }
  return *layer_;
}

void TextFieldHost::focus(OverlayTextField* field) {
  if (focused_ && focused_ != field) focused_->blur();
  focused_ = field;
  field->gainFocus();
}

void TextFieldHost::blurred(OverlayTextField* field) {
  if (focused_ == field) focused_ = nullptr;
}

void TextFieldHost::forget(OverlayTextField* field) {
  if (focused_ == field) focused_ = nullptr;
  std::erase_if(fields_, [field](const std::weak_ptr<OverlayTextField>& weak) {
    auto live = weak.lock();
    return !live || live.get() == field;
  });
  if (fields_.empty() && layer_) {
    layer_->removeSelf();
    layer_.reset();
  }
}

void TextFieldHost::onFrame(double now) {
  std::erase_if(fields_,
                [](const std::weak_ptr<OverlayTextField>& weak) { return weak.expired(); });
  if (fields_.empty()) {
    engine.removeEnterFrameListener(frameListener_);
    frameListener_ = 0;
    return;
  }
  Group& top = layer();
  for (const auto& weak : fields_) {
    if (auto field = weak.lock()) field->sync(top, now);
  }
}

// ---- In a window

SdlNativeUi::SdlNativeUi(Engine& engine, SDL_Window* window)
    : engine_(engine), window_(window), fields_(std::make_shared<TextFieldHost>(engine, true)) {}

SdlNativeUi::~SdlNativeUi() = default;

void SdlNativeUi::showAlert(const std::string& title, const std::string& message,
                            const std::vector<std::string>& buttons,
                            std::function<void(int choice)> onChoice) {
  std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < labels.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == labels.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, static_cast<int>(i), labels[i].c_str()});
  }
  SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,    window_,     title.c_str(), message.c_str(),
                         static_cast<int>(data.size()), data.data(), nullptr};
  int choice = 0;
  if (SDL_ShowMessageBox(&box, &choice) != 0) {
    std::fprintf(stderr, "alert: %s: %s\n", title.c_str(), message.c_str());
    choice = 0;
  } else if (choice < 0) {
    choice = static_cast<int>(labels.size()) - 1;  // closed by the window manager
  }
  engine_.post([onChoice = std::move(onChoice), choice] {
    if (onChoice) onChoice(choice);
  });
}

bool SdlNativeUi::openUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  log::warning("cannot open %s: %s", url.c_str(), SDL_GetError());
  return false;
}

std::shared_ptr<TextField> SdlNativeUi::newTextField(double x, double y, double w, double h) {
  return fields_->create(fields_, x, y, w, h);
}

void SdlNativeUi::setWindowTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

// ---- Without a window

HeadlessNativeUi::HeadlessNativeUi(Engine& engine)
    : engine_(engine), fields_(std::make_shared<TextFieldHost>(engine, false)) {}

HeadlessNativeUi::~HeadlessNativeUi() = default;

void HeadlessNativeUi::showAlert(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttons,
                                 std::function<void(int choice)> onChoice) {
  std::fprintf(stderr, "alert: %s: %s\n", title.c_str(), message.c_str());
  alerts_.push_back({title, message, buttons});
  engine_.post([onChoice = std::move(onChoice)] {
    if (onChoice) onChoice(0);
  });
}

bool HeadlessNativeUi::openUrl(const std::string& url) {
  urls_.push_back(url);
  return true;
}

std::shared_ptr<TextField> HeadlessNativeUi::newTextField(double x, double y, double w, double h) {
  return fields_->create(fields_, x, y, w, h);
}

}  // namespace engine
