#pragma once
// Pictures decoded ahead of the screen that will draw them, one a frame, so
// that the frame that builds the screen finds them ready instead of decoding
// them all at once. Works through the engine's renderer; without one, or
// once every file is loaded, it does nothing more. Stops when destroyed.
#include <string>
#include <vector>

namespace engine {

class Engine;

class PicturePreloader {
 public:
  PicturePreloader(Engine& engine, std::vector<std::string> files);
  ~PicturePreloader();
  PicturePreloader(const PicturePreloader&) = delete;
  PicturePreloader& operator=(const PicturePreloader&) = delete;

  bool isDone() const { return next_ >= files_.size(); }

 private:
  void step();

  Engine& engine_;
  std::vector<std::string> files_;
  size_t next_ = 0;
  int listener_ = 0;
};

}  // namespace engine
