// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/video.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/sdl/window_placement.h"
#include "engine/system_text.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixelAt(const CapturedImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance = 6) {
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), want (" << expected.r
         << ", " << expected.g << ", " << expected.b << ")";
}

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

// Writes a PNG made of vertical bands of colour (ARGB words), left to right.
void writeBands(const fs::path& path, int w, int h, const std::vector<uint32_t>& bands) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  int bandWidth = w / int(bands.size());
  for (size_t i = 0; i < bands.size(); ++i) {
    SDL_Rect r{int(i) * bandWidth, 0, bandWidth, h};
    SDL_FillRect(s, &r, bands[i]);
  }
  ASSERT_EQ(IMG_SavePNG(s, engine::utf8FromPath(path).c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

SpriteSequence oneFrame(const std::string& name, int frame) {
  SpriteSequence sequence;
  sequence.name = name;
  sequence.start = frame;
  return sequence;
}

// Pictures made here, fonts from the game's own font folder.
class VideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    dir_ = fs::path(BRIND_BINARY_DIR) / "video_test" / std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "images");
    fs::create_directory_symlink(fs::path(BRIND_SOURCE_DIR) / "assets" / "fonts", dir_ / "fonts");
    const fs::path images = dir_ / "images";
    writeBands(images / "white.png", 20, 10, {0xffffffff});
    writeBands(images / "white@2x.png", 40, 20, {0xffffffff});
    writeBands(images / "red.png", 20, 10, {0xffff0000});
    writeBands(images / "grey.png", 20, 10, {0xff808080});
    writeBands(images / "half_white.png", 20, 10, {0xffffffff, 0xff000000});
    writeBands(images / "sheet.png", 20, 10, {0xffff0000, 0xff0000ff});
    writeBands(images / "sheet@2x.png", 40, 20, {0xffff0000, 0xff0000ff});
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void open(int pixelWidth = 1366, int pixelHeight = 768) {
    video_.reset();
    engine_ = std::make_unique<Engine>(Engine::ClockMode::Manual, 1366, 768);
    VideoConfig config;
    config.resourceDir = dir_.string();
    config.headless = true;
    config.pixelWidth = pixelWidth;
    config.pixelHeight = pixelHeight;
    video_ = Video::create(*engine_, config);
    ASSERT_TRUE(video_);
  }
  void SetUp() override { open(); }
  void TearDown() override {
    video_.reset();
    engine_.reset();
  }

  Group& stage() { return engine_->stage(); }
  CapturedImage frame() {
    video_->render(stage());
    return video_->capture();
  }
  // A top-left anchored rectangle in content units.
  std::shared_ptr<Rect> rect(Group& parent, double x, double y, double w, double h, Color fill) {
    auto r = newRect(&parent, x, y, w, h);
    r->anchorX = r->anchorY = 0;
    r->fill = fill;
    return r;
  }
  std::shared_ptr<Image> picture(const std::string& file, double x, double y, double w, double h) {
    auto image = newImageRect(&stage(), file, w, h);
    image->anchorX = image->anchorY = 0;
    image->x = x;
    image->y = y;
    return image;
  }

  static fs::path dir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Video> video_;
};
fs::path VideoTest::dir_;

// ---- Placement ------------------------------------------------------------

TEST_F(VideoTest, ContentLandsInsideTheLetterboxAtEveryWindowSize) {
  struct Case {
    int width, height;
  };
  for (Case c : {Case{1366, 768}, Case{683, 384}, Case{1000, 1000}, Case{1600, 600}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    open(c.width, c.height);
    // Something much larger than the content: the bars must stay black.
    rect(stage(), -2000, -2000, 6000, 6000, {0, 0, 1, 1});
    rect(stage(), 300, 200, 200, 100, {1, 0, 0, 1});
    CapturedImage image = frame();
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);

    double scale = std::min(c.width / 1366.0, c.height / 768.0);
    double offX = (c.width - 1366 * scale) / 2, offY = (c.height - 768 * scale) / 2;
    auto px = [&](double cx) { return int(offX + cx * scale); };
    auto py = [&](double cy) { return int(offY + cy * scale); };
    EXPECT_TRUE(near(pixelAt(image, px(310), py(210)), kRed));
    EXPECT_TRUE(near(pixelAt(image, px(490), py(290)), kRed));
    EXPECT_TRUE(near(pixelAt(image, px(290), py(210)), kBlue));
    EXPECT_TRUE(near(pixelAt(image, px(510), py(310)), kBlue));
    if (offY >= 2) {
      EXPECT_TRUE(near(pixelAt(image, c.width / 2, 0), kBlack));
      EXPECT_TRUE(near(pixelAt(image, c.width / 2, c.height - 1), kBlack));
    }
    if (offX >= 2) {
      EXPECT_TRUE(near(pixelAt(image, 0, c.height / 2), kBlack));
      EXPECT_TRUE(near(pixelAt(image, c.width - 1, c.height / 2), kBlack));
    }
  }
}

