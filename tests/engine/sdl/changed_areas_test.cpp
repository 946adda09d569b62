// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing only where the frame changed: the pictures must match a whole
// redraw after every kind of change, a frame without change presents
// nothing, and a small change redraws a small area.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/damage_tracker.h"
#include "engine/engine.h"
#include "engine/sdl/surface_effects.h"
#include "engine/sdl/video.h"
#include "engine/system_text.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A picture with detail in every pixel, so that a copy sampled one pixel off
// shows.
void writeNoise(const fs::path& path, int w, int h, bool holes) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* p = static_cast<uint32_t*>(s->pixels);
  uint32_t v = 12345;
  for (int i = 0; i < w * h; ++i) {
    v = v * 1103515245 + 12345;
    uint32_t alpha = holes && (i % 7 == 0) ? 0x40 : 0xff;
    p[i] = (alpha << 24) | ((v >> 8) & 0xffffff);
  }
  ASSERT_EQ(IMG_SavePNG(s, engine::utf8FromPath(path).c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

void writeHalfWhite(const fs::path& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xff000000);
  SDL_Rect left{0, 0, 10, 10};
  SDL_FillRect(s, &left, 0xffffffff);
  ASSERT_EQ(IMG_SavePNG(s, engine::utf8FromPath(path).c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

long long differingPixels(const CapturedImage& a, const CapturedImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long long count = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2])
      ++count;
  }
  return count;
}

// One stage drawn by two renderers: one draws where the frame changed, the
// other draws every frame whole.
class ChangedAreasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    dir_ = fs::path(BRIND_BINARY_DIR) / "changed_areas_test" / std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "images");
    fs::create_directory_symlink(fs::path(BRIND_SOURCE_DIR) / "assets" / "fonts", dir_ / "fonts");
    writeNoise(dir_ / "images/ground@2x.png", 1366 * 2, 768 * 2, false);
    writeNoise(dir_ / "images/leaf.png", 50, 50, true);
    writeNoise(dir_ / "images/sheet.png", 40, 20, true);
    writeHalfWhite(dir_ / "images/half_white.png");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    engine_ = std::make_unique<Engine>(Engine::ClockMode::Manual, 1366, 768);
    VideoConfig config;
    config.resourceDir = dir_.string();
    config.headless = true;
    config.fullRedraw = true;
    whole_ = Video::create(*engine_, config);
    config.fullRedraw = false;
    changed_ = Video::create(*engine_, config);
    ASSERT_TRUE(whole_ && changed_);
    buildScene();
  }
  void TearDown() override {
    changed_.reset();
    whole_.reset();
    engine_.reset();
  }

  Group& stage() { return engine_->stage(); }

  // A background, a layer of turned, half-transparent leaves, a clipped
  // panel with a sprite, texts and shapes on top.
  void buildScene() {
    auto ground = newImageRect(&stage(), "images/ground@2x.png", 1366, 768);
    ground->x = 683;
    ground->y = 384;
    leaves_ = newGroup(&stage());
    for (int i = 0; i < 6; ++i) {
      auto leaf = newImageRect(leaves_.get(), "images/leaf.png", 50, 50);
      leaf->x = 100 + i * 170.3;
      leaf->y = 80 + i * 37.7;
      leaf->rotation = i * 41.0;
      leaf->xScale = leaf->yScale = 0.5 + i * 0.1;
      leaf->alpha = 0.8;
    }
    panel_ = newContainer(&stage(), 400, 300);
    panel_->x = 700;
    panel_->y = 450;
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->file = "images/sheet.png";
    sheet->frames = {{0, 0, 20, 20}, {20, 0, 20, 20}};
    SpriteSequence both;
    both.name = "both";
    both.start = 1;
    both.count = 2;
    sprite_ = newSprite(panel_.get(), sheet, {both});
    sprite_->xScale = sprite_->yScale = 5.3;
    sprite_->x = 150;
    word_ = newText(&stage(), "слово", 300, 600, "Neucha", 40);
    word_->fill = {1, 0.8, 0.2, 1};
    box_ = newRoundedRect(&stage(), 1100, 200, 160, 90, 18);
    box_->fill = {0.2, 0.4, 1, 0.7};
    box_->strokeWidth = 4;
    box_->strokeColor = {1, 1, 1, 1};
    line_ = newLine(&stage(), 900, 650, 1000, 700);
    line_->strokeWidth = 3;
    line_->strokeColor = {0, 1, 0, 1};
    dot_ = newCircle(&stage(), 200, 300, 30);
    dot_->fill = {1, 0, 0, 1};
  }

  // A long list of changes applied one after the other, each frame compared.
  void everyKindOfChangeMatchesAWholeRedraw();

  // Draws the frame both ways and compares.
  void expectSameFrame(const std::string& what) {
    whole_->render(stage());
    changed_->render(stage());
    EXPECT_EQ(differingPixels(changed_->capture(), whole_->capture()), 0) << what;
  }

  // The sheet drawn multiplied and, beside it, under a mask.
  void addMultipliedAndMaskedSheets() {
    auto multiplied = newImageRect(&stage(), "images/sheet.png", 40, 20);
    multiplied->blendMode = BlendMode::Multiply;
    multiplied->x = 200;
    auto masked = newImageRect(&stage(), "images/sheet.png", 40, 20);
    masked->mask = Mask{"images/half_white.png", 0, 0, 1, 1};
    masked->x = 400;
  }

  static fs::path dir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Video> whole_, changed_;
  std::shared_ptr<Group> leaves_;
  std::shared_ptr<Container> panel_;
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Text> word_;
  std::shared_ptr<RoundedRect> box_;
  std::shared_ptr<Line> line_;
  std::shared_ptr<Circle> dot_;
};
fs::path ChangedAreasTest::dir_;

