// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform services the engine offers besides the display tree, as
// interfaces: a real implementation on SDL2 and a headless one beside each.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"

namespace engine {

class Engine;

// ---- Drawing -------------------------------------------------------------

struct CapturedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the stage for the current content area and presents it.
  virtual void render(const Group& stage) = 0;
  // The last drawn frame, in window pixels.
  virtual CapturedImage capture() = 0;
  // Saves the last frame; format by extension (.png, .jpg); quality 0..1 for JPEG.
  virtual bool saveCapture(const std::string& path, double quality = 0.9) = 0;
  // Decodes a picture (a path as pictures name it) before it is first drawn
  // and keeps it a while; false when it cannot be loaded or nothing is kept.
  virtual bool preload(const std::string& /*file*/) { return false; }
  // Starts decoding a picture in the background, so that its preload() or
  // first drawing later finds it ready instead of decoding it in that frame.
  virtual void decodeAhead(const std::string& /*file*/) {}
  // False while a decoding started by decodeAhead is still running.
  virtual bool isDecodedAhead(const std::string& /*file*/) const { return true; }
  // Lets go of the pictures no longer on screen, except those preloaded and
  // not yet drawn: the screen that drew them has gone.
  virtual void releaseUnused() {}
  // The font file `face` would be drawn with when it cannot be opened, or the
  // face list when no face is listed; empty when the face can be drawn.
  virtual std::string unusableFontFor(const std::string& /*face*/) { return {}; }
};

// ---- Sound ---------------------------------------------------------------

struct AudioHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
};

struct PlayOptions {
  int channel = 0;  // 0: any free channel
  int loops = 0;    // extra repetitions; -1 forever
  // Called on the event thread when the sound ends by itself (completed = true)
  // or is stopped (completed = false).
  std::function<void(bool completed)> onComplete;
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual AudioHandle loadSound(const std::string& file) = 0;   // short effect
  virtual AudioHandle loadStream(const std::string& file) = 0;  // music
  virtual void dispose(AudioHandle handle) = 0;
  // Returns the channel it plays on, 0 when it could not play.
  virtual int play(AudioHandle handle, PlayOptions options = {}) = 0;
  virtual void stop(int channel = 0) = 0;  // 0: every channel
  virtual void rewind(AudioHandle handle) = 0;
  virtual void setVolume(double volume, int channel = 0) = 0;  // 0: overall
  virtual double volume(int channel = 0) const = 0;
  virtual bool isPlaying(int channel) const = 0;
  virtual void pauseAll() = 0;  // the app is suspended
  virtual void resumeAll() = 0;
  // Mixing with other applications' audio: a no-op on desktop.
  virtual void setAmbientMixing(bool /*ambient*/) {}
  // Called when the event loop is about to sleep: lets the sound device go
  // once nothing has played for a moment (it opens again at the next play,
  // before that sound starts), so a still screen wakes no sound thread.
  // Gives the ms after which it is worth calling again, infinity when
  // nothing waits.
  virtual double rest() { return std::numeric_limits<double>::infinity(); }
};

// ---- Native widgets --------------------------------------------------------

// A single-line text entry field with keyboard focus.
struct TextFieldEvent {
  enum class Phase { Began, Editing, Submitted, Ended };
  Phase phase = Phase::Editing;
  std::string text;
};

class TextField {
 public:
  virtual ~TextField() = default;
  double x = 0, y = 0, width = 0, height = 0;  // content units, centred at x, y
  std::string placeholder;
  std::string font;
  double fontSize = 20;
  bool isVisible = true;
  virtual const std::string& text() const = 0;
  virtual void setText(std::string text) = 0;
  virtual void setFocus(bool focused) = 0;
  virtual bool hasFocus() const = 0;
  virtual void setListener(std::function<void(const TextFieldEvent&)> listener) = 0;
  virtual void removeSelf() = 0;
};

class NativeUi {
 public:
  virtual ~NativeUi() = default;
  // A message box with buttons; the choice (0-based) arrives on the event thread.
  virtual void showAlert(const std::string& title, const std::string& message,
                         const std::vector<std::string>& buttons,
                         std::function<void(int choice)> onChoice) = 0;
  // Opens an address in the browser or store; false when nothing could open it.
  virtual bool openUrl(const std::string& url) = 0;
  virtual std::shared_ptr<TextField> newTextField(double x, double y, double w, double h) = 0;
  virtual void setStatusBarHidden(bool /*hidden*/) {}
  // The name in the window's title bar (the page's title in a browser).
  virtual void setWindowTitle(const std::string& /*title*/) {}
};

}  // namespace engine