TEST_F(VideoTest, RotationTurnsClockwiseAboutTheAnchor) {
  // Red on the left, blue on the right; turned a quarter clockwise red is on top.
  auto sheet = newImageRect(&stage(), "images/sheet.png", 200, 100);
  sheet->x = 400;
  sheet->y = 400;
  sheet->rotation = 90;
  // A bar anchored at its left end, turned a quarter: it hangs down from (900, 300).
  auto bar = rect(stage(), 900, 300, 200, 20, {0, 1, 0, 1});
  bar->anchorY = 0.5;
  bar->rotation = 90;
  CapturedImage image = frame();
  EXPECT_TRUE(near(pixelAt(image, 400, 360), kRed));
  EXPECT_TRUE(near(pixelAt(image, 400, 440), kBlue));
  EXPECT_TRUE(near(pixelAt(image, 340, 400), kBlack));  // it is 100 wide now
  EXPECT_TRUE(near(pixelAt(image, 900, 480), {0, 255, 0}));
  EXPECT_TRUE(near(pixelAt(image, 900, 280), kBlack));
  EXPECT_TRUE(near(pixelAt(image, 980, 300), kBlack));
}

TEST_F(VideoTest, ScaleAndParentOffsetsCompose) {
  auto group = newGroup(&stage());
  group->x = 100;
  group->y = 50;
  group->xScale = group->yScale = 2;
  rect(*group, 10, 10, 20, 10, {1, 0, 0, 1});  // content 120..160 × 70..90
  CapturedImage image = frame();
  EXPECT_TRUE(near(pixelAt(image, 122, 72), kRed));
  EXPECT_TRUE(near(pixelAt(image, 158, 88), kRed));
  EXPECT_TRUE(near(pixelAt(image, 162, 80), kBlack));
  EXPECT_TRUE(near(pixelAt(image, 140, 92), kBlack));
}

// ---- Look -----------------------------------------------------------------

TEST_F(VideoTest, AlphaMultipliesDownTheTree) {
  struct Case {
    const char* name;
    double groupAlpha, objectAlpha, fillAlpha;
    int expected;
  };
  const Case cases[] = {
      {"opaque", 1, 1, 1, 255},
      {"object half", 1, 0.5, 1, 128},
      {"fill half", 1, 1, 0.5, 128},
      {"group and object half", 0.5, 0.5, 1, 64},
      {"all three half", 0.5, 0.5, 0.5, 32},
  };
  int x = 10;
  for (const Case& c : cases) {
    auto group = newGroup(&stage());
    group->alpha = c.groupAlpha;
    rect(*group, x, 10, 40, 40, {1, 1, 1, c.fillAlpha})->alpha = c.objectAlpha;
    x += 50;
  }
  CapturedImage image = frame();
  x = 30;
  for (const Case& c : cases) {
    EXPECT_TRUE(near(pixelAt(image, x, 30), {c.expected, c.expected, c.expected})) << c.name;
    x += 50;
  }
}

TEST_F(VideoTest, BlendModesOverAWhiteOrGreenGround) {
  struct Case {
    const char* name;
    const char* file;
    BlendMode blend;
    double alpha;
    Rgb ground, expected;
  };
  const Case cases[] = {
      {"normal grey", "images/grey.png", BlendMode::Normal, 1, kWhite, {128, 128, 128}},
      {"multiply darkens", "images/grey.png", BlendMode::Multiply, 1, kWhite, {128, 128, 128}},
      // Half as strong: halfway between white and white × grey.
      {"multiply at half alpha",
       "images/grey.png",
       BlendMode::Multiply,
       0.5,
       kWhite,
       {191, 191, 191}},
      {"multiply keeps the ground's hue",
       "images/grey.png",
       BlendMode::Multiply,
       1,
       {255, 255, 0},
       {128, 128, 0}},
      // No file: a grey rectangle instead of the picture.
      {"multiply on a shape", nullptr, BlendMode::Multiply, 0.5, {255, 255, 0}, {191, 191, 0}},
      {"additive on a shape", nullptr, BlendMode::Add, 1, {0, 0, 255}, {128, 128, 255}},
      {"additive brightens", "images/red.png", BlendMode::Add, 1, {0, 255, 0}, {255, 255, 0}},
  };
  double x = 10;
  for (const Case& c : cases) {
    rect(stage(), x, 10, 60, 60, {c.ground.r / 255.0, c.ground.g / 255.0, c.ground.b / 255.0, 1});
    std::shared_ptr<DisplayObject> top;
    if (c.file) {
      top = picture(c.file, x + 10, 20, 40, 40);
    } else {
      top = rect(stage(), x + 10, 20, 40, 40, {128 / 255.0, 128 / 255.0, 128 / 255.0, 1});
    }
    top->blendMode = c.blend;
    top->alpha = c.alpha;
    x += 80;
  }
  CapturedImage image = frame();
  x = 40;
  for (const Case& c : cases) {
    EXPECT_TRUE(near(pixelAt(image, int(x), 40), c.expected)) << c.name;
    x += 80;
  }
}