void ChangedAreasTest::everyKindOfChangeMatchesAWholeRedraw() {
  DisplayObject* leaf = leaves_->child(2);
  std::shared_ptr<Image> under;
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // Applied one after the other, so later ones start from earlier changes.
  const std::vector<Change> changes = {
      {"a leaf moves by a fraction of a pixel", [&] { leaf->x += 0.37, leaf->y += 0.61; }},
      {"a leaf turns", [&] { leaf->rotation += 7.5; }},
      {"a leaf shrinks", [&] { leaf->xScale = leaf->yScale = 0.55; }},
      {"a leaf fades", [&] { leaf->alpha = 0.35; }},
      {"a leaf is hidden", [&] { leaf->isVisible = false; }},
      {"it shows again", [&] { leaf->isVisible = true; }},
      {"a leaf is tinted",
       [&] {
         leaf->fill = {1, 0.5, 0.5, 1};
       }},
      {"a leaf blends by multiplying", [&] { leaf->blendMode = BlendMode::Multiply; }},
      {"a leaf is masked",
       [&] {
         leaf->mask = Mask{"images/half_white.png", 3, 0, 2.5, 5};
       }},
      {"the mask moves", [&] { leaf->mask->x = -4; }},
      {"a leaf's hue turns",
       [&] {
         leaf->fillEffect = {FillEffect::Type::HueRotate, 120, 0};
       }},
      {"a leaf is blurred",
       [&] {
         leaf->fillEffect = {FillEffect::Type::Blur, 0, 3};
       }},
      {"the whole layer moves", [&] { leaves_->x += 13.25; }},
      {"a leaf comes to the front", [&] { leaves_->toFront(leaves_->child(0)); }},
      {"the layer goes behind the ground", [&] { stage().toBack(leaves_.get()); }},
      {"and comes back above it", [&] { stage().insertAt(1, stage().shared(leaves_.get())); }},
      {"a leaf is added", [&] { newImageRect(leaves_.get(), "images/leaf.png", 50, 50)->x = 640; }},
      {"a leaf is removed", [&] { leaves_->child(4)->removeSelf(); }},
      {"the sprite shows its other frame", [&] { sprite_->setFrame(2); }},
      {"the panel's clip moves", [&] { panel_->x -= 40.5; }},
      {"the sprite moves inside the clip", [&] { sprite_->x += 120; }},
      {"the text changes", [&] { word_->setText("другое слово"); }},
      {"the text grows", [&] { word_->setFontSize(52); }},
      {"the text changes colour",
       [&] {
         word_->fill = {0.3, 1, 1, 1};
       }},
      {"the box's corners and stroke change",
       [&] {
         box_->cornerRadius = 4, box_->strokeWidth = 9, box_->strokeColor = {1, 0, 1, 1};
       }},
      {"the box is resized", [&] { box_->setWidth(260); }},
      {"the line gets a point", [&] { line_->append(1100, 600); }},
      {"the circle grows", [&] { dot_->radius = 55; }},
      {"the circle's anchor moves", [&] { dot_->anchorX = 0; }},
      {"a picture is slipped in under the leaves",
       [&] {
         under = newImageRect(nullptr, "images/sheet.png", 120, 60);
         under->x = 300, under->y = 120, under->alpha = 0.6;
         stage().insertAt(1, under);
       }},
      {"the picture under the leaves turns", [&] { under->rotation = 12; }},
      {"it goes above the leaves", [&] { stage().toFront(under.get()); }},
      {"the ground fades", [&] { stage().child(0)->alpha = 0.7; }},
      {"the leaves are hidden", [&] { leaves_->isVisible = false; }},
      {"and shown", [&] { leaves_->isVisible = true; }},
      {"a group of everything is removed", [&] { leaves_->removeSelf(); }},
      {"the panel moves where the leaves were", [&] { panel_->x = 300; }},
  };
  expectSameFrame("the first frame");
  for (const Change& change : changes) {
    change.apply();
    expectSameFrame(change.name);
  }
}

