// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A renderer for checking that drawing only what changed gives the picture a
// whole redraw gives: every frame goes to the changed-areas renderer, and
// every few frames a second renderer draws the same stage whole and the two
// frames are compared pixel by pixel. Differences are reported on stderr as
// they happen and counted; the summary is printed when the check ends.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/services.h"

namespace engine {

class Video;

class RedrawCheck : public Renderer {
 public:
  // `everyFrames`: compare at every so many frames (1: each one). When
  // `keepDir` is not empty, the first differing frames are saved there.
  RedrawCheck(Video& changedAreas, std::unique_ptr<Video> whole, int everyFrames,
              std::string keepDir = {});
  ~RedrawCheck() override;

  void render(const Group& stage) override;
  CapturedImage capture() override;
  bool saveCapture(const std::string& path, double quality = 0.9) override;
  bool preload(const std::string& file) override;
  void decodeAhead(const std::string& file) override;
  bool isDecodedAhead(const std::string& file) const override;
  void releaseUnused() override;
  std::string unusableFontFor(const std::string& face) override;

  uint64_t compared() const { return compared_; }
  uint64_t differed() const { return differed_; }

 private:
  void compare();

  Video& changed_;
  std::unique_ptr<Video> whole_;
  int every_;
  std::string keepDir_;
  uint64_t frames_ = 0, compared_ = 0, differed_ = 0;
};

}  // namespace engine