TEST_F(VideoTest, FillColourTintsPictures) {
  picture("images/white.png", 10, 10, 40, 20)->fill = {0, 0, 1, 1};
  picture("images/red.png", 60, 10, 40, 20)->fill = {0.5, 1, 1, 1};
  CapturedImage image = frame();
  EXPECT_TRUE(near(pixelAt(image, 30, 20), kBlue));
  EXPECT_TRUE(near(pixelAt(image, 80, 20), {128, 0, 0}));
}

TEST_F(VideoTest, HiddenAndTransparentSubtreesAreNotDrawn) {
  auto hidden = newGroup(&stage());
  hidden->isVisible = false;
  rect(*hidden, 10, 10, 40, 40, {1, 1, 1, 1});
  auto faded = newGroup(&stage());
  faded->alpha = 0;
  rect(*faded, 60, 10, 40, 40, {1, 1, 1, 1});
  rect(stage(), 110, 10, 40, 40, {1, 1, 1, 1})->isVisible = false;
  CapturedImage image = frame();
  for (int x : {30, 80, 130}) EXPECT_TRUE(near(pixelAt(image, x, 30), kBlack)) << x;
}

TEST_F(VideoTest, ContainersClipTheirChildren) {
  auto box = newContainer(&stage(), 100, 100);
  box->x = 300;
  box->y = 300;  // centre: spans 250..350
  auto inner = newContainer(box.get(), 100, 100);
  inner->x = 40;  // nested: spans 290..390, clipped again to 290..350
  rect(*inner, -500, -500, 1000, 1000, {1, 0, 0, 1});
  CapturedImage image = frame();
  EXPECT_TRUE(near(pixelAt(image, 300, 300), kRed));
  EXPECT_TRUE(near(pixelAt(image, 345, 255), kRed));
  EXPECT_TRUE(near(pixelAt(image, 285, 300), kBlack));  // outside the inner one
  EXPECT_TRUE(near(pixelAt(image, 355, 300), kBlack));  // outside the outer one
  EXPECT_TRUE(near(pixelAt(image, 300, 245), kBlack));
}

TEST_F(VideoTest, ShapesFillTheirOutlineAndStrokeTheirEdge) {
  auto circle = newCircle(&stage(), 100, 100, 50);
  circle->fill = {1, 0, 0, 1};
  auto rounded = newRoundedRect(&stage(), 300, 100, 100, 100, 30);
  rounded->fill = {1, 0, 0, 1};
  auto framed = newRect(&stage(), 500, 100, 100, 100);
  framed->fill = {1, 0, 0, 1};
  framed->strokeWidth = 10;
  framed->strokeColor = {0, 0, 1, 1};
  auto line = newLine(&stage(), 50, 300, 650, 300);
  line->strokeWidth = 6;
  line->strokeColor = {0, 1, 0, 1};
  CapturedImage image = frame();
  EXPECT_TRUE(near(pixelAt(image, 100, 100), kRed));
  EXPECT_TRUE(near(pixelAt(image, 140, 100), kRed));
  EXPECT_TRUE(near(pixelAt(image, 56, 56), kBlack));  // a circle has no corners
  EXPECT_TRUE(near(pixelAt(image, 300, 55), kRed));
  EXPECT_TRUE(near(pixelAt(image, 253, 53), kBlack));  // rounded away
  EXPECT_TRUE(near(pixelAt(image, 500, 100), kRed));
  EXPECT_TRUE(near(pixelAt(image, 500, 51), kBlue));  // the stroke straddles the edge
  EXPECT_TRUE(near(pixelAt(image, 500, 46), kBlue));
  EXPECT_TRUE(near(pixelAt(image, 500, 40), kBlack));
  EXPECT_TRUE(near(pixelAt(image, 350, 300), {0, 255, 0}));
  EXPECT_TRUE(near(pixelAt(image, 350, 306), kBlack));
}