TEST_F(ChangedAreasTest, EveryKindOfChangeMatchesAWholeRedraw) {
  everyKindOfChangeMatchesAWholeRedraw();
}

// The same changes with the leaves marked as moving over still layers: what
// is drawn before them is kept composed, and the split moves with the layer
// (behind the ground, back, hidden, gone).
TEST_F(ChangedAreasTest, KeptStillLayersMatchAWholeRedrawAfterEveryKindOfChange) {
  leaves_->stillBelow = true;
  everyKindOfChangeMatchesAWholeRedraw();
}

TEST_F(ChangedAreasTest, AChangeOverKeptStillLayersComposesNothingUnderIt) {
  leaves_->stillBelow = true;
  expectSameFrame("the first frame");
  const uint64_t whole = changed_->stillPixelCount();
  EXPECT_EQ(whole, 1366u * 768u) << "the still layers are composed whole at first";
  leaves_->child(0)->y += 1;
  word_->setText("другое");
  expectSameFrame("a leaf and a text above it change");
  EXPECT_EQ(changed_->stillPixelCount(), whole);
  auto under = newImageRect(nullptr, "images/leaf.png", 50, 50);
  under->x = 600, under->y = 300;
  stage().insertAt(1, under);
  expectSameFrame("a picture under the leaves");
  const uint64_t composed = changed_->stillPixelCount() - whole;
  EXPECT_GT(composed, 0u);
  EXPECT_LT(composed, 60u * 60u) << "only around the new picture";
  // A whole redraw paints every layer itself and keeps none.
  EXPECT_EQ(whole_->stillPixelCount(), 0u);
}

