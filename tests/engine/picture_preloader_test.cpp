// SPDX-License-Identifier: GPL-3.0-or-later
// Loading pictures ahead of the screen that draws them: a few files decode at
// a time in their order, a frame never waits for a decoding still running, at
// most one finished file is taken in per frame, and the files stay loaded
// while the preloader lives without keeping the loop from sleeping.
#include "engine/picture_preloader.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using namespace engine;

// Records what the preloader asks of the renderer; the test decides which
// decodings have finished.
class RecordingRenderer : public Renderer {
 public:
  void render(const Group&) override {}
  CapturedImage capture() override { return {}; }
  bool saveCapture(const std::string&, double) override { return false; }
  void decodeAhead(const std::string& file) override { started.push_back(file); }
  bool isDecodedAhead(const std::string& file) const override { return finished.contains(file); }
  bool preload(const std::string& file) override {
    taken.push_back(file);
    return true;
  }

  std::vector<std::string> started, taken;
  std::set<std::string> finished;
};

class PicturePreloaderTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_.renderer = &renderer_; }
  void frames(int count) {
    for (int i = 0; i < count; ++i) engine_.runFrame();
  }

  Engine engine_{Engine::ClockMode::Manual, 1366, 768};
  RecordingRenderer renderer_;
  const std::vector<std::string> files_{"a.png", "b.png", "c.png"};
};

TEST_F(PicturePreloaderTest, AShortListStartsAtOnceAndAFrameTakesInOneFinishedFileInOrder) {
  PicturePreloader preloader(engine_, files_);
  EXPECT_EQ(renderer_.started, files_);

  renderer_.finished = {"b.png", "c.png"};
  frames(3);
  EXPECT_TRUE(renderer_.taken.empty()) << "the first file is still being decoded";

  renderer_.finished.insert("a.png");
  frames(1);
  EXPECT_EQ(renderer_.taken, std::vector<std::string>{"a.png"});
  frames(1);
  EXPECT_EQ(renderer_.taken, (std::vector<std::string>{"a.png", "b.png"}));
  frames(5);
  EXPECT_EQ(renderer_.taken, files_);
  EXPECT_TRUE(preloader.isDone());
}

TEST_F(PicturePreloaderTest, ALongListDecodesAFewFilesAtATimeEachTakenInStartingTheNext) {
  std::vector<std::string> files;
  for (size_t i = 0; i < PicturePreloader::kDecodingAtOnce + 2; ++i) {
    files.push_back("file" + std::to_string(i) + ".png");
  }
  PicturePreloader preloader(engine_, files);
  const std::vector<std::string> first(files.begin(),
                                       files.begin() + PicturePreloader::kDecodingAtOnce);
  EXPECT_EQ(renderer_.started, first);

  renderer_.finished = {files.begin(), files.end()};
  frames(1);
  EXPECT_EQ(renderer_.taken, std::vector<std::string>{files[0]});
  EXPECT_EQ(renderer_.started.size(), PicturePreloader::kDecodingAtOnce + 1);
  frames(static_cast<int>(files.size()));
  EXPECT_EQ(renderer_.started, files);
  EXPECT_EQ(renderer_.taken, files);
}

TEST_F(PicturePreloaderTest, LoadedFilesAreTakenInAgainLaterWithoutHoldingTheLoopAwake) {
  renderer_.finished = {files_.begin(), files_.end()};
  PicturePreloader preloader(engine_, files_);
  frames(3);
  ASSERT_EQ(renderer_.taken, files_);
  // Nothing runs each frame any more and nothing is due: a still screen
  // sleeps with no timer.
  EXPECT_EQ(engine_.msUntilDue(), std::numeric_limits<double>::infinity());

  renderer_.started.clear();
  renderer_.taken.clear();
  frames(static_cast<int>(PicturePreloader::kKeepAliveFrames) + 4);
  EXPECT_EQ(renderer_.started, files_);
  EXPECT_EQ(renderer_.taken, files_);
}

TEST_F(PicturePreloaderTest, NothingMoreIsAskedOnceThePreloaderIsGone) {
  { PicturePreloader unfinished(engine_, files_); }
  {
    renderer_.finished = {files_.begin(), files_.end()};
    PicturePreloader finished(engine_, files_);
    frames(3);
  }
  renderer_.started.clear();
  renderer_.taken.clear();
  frames(static_cast<int>(PicturePreloader::kKeepAliveFrames) + 4);
  EXPECT_TRUE(renderer_.started.empty());
  EXPECT_TRUE(renderer_.taken.empty());
}

}  // namespace