// Opaque upright rectangles are filled straight into the frame: the pixels
// SDL's own renderer gives the same outline as two triangles.
TEST_F(VideoTest, AnOpaqueRectangleCoversThePixelsSdlWould) {
  struct Case {
    double x, y, w, h;
  };
  const Case cases[] = {{10, 20, 30, 40},        {10.6, 20.4, 30.3, 40.7}, {99.5, 7.5, 0.4, 12},
                        {-5.2, -3.1, 20.2, 9.9}, {1300.7, 700.2, 90, 90},  {0, 0, 1366, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " " << c.w << "x" << c.h);
    open();
    rect(stage(), c.x, c.y, c.w, c.h, {0.2, 0.6, 1, 1});
    const CapturedImage ours = frame();

    SDL_Surface* raw = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(raw, nullptr, 0xff000000u);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(raw);
    ASSERT_NE(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const SDL_Color colour{51, 153, 255, 255};
    const float x0 = float(c.x), y0 = float(c.y), x1 = float(c.x + c.w), y1 = float(c.y + c.h);
    const SDL_Vertex corners[4] = {{{x0, y0}, colour, {0, 0}},
                                   {{x1, y0}, colour, {0, 0}},
                                   {{x1, y1}, colour, {0, 0}},
                                   {{x0, y1}, colour, {0, 0}}};
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, nullptr, corners, 4, fan, 6);
    SDL_RenderFlush(sdl);
    long long differing = 0;
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1366; ++x) {
        const uint32_t p = static_cast<uint32_t*>(raw->pixels)[y * (raw->pitch / 4) + x];
        const Rgb got = pixelAt(ours, x, y);
        differing += got.r != int((p >> 16) & 0xff) || got.g != int((p >> 8) & 0xff) ||
                     got.b != int(p & 0xff);
      }
    }
    EXPECT_EQ(differing, 0);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(raw);
  }
}

TEST_F(VideoTest, SpritesShowTheirFrameFromPlainAndDoubleSheets) {
  for (const char* file : {"images/sheet.png", "images/sheet@2x.png"}) {
    SCOPED_TRACE(file);
    open();
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->file = file;
    sheet->frames = {{0, 0, 10, 10}, {10, 0, 10, 10}};
    sheet->sheetContentWidth = 20;
    sheet->sheetContentHeight = 10;
    auto first = newSprite(&stage(), sheet, {oneFrame("a", 1)});
    first->x = 100;
    first->y = 100;
    first->xScale = first->yScale = 8;
    auto second = newSprite(&stage(), sheet, {oneFrame("b", 2)});
    second->x = 300;
    second->y = 100;
    second->xScale = second->yScale = 8;
    CapturedImage image = frame();
    // The frame fills its whole box, edges included.
    for (int dx : {-36, 0, 36}) {
      EXPECT_TRUE(near(pixelAt(image, 100 + dx, 100), kRed)) << dx;
      EXPECT_TRUE(near(pixelAt(image, 300 + dx, 100), kBlue)) << dx;
    }
    EXPECT_TRUE(near(pixelAt(image, 145, 100), kBlack));
  }
}