TEST_F(ChangedAreasTest, AnObjectInTheAddressOfARemovedOneIsDrawnAsNew) {
  expectSameFrame("the first frame");
  // Removed and freed, then a new object made at once: it may reuse the
  // address, and must not be taken for the old one.
  DisplayObject* leaf = leaves_->child(1);
  double x = leaf->x, y = leaf->y;
  leaf->removeSelf();
  auto added = newImageRect(leaves_.get(), "images/leaf.png", 50, 50);
  added->x = x + 200;
  added->y = y;
  expectSameFrame("a new leaf elsewhere");
}

TEST_F(ChangedAreasTest, AFrameWithoutChangeIsNotPresented) {
  changed_->render(stage());
  const uint64_t presents = changed_->presentCount();
  const uint64_t pixels = changed_->drawnPixelCount();
  for (int i = 0; i < 5; ++i) changed_->render(stage());
  EXPECT_EQ(changed_->presentCount(), presents);
  EXPECT_EQ(changed_->drawnPixelCount(), pixels);
  // Setting a property to the value it has is no change either.
  dot_->x = dot_->x;
  word_->setText(word_->text());
  changed_->render(stage());
  EXPECT_EQ(changed_->presentCount(), presents);
}

TEST_F(ChangedAreasTest, AMovingLeafRedrawsOnlyAroundItself) {
  changed_->render(stage());
  EXPECT_EQ(changed_->drawnPixelCount(), 1366u * 768u) << "the first frame is drawn whole";
  DisplayObject* leaf = leaves_->child(0);  // 25 × 25 at most, turned
  const uint64_t before = changed_->drawnPixelCount();
  leaf->y += 1;
  changed_->render(stage());
  const uint64_t drawn = changed_->drawnPixelCount() - before;
  EXPECT_GT(drawn, 0u);
  EXPECT_LT(drawn, 50u * 50u);
  EXPECT_EQ(changed_->presentCount(), 2u);
}

TEST_F(ChangedAreasTest, ANewWindowSizeRedrawsWhole) {
  changed_->render(stage());
  const uint64_t before = changed_->drawnPixelCount();
  engine_->setWindowPixelSize(1000, 700);
  expectSameFrame("letterboxed in another size");
  EXPECT_EQ(changed_->drawnPixelCount() - before, 1000u * 700u);
}

// ---- The rectangles ---------------------------------------------------------

TEST(MergeRects, JoinsOverlapsAndNearNeighboursAndKeepsFarOnesApart) {
  struct Case {
    const char* name;
    std::vector<PixelRect> in;
    size_t maxRects;
    std::vector<PixelRect> out;
  };
  const Case cases[] = {
      {"overlapping", {{0, 0, 100, 100}, {50, 50, 150, 150}}, 8, {{0, 0, 150, 150}}},
      {"a leaf's old and new place", {{10, 10, 40, 40}, {10, 11, 40, 41}}, 8, {{10, 10, 40, 41}}},
      {"far apart",
       {{0, 0, 100, 100}, {500, 500, 600, 600}},
       8,
       {{0, 0, 100, 100}, {500, 500, 600, 600}}},
      {"side by side, little waste", {{0, 0, 100, 100}, {110, 0, 200, 100}}, 8, {{0, 0, 200, 100}}},
      {"empty ones dropped", {{5, 5, 5, 50}, {0, 0, 10, 10}}, 8, {{0, 0, 10, 10}}},
      {"too many: the closest pair joins",
       {{0, 0, 100, 100}, {400, 0, 500, 100}, {1200, 0, 1300, 100}},
       2,
       {{0, 0, 500, 100}, {1200, 0, 1300, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mergeRects(c.in, c.maxRects), c.out);
  }
}

TEST(DamageTracker, ReorderedChildrenDamageTheirGroupAndAddedOnesOnlyThemselves) {
  auto parent = newGroup();
  auto a = newRect(parent.get(), 0, 0, 10, 10);
  auto b = newRect(parent.get(), 0, 0, 10, 10);
  DamageTracker tracker;
  const PixelRect screen{0, 0, 1000, 1000};
  const PixelRect boxA{0, 0, 10, 10}, boxB{100, 100, 110, 110};
  auto frame = [&](std::vector<std::pair<DisplayObject*, PixelRect>> drawn) {
    std::vector<const DisplayObject*> order;
    PixelRect all;
    for (auto& [object, bounds] : drawn) {
      tracker.object(*object, 7, bounds);
      order.push_back(object);
      all = all.united(bounds);
    }
    tracker.group(*parent, all, order);
    return tracker.finishFrame(screen);
  };
  EXPECT_EQ(frame({{a.get(), boxA}, {b.get(), boxB}}), std::vector<PixelRect>{screen});
  EXPECT_TRUE(frame({{a.get(), boxA}, {b.get(), boxB}}).empty()) << "nothing changed";
  auto c = newRect(parent.get(), 0, 0, 10, 10);
  const PixelRect boxC{500, 500, 510, 510};
  EXPECT_EQ(frame({{a.get(), boxA}, {b.get(), boxB}, {c.get(), boxC}}),
            std::vector<PixelRect>{boxC});
  EXPECT_EQ(frame({{b.get(), boxB}, {a.get(), boxA}, {c.get(), boxC}}),
            std::vector<PixelRect>{boxA.united(boxC).united(boxB)})
      << "a and b swapped: all the group covers";
  EXPECT_EQ(frame({{b.get(), boxB}, {a.get(), boxA}}), std::vector<PixelRect>{boxC})
      << "c left without a trace";
}

}  // namespace

// ---- Pictures -----------------------------------------------------------------

namespace {

SurfacePtr filled(int w, int h, const std::vector<uint32_t>& pixels) {
  SurfacePtr s = newArgbSurface(w, h);
  std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(s->pixels));
  return s;
}

}  // namespace