TEST_F(VideoTest, MaskShowsWhereWhiteAndFollowsItsOffsetAndScale) {
  // The object spans 20 × 10 units, the mask is white on its left half.
  struct Case {
    const char* name;
    double maskX, maskScale;
    bool leftShows, rightShows;
  };
  const Case cases[] = {
      {"centred", 0, 1, true, false},
      {"moved right by half", 10, 1, false, true},
      {"moved off the object", -20, 1, false, false},
      {"scaled up twice", 0, 2, true, false},
      {"scaled up and moved right", 10, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    auto image = newImageRect(&stage(), "images/white.png", 20, 10);
    image->x = 200;
    image->y = 200;
    image->xScale = image->yScale = 10;  // 200 × 100 pixels around (200, 200)
    image->mask = Mask{"images/half_white.png", c.maskX, 0, c.maskScale, c.maskScale};
    CapturedImage shot = frame();
    EXPECT_TRUE(near(pixelAt(shot, 120, 200), c.leftShows ? kWhite : kBlack));
    EXPECT_TRUE(near(pixelAt(shot, 280, 200), c.rightShows ? kWhite : kBlack));
  }
}

TEST_F(VideoTest, MaskIsRecomputedWhenItMoves) {
  auto image = newImageRect(&stage(), "images/white.png", 20, 10);
  image->x = 200;
  image->y = 200;
  image->xScale = image->yScale = 10;
  image->mask = Mask{"images/half_white.png", 0, 0, 1, 1};
  EXPECT_TRUE(near(pixelAt(frame(), 280, 200), kBlack));
  *image->numericProperty("maskX") = 10;
  EXPECT_TRUE(near(pixelAt(frame(), 280, 200), kWhite));
  EXPECT_TRUE(near(pixelAt(frame(), 120, 200), kBlack));
}

TEST_F(VideoTest, HueRotationFollowsTheAngle) {
  auto image = picture("images/red.png", 10, 10, 40, 20);
  image->fillEffect.type = FillEffect::Type::HueRotate;
  auto dominant = [&] {
    Rgb p = pixelAt(frame(), 30, 20);
    return p.r > p.g && p.r > p.b ? 'r' : p.g > p.b ? 'g' : 'b';
  };
  EXPECT_EQ(dominant(), 'r');
  image->fillEffect.angle = 120;
  EXPECT_EQ(dominant(), 'g');
  image->fillEffect.angle = 240;
  EXPECT_EQ(dominant(), 'b');
  image->fillEffect.angle = 0;
  EXPECT_EQ(dominant(), 'r');
}

TEST_F(VideoTest, BlurSoftensAHardEdge) {
  auto image = picture("images/half_white.png", 100, 100, 200, 100);
  CapturedImage sharp = frame();
  EXPECT_TRUE(near(pixelAt(sharp, 195, 150), kWhite));
  EXPECT_TRUE(near(pixelAt(sharp, 205, 150), kBlack));
  image->fillEffect.type = FillEffect::Type::Blur;
  image->fillEffect.blurSize = 10;
  CapturedImage soft = frame();
  int inside = pixelAt(soft, 195, 150).r, outside = pixelAt(soft, 205, 150).r;
  EXPECT_GT(inside, 128);
  EXPECT_LT(inside, 250);
  EXPECT_GT(outside, 5);
  EXPECT_LT(outside, 128);
  EXPECT_TRUE(near(pixelAt(soft, 105, 150), kWhite));  // far from the edge: unchanged
}

// ---- Texts ----------------------------------------------------------------

// A blurred text is a halo: it fades out beyond the letters' box instead of
// stopping at it (a box cut there shows as a hard-edged grey panel). Across
// each edge of the box the shade changes no faster than just inside it.
TEST_F(VideoTest, ABlurredTextFadesOutBeyondItsBox) {
  rect(stage(), 0, 0, 1366, 768, {1, 1, 1, 1});
  auto halo = newText(&stage(), "MWM", 683, 384, "Neucha", 60);
  halo->fill = {0, 0, 0, 1};
  halo->fillEffect = {FillEffect::Type::Blur, 0, 8};
  const Bounds box = halo->contentBounds();
  const CapturedImage shot = frame();
  const int midX = int((box.xMin + box.xMax) / 2), midY = int((box.yMin + box.yMax) / 2);
  struct Edge {
    const char* side;
    int x, y;         // the first pixel outside the box
    int dx, dy;       // outwards
    bool glyphsNear;  // the letters reach this edge, so their halo must cross it
  };
  const Edge edges[] = {
      {"left", int(std::floor(box.xMin)) - 1, midY, -1, 0, true},
      {"right", int(std::ceil(box.xMax)), midY, 1, 0, true},
      {"top", midX, int(std::floor(box.yMin)) - 1, 0, -1, false},
      {"bottom", midX, int(std::ceil(box.yMax)), 0, 1, false},
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(e.side);
    auto at = [&](int steps) { return pixelAt(shot, e.x + steps * e.dx, e.y + steps * e.dy).r; };
    const int across = std::abs(at(0) - at(-1));
    const int inside = std::abs(at(-1) - at(-2));
    EXPECT_LE(across, inside + 3) << "a step at the box's edge: " << at(-1) << " to " << at(0);
    if (e.glyphsNear) {
      EXPECT_LT(at(0), 245) << "the halo reaches past the box";
    }
    EXPECT_TRUE(near(pixelAt(shot, e.x + 30 * e.dx, e.y + 30 * e.dy), kWhite)) << "and fades out";
  }
}

TEST_F(VideoTest, TextsAreMeasuredWithTheFont) {
  auto shortText = newText(&stage(), "Word", 0, 0, "Neucha", 30);
  auto longText = newText(&stage(), "Word Word Word", 0, 0, "Neucha", 30);
  auto bigText = newText(&stage(), "Word", 0, 0, "Neucha", 60);
  EXPECT_GT(shortText->width(), 0);
  EXPECT_GT(longText->width(), 2.5 * shortText->width());
  EXPECT_NEAR(bigText->width(), 2 * shortText->width(), 0.1 * shortText->width());
  EXPECT_GT(bigText->height(), 1.8 * shortText->height());

  // The real metrics differ from the per-character estimate.
  EXPECT_NE(shortText->width(), estimateTextSize(*shortText).width);
  // An unknown face measures as Neucha.
  auto unknown = newText(&stage(), "Word", 0, 0, "NoSuchFace", 30);
  EXPECT_DOUBLE_EQ(unknown->width(), shortText->width());
  auto other = newText(&stage(), "Word", 0, 0, "PTSansCaptionBold", 30);
  EXPECT_NE(other->width(), shortText->width());
}

TEST_F(VideoTest, WrappedTextsTakeTheWrapWidthAndGrowDownwards) {
  const std::string words = "one two three four five six seven eight nine ten";
  auto single = newText(&stage(), words, 0, 0, "Neucha", 30);
  auto wrapped = newText(&stage(), words, 0, 0, "Neucha", 30, 200);
  EXPECT_DOUBLE_EQ(wrapped->width(), 200);
  int lines = int(std::lround(wrapped->height() / single->height()));
  EXPECT_GE(lines, int(single->width() / 200));
  EXPECT_DOUBLE_EQ(wrapped->height(), lines * single->height());
  auto twoLines = newText(&stage(), "one\ntwo", 0, 0, "Neucha", 30);
  EXPECT_DOUBLE_EQ(twoLines->height(), 2 * single->height());
}

TEST_F(VideoTest, TextIsDrawnInItsFillColourInsideItsBox) {
  auto text = newText(&stage(), "WWW", 300, 200, "Neucha", 40);
  text->fill = {0, 1, 0, 1};
  CapturedImage image = frame();
  int inside = 0, outside = 0, wrongColour = 0;
  for (int y = 0; y < image.height; y += 2) {
    for (int x = 0; x < image.width; x += 2) {
      Rgb p = pixelAt(image, x, y);
      if (p.r == 0 && p.g == 0 && p.b == 0) continue;
      bool in =
          std::abs(x - 300) <= text->width() / 2 + 2 && std::abs(y - 200) <= text->height() / 2 + 2;
      (in ? inside : outside)++;
      if (p.r > 10 || p.b > 10) wrongColour++;
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(wrongColour, 0);
}

TEST_F(VideoTest, ChangedTextIsRedrawn) {
  auto text = newText(&stage(), "I", 100, 100, "Neucha", 60);
  text->anchorX = 0;
  auto litRight = [&] {
    CapturedImage image = frame();
    int lit = 0;
    for (int x = 140; x < 300; ++x) lit += pixelAt(image, x, 100).g > 128;
    return lit;
  };
  EXPECT_EQ(litRight(), 0);
  text->setText("IIIIIIIIII");
  EXPECT_GT(litRight(), 0);
}

// ---- Pictures -------------------------------------------------------------

TEST_F(VideoTest, ImageSizerGivesContentUnitsHalvingDoubleFiles) {
  struct Case {
    const char* file;
    double width, height;
  };
  for (Case c : {Case{"images/white.png", 20, 10}, Case{"images/white@2x.png", 20, 10},
                 Case{"images/missing.png", 0, 0}}) {
    auto image = newImage(&stage(), c.file);
    EXPECT_DOUBLE_EQ(image->width(), c.width) << c.file;
    EXPECT_DOUBLE_EQ(image->height(), c.height) << c.file;
  }
}

TEST_F(VideoTest, AbsoluteNamesAreUsedAsTheyStand) {
  const std::string file = (dir_ / "images" / "white@2x.png").string();
  auto image = newImage(&stage(), file);
  EXPECT_DOUBLE_EQ(image->width(), 20);
  image->anchorX = image->anchorY = 0;
  image->xScale = image->yScale = 2;
  EXPECT_TRUE(near(pixelAt(frame(), 20, 10), kWhite));
}

TEST_F(VideoTest, APictureThatArrivesLaterIsDrawnOnceFound) {
  fs::remove(dir_ / "images" / "late.png");
  open(342, 192);  // a quarter of the content, to keep the many frames cheap
  picture("images/late.png", 0, 0, 200, 100);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(near(pixelAt(frame(), 20, 10), kBlack));
  writeBands(dir_ / "images" / "late.png", 20, 10, {0xffffffff});
  int frames = 1;
  while (frames < 1000 && near(pixelAt(frame(), 20, 10), kBlack)) ++frames;
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(near(pixelAt(frame(), 20, 10), kWhite));
  EXPECT_GT(frames, 10);  // not looked for on every frame
}

TEST_F(VideoTest, MissingPictureDrawsNothingAndIsReportedOnce) {
  picture("images/not_there.png", 10, 10, 50, 50);
  auto masked = picture("images/white.png", 100, 10, 50, 50);
  masked->mask = Mask{"images/no_mask.png"};
  ::testing::internal::CaptureStderr();
  CapturedImage first = frame();
  frame();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(near(pixelAt(first, 30, 30), kBlack));
  EXPECT_TRUE(near(pixelAt(first, 120, 30), kBlack));
  // One line names it, however often it is drawn.
  size_t lines = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    lines += line.find("not_there.png") != std::string::npos;
  EXPECT_EQ(lines, 1u) << log;
}

// ---- Capture ----------------------------------------------------------------

TEST_F(VideoTest, CaptureIsSavedAndReadsBack) {
  open(800, 600);
  rect(stage(), 0, 0, 683, 768, {1, 0, 0, 1});
  video_->render(stage());
  for (const char* name : {"shot.png", "shot.jpg", "shot.JPEG"}) {
    SCOPED_TRACE(name);
    fs::path path = dir_ / name;
    ASSERT_TRUE(video_->saveCapture(path.string(), 0.8));
    SDL_Surface* loaded = IMG_Load(engine::utf8FromPath(path).c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 800);
    EXPECT_EQ(loaded->h, 600);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    CapturedImage back{
        rgba->w, rgba->h,
        std::vector<uint8_t>(static_cast<uint8_t*>(rgba->pixels),
                             static_cast<uint8_t*>(rgba->pixels) + rgba->h * rgba->pitch)};
    EXPECT_TRUE(near(pixelAt(back, 200, 300), kRed, 12));
    EXPECT_TRUE(near(pixelAt(back, 600, 300), kBlack, 12));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
  }
  EXPECT_FALSE(video_->saveCapture((dir_ / "shot.bmp").string()));
}

// ---- Window -----------------------------------------------------------------

TEST(VideoWindow, EventsReachTheEngine) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Engine engine(Engine::ClockMode::Manual, 1366, 768);
  VideoConfig config;
  config.resourceDir = BRIND_SOURCE_DIR "/assets";
  config.pixelWidth = 1024;
  config.pixelHeight = 576;
  auto video = Video::create(engine, config);
  ASSERT_TRUE(video) << SDL_GetError();
  EXPECT_EQ(engine.renderer, video.get());
  EXPECT_NE(video->window(), nullptr);

  std::vector<std::pair<TouchEvent::Phase, std::pair<double, double>>> touches;
  engine.addRuntimeTouchListener([&](TouchEvent& e) {
    touches.push_back({e.phase, {e.x, e.y}});
    return true;
  });
  std::vector<std::string> keys;
  engine.addKeyListener([&](const KeyEvent& e) {
    if (e.down) keys.push_back(e.name);
    return true;
  });
  std::string typed;
  engine.setTextSink([&](const std::string& text) { typed += text; });

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 150;
  e.button.y = 75;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 165;
  e.motion.y = 90;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 180;
  e.button.y = 105;
  SDL_PushEvent(&e);
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_a, SDLK_F11}) {
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "да");
  SDL_PushEvent(&e);

  EXPECT_TRUE(video->pumpEvents());
  engine.runFrame();
  // The window is three quarters of the content's size (no window is smaller
  // than 800 x 450).
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[0].first, TouchEvent::Phase::Began);
  EXPECT_EQ(touches[0].second, std::make_pair(200.0, 100.0));
  EXPECT_EQ(touches[1].first, TouchEvent::Phase::Moved);
  EXPECT_EQ(touches[2].first, TouchEvent::Phase::Ended);
  EXPECT_EQ(touches[2].second, std::make_pair(240.0, 140.0));
  EXPECT_EQ(keys, (std::vector<std::string>{"escape", "a"}));  // F11 toggles, not a key
  EXPECT_TRUE(video->isFullscreen());
  EXPECT_EQ(typed, "да");

  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  video->pumpEvents();
  EXPECT_TRUE(engine.isSuspended());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  video->pumpEvents();
  EXPECT_FALSE(engine.isSuspended());

  // The window's frame can be captured after it was shown.
  // Full screen took the display's proportions, and the content with it.
  auto red = newRect(&engine.stage(), engine.content().width / 2, 384, 100, 100);
  red->fill = {1, 0, 0, 1};
  video->render(engine.stage());
  CapturedImage shot = video->capture();
  ASSERT_GT(shot.width, 0);
  EXPECT_TRUE(near(pixelAt(shot, shot.width / 2, shot.height / 2), kRed));
  EXPECT_TRUE(near(pixelAt(shot, 2, 2), kBlack));

  e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(video->pumpEvents());

  video.reset();
  EXPECT_EQ(engine.renderer, nullptr);
}

// A touch screen sends each finger twice, as a finger and as a mouse made of
// it: the finger is the touch, the first one down until it lifts, and the
// made-up mouse is dropped, so one tap is one tap. A hidden window (a page in
// a background tab) suspends the game as a minimised one does.
TEST(VideoWindow, AFingerIsOneTouchAndAHiddenWindowSuspends) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Engine engine(Engine::ClockMode::Manual, 1366, 768);
  VideoConfig config;
  config.resourceDir = BRIND_SOURCE_DIR "/assets";
  config.pixelWidth = 683;
  config.pixelHeight = 384;
  auto video = Video::create(engine, config);
  ASSERT_TRUE(video) << SDL_GetError();
  const Uint32 window = SDL_GetWindowID(video->window());
  std::vector<std::pair<TouchEvent::Phase, std::pair<double, double>>> touches;
  engine.addRuntimeTouchListener([&](TouchEvent& e) {
    touches.push_back({e.phase, {e.x, e.y}});
    return true;
  });

  auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = window;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  auto madeUpMouse = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 341;
    e.button.y = 192;
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  madeUpMouse(SDL_MOUSEBUTTONDOWN);
  finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger meanwhile
  finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
  finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  finger(SDL_FINGERUP, 7, 0.25f, 0.75f);
  madeUpMouse(SDL_MOUSEBUTTONUP);
  video->pumpEvents();
  engine.runFrame();
  // A finger's place is a fraction of the window: where it lands in content
  // units depends only on the window's pixel size.
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(video->window(), &width, &height);
  auto at = [&](double fx, double fy) {
    return engine.content().windowToContent(fx * width, fy * height);
  };
  using Phase = TouchEvent::Phase;
  const std::vector<std::pair<Phase, std::pair<double, double>>> expected{
      {Phase::Began, at(0.5, 0.5)}, {Phase::Moved, at(0.25, 0.5)}, {Phase::Ended, at(0.25, 0.75)}};
  EXPECT_EQ(touches, expected);
  EXPECT_NEAR(touches[0].second.first, engine.content().width / 2, 1.0);

  touches.clear();
  finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // the next finger is a touch again
  video->pumpEvents();
  engine.runFrame();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].first, Phase::Began);

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&e);
  video->pumpEvents();
  EXPECT_TRUE(engine.isSuspended());
  e.window.event = SDL_WINDOWEVENT_SHOWN;
  SDL_PushEvent(&e);
  video->pumpEvents();
  EXPECT_FALSE(engine.isSuspended());
}