TEST(ShrinkArgb, AveragesTheAreaEachPixelCoversWeightedByAlpha) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<uint32_t> in;
    int outW, outH;
    std::vector<uint32_t> out;
  };
  const Case cases[] = {
      {"halved: a 2 × 2 block to its mean",
       2,
       2,
       {0xffff0000, 0xff0000ff, 0xffff0000, 0xff0000ff},
       1,
       1,
       {0xff800080}},
      {"a transparent pixel does not darken its neighbours",
       2,
       1,
       {0xffffffff, 0x00000000},
       1,
       1,
       {0x80ffffff}},
      {"three to two: the middle pixel is shared",
       3,
       1,
       {0xff000000, 0xffffffff, 0xffffffff},
       2,
       1,
       {0xff555555, 0xffffffff}},
      {"a size that is not smaller stays",
       2,
       1,
       {0xff102030, 0xff405060},
       4,
       1,
       {0xff102030, 0xff405060}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr in = filled(c.w, c.h, c.in);
    SurfacePtr out = shrinkArgb(in.get(), c.outW, c.outH);
    ASSERT_TRUE(out);
    std::vector<uint32_t> got(static_cast<uint32_t*>(out->pixels),
                              static_cast<uint32_t*>(out->pixels) + out->w * out->h);
    EXPECT_EQ(got, c.out);
  }
}

TEST_F(ChangedAreasTest, EachPictureIsDecodedOnceForAllItsLooks) {
  // Plain, multiplied (premultiplied from the same pixels) and masked: one
  // decoding of the picture and one of the mask.
  auto plain = newImageRect(&stage(), "images/sheet.png", 40, 20);
  addMultipliedAndMaskedSheets();
  changed_->render(stage());
  changed_->render(stage());
  // The scene's pictures (ground, leaf, sheet) and the mask, each once.
  EXPECT_EQ(changed_->decodeCount(), 4u);
}