// A full-screen start opens a window of the monitor's size, not the one asked
// for: the content area takes that window's proportions (5:4 gives 960 x 768).
TEST(VideoWindow, TheContentAreaFollowsTheWindowThatOpened) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Engine engine(Engine::ClockMode::Manual, 1366, 768);
  VideoConfig config;
  config.resourceDir = BRIND_SOURCE_DIR "/assets";
  config.pixelWidth = 1000;
  config.pixelHeight = 800;
  auto video = Video::create(engine, config);
  ASSERT_TRUE(video) << SDL_GetError();
  EXPECT_DOUBLE_EQ(engine.content().width, 960);
  EXPECT_DOUBLE_EQ(engine.content().height, 768);
  EXPECT_NEAR(engine.content().offsetX, 0, 1e-9);
  EXPECT_EQ(engine.content().longSidePixels(), 1000);
}

// A window that fits the display is the largest 16:9 one; the player's size,
// place and full-screen state come back at the next start, and leaving full
// screen returns to the size before it.
TEST(VideoWindow, AWindowFitsTheDisplayAndRemembersItselfForTheNextStart) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const fs::path dir = fs::path(testing::TempDir()) / ("window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Engine engine(Engine::ClockMode::Manual, 1366, 768);
  VideoConfig config;
  config.resourceDir = BRIND_SOURCE_DIR "/assets";
  config.fitToDisplay = true;
  config.windowStateFile = (dir / "window.json").string();
  config.title = "Бриндлвик HD";
  auto sizeOf = [](SDL_Window* w) {
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    return std::pair{width, height};
  };
  auto pushWindowEvent = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  };

  auto video = Video::create(engine, config);
  ASSERT_TRUE(video) << SDL_GetError();
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const WindowRect fit = largestWidescreen({usable.x, usable.y, usable.w, usable.h});
  EXPECT_EQ(sizeOf(video->window()), std::pair(fit.width, fit.height));
  EXPECT_STREQ(SDL_GetWindowTitle(video->window()), "Бриндлвик HD");

  SDL_SetWindowSize(video->window(), 960, 540);
  SDL_SetWindowPosition(video->window(), 30, 40);
  pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  video->pumpEvents();
  video->setFullscreen(true);
  video->setFullscreen(false);
  EXPECT_EQ(sizeOf(video->window()), std::pair(960, 540));
  video->setFullscreen(true);
  video.reset();  // closing writes the state

  auto again = Video::create(engine, config);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isFullscreen());
  EXPECT_TRUE(SDL_GetWindowFlags(again->window()) & SDL_WINDOW_FULLSCREEN);
  again->setFullscreen(false);
  EXPECT_EQ(sizeOf(again->window()), std::pair(960, 540));
  int x = 0, y = 0;
  SDL_GetWindowPosition(again->window(), &x, &y);
  EXPECT_EQ(std::pair(x, y), std::pair(30, 40));
  again.reset();

  // An asked size wins over what was remembered.
  config.fitToDisplay = false;
  config.pixelWidth = 800;
  config.pixelHeight = 450;
  auto asked = Video::create(engine, config);
  ASSERT_TRUE(asked);
  EXPECT_EQ(sizeOf(asked->window()), std::pair(800, 450));
  EXPECT_FALSE(asked->isFullscreen());
  asked.reset();
  fs::remove_all(dir);
}

}  // namespace