TEST_F(ChangedAreasTest, AMultipliedLookLongAfterTheFirstDrawingIsNotDecodedAgain) {
  // The sprite's sheet is drawn plain from the first frame; its decoded
  // pixels are let go after a couple of seconds, the texture stays.
  for (int i = 0; i < 200; ++i) changed_->render(stage());
  const uint64_t decoded = changed_->decodeCount();
  auto multiplied = newImageRect(&stage(), "images/sheet.png", 40, 20);
  multiplied->blendMode = BlendMode::Multiply;
  multiplied->x = 300, multiplied->y = 500;
  expectSameFrame("multiplied from the texture's own pixels");
  EXPECT_EQ(changed_->decodeCount(), decoded);
}

TEST_F(ChangedAreasTest, APreloadedPictureStaysWhenTheScreenThatDrewOthersGoes) {
  changed_->render(stage());
  const uint64_t decoded = changed_->decodeCount();
  EXPECT_TRUE(changed_->preload("images/half_white.png"));
  EXPECT_FALSE(changed_->preload("images/none.png"));
  // The leaves' screen goes; what is left on the stage and the preloaded
  // picture stay, the leaf picture is let go.
  leaves_->removeSelf();
  changed_->render(stage());
  changed_->releaseUnused();
  auto later = newImageRect(&stage(), "images/half_white.png", 20, 10);
  changed_->render(stage());
  EXPECT_EQ(changed_->decodeCount(), decoded + 1) << "the preloaded picture was decoded once";
  newImageRect(&stage(), "images/leaf.png", 50, 50);
  changed_->render(stage());
  EXPECT_EQ(changed_->decodeCount(), decoded + 2) << "the released picture is decoded again";
}

TEST_F(ChangedAreasTest, LooksMadeAfterTheDecodedPixelsWentReadTheTexturesInsteadOfDecoding) {
  // A picture and a mask loaded ahead, and the scene's leaf drawn: their
  // decoded pixels are let go while nothing new is drawn.
  ASSERT_TRUE(changed_->preload("images/sheet.png"));
  ASSERT_TRUE(changed_->preload("images/half_white.png"));
  for (int frame = 0; frame < 200; ++frame) changed_->render(stage());
  const uint64_t decoded = changed_->decodeCount();

  addMultipliedAndMaskedSheets();
  auto maskedLeaf = newImageRect(&stage(), "images/leaf.png", 50, 50);
  maskedLeaf->mask = Mask{"images/half_white.png", 3, 0, 2, 2};
  maskedLeaf->y = 500;
  expectSameFrame("multiplied and masked looks made from the textures");
  EXPECT_EQ(changed_->decodeCount(), decoded);

  // The leaf's texture goes with its screen, and the pixels read from it with
  // it: a later look decodes the file afresh.
  leaves_->removeSelf();
  maskedLeaf->removeSelf();
  changed_->render(stage());
  changed_->releaseUnused();
  auto again = newImageRect(&stage(), "images/leaf.png", 50, 50);
  again->mask = Mask{"images/half_white.png", 0, 0, 1, 1};
  expectSameFrame("a look of a picture loaded again");
  EXPECT_EQ(changed_->decodeCount(), decoded + 1);
}

namespace {

TEST_F(ChangedAreasTest, PicturesDecodedAheadAreDrawnAsThoseDecodedInTheirFrame) {
  // The double-resolution ground is shrunk on the worker as it would be here.
  for (const char* file : {"images/ground@2x.png", "images/leaf.png", "images/sheet.png"}) {
    changed_->decodeAhead(file);
  }
  changed_->decodeAhead("images/none.png");
  expectSameFrame("the first frame, from pictures decoded ahead");
  EXPECT_EQ(changed_->decodeCount(), whole_->decodeCount());
  // Decoding ahead again what is loaded does nothing.
  changed_->decodeAhead("images/leaf.png");
  EXPECT_TRUE(changed_->isDecodedAhead("images/leaf.png"));
  expectSameFrame("the next frame");
  EXPECT_EQ(changed_->decodeCount(), whole_->decodeCount());
  EXPECT_FALSE(changed_->preload("images/none.png")) << "a missing file decoded ahead";
}

}  // namespace
