// SPDX-License-Identifier: GPL-3.0-or-later
// Every picture file the game loads must be in the built resource folder, in
// its format, at its pixel size: the plain file at its size in content units
// (fractions rounded), the "@2x" file at twice that.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/support/picture.h"

namespace {

using assets_test::Picture;

// Only PlainOnly changes what is checked. Both expands to the same two files as Plain and just
// records that the unsuffixed file is also loaded by its own name.
enum class Suffix { Plain, Both, PlainOnly };  // Plain: plain + "@2x"; PlainOnly: loaded unchanged

// One row of the picture table. Sizes are fractional where the game's layout is, and become whole
// pixels only in expandedFiles().
struct Entry {
  const char* name;  // without suffix and extension
  const char* ext;
  Suffix suffix;
  double width, height;  // content units; 0 when the game stretches it to any size
};

constexpr Suffix S = Suffix::Plain;
constexpr Suffix U = Suffix::PlainOnly;

// Sizes as the screens draw them. menu-button is one picture drawn at 63 in
// the board bar and 82 in the menu, so it is made at the larger size and
// loaded both unchanged and with the suffix.
const std::vector<Entry> kPictures = {
    {"images/korvanti", "png", U, 568, 320},
    {"images/logo_mask2", "png", U, 568, 320},
    {"images/logo_mask3", "png", U, 568, 320},
    {"images/logo_mask4", "png", U, 568, 320},
    {"images/buttons", "png", S, 504, 188},
    {"images/mark-cross", "png", S, 40, 40},
    {"images/mark-bulb", "png", S, 40, 40},
    {"images/stone", "png", S, 250, 216},
    {"images/icons", "png", S, 144, 108},
    {"images/switch", "png", S, 161, 278},
    {"images/popup-window", "png", S, 506, 172},
    {"images/ind-bg", "png", S, 229, 64},
    {"images/help-ru", "png", S, 228, 63},
    {"images/help-en", "png", S, 228, 63},
    {"images/restart-ru", "png", S, 228, 63},
    {"images/restart-en", "png", S, 228, 63},
    {"images/menu-button", "png", Suffix::Both, 82, 82},
    {"images/overlay", "png", U, 0, 0},
    {"images/small-window", "png", S, 506, 327},
    {"images/bg1", "jpg", S, 1365.5, 768},
    {"images/bg2", "jpg", S, 1365.5, 768},
    {"images/bg3", "jpg", S, 1365.5, 768},
    {"images/bg4", "jpg", S, 1365.5, 768},
    {"images/bg5", "jpg", S, 1365.5, 768},
    {"images/bg6", "jpg", S, 1365.5, 768},
    {"images/bg7", "jpg", S, 1365.5, 768},
    {"images/bg8", "jpg", S, 1365.5, 768},
    {"images/bg9", "jpg", S, 1365.5, 768},
    {"images/bg10", "jpg", S, 1365.5, 768},
    {"images/bg11", "jpg", S, 1365.5, 768},
    {"images/bg12", "jpg", S, 1365.5, 768},
    {"images/bg13", "jpg", S, 1365.5, 768},
    {"images/bg14", "jpg", S, 1365.5, 768},
    {"images/bg15", "jpg", S, 1365.5, 768},
    {"images/flower1", "png", U, 50, 50},
    {"images/flower-for-bg4", "png", U, 50, 50},
    {"images/leaf-for-bg5", "png", U, 50, 50},
    {"images/leaf-for-bg6", "png", U, 50, 50},
    {"images/snowflake-for-bg7-bg12", "png", U, 50, 50},
    {"images/leaf-for-bg8", "png", U, 50, 50},
    {"images/snowflake-for-bg9-bg10", "png", U, 50, 50},
    {"images/flower-for-bg13", "png", U, 50, 50},
    {"images/logo-for-main-menu", "png", S, 118, 72},
    {"images/rate", "png", S, 530, 360},
    {"images/logo-ru", "png", S, 901, 252},
    {"images/logo-en", "png", S, 901, 252},
    {"images/startgame-stroke", "png", S, 372, 108},
    {"images/settings-stroke", "png", S, 270, 87},
    {"images/info", "png", S, 82, 82},
    {"images/rating", "png", S, 86, 84},
    {"images/premium-stroke", "png", S, 339, 91},
    {"images/slider-compl", "png", S, 161, 170},
    {"images/slider-def", "png", S, 161, 170},
    {"images/slider-locked", "png", S, 161, 170},
    {"images/slider-page", "png", S, 16, 19},
    {"images/slider-cur-page", "png", S, 26, 32},
    {"images/settings-window", "png", S, 726, 648},
    {"images/big-window", "png", S, 928, 715},
    {"images/settings-bg-var", "jpg", S, 597, 347},
    {"images/settings-bg-var-mask", "png", U, 597, 347},
    {"images/galko", "png", S, 43, 43},
    {"images/korvanti-tr", "png", U, 296.75, 142.5},
    {"images/about/popup", "png", S, 512 * 1.43, 512 * 1.43},
    {"images/masti-bubi", "png", S, 58 * 0.55, 59 * 0.55},
    {"images/masti-kresti", "png", S, 58 * 0.55, 59 * 0.55},
    {"images/masti-chervi", "png", S, 58 * 0.55, 59 * 0.55},
    {"images/masti-piki", "png", S, 58 * 0.55, 59 * 0.55},
    {"images/about/notification-items-bg", "png", S, 461, 254},
    {"images/about/point", "png", S, 27, 31},
    {"images/about/btn-green", "png", S, 378, 138},
    {"images/about/close-btn", "png", S, 64, 64},
    {"modules/redeem-codes/promocode-ru", "png", S, 160, 164},
    {"modules/redeem-codes/promocode-en", "png", S, 160, 164},
    {"modules/redeem-codes/close-btn", "png", S, 68, 68},
    {"modules/redeem-codes/success-icon", "png", S, 149, 149},
    {"modules/redeem-codes/unsuccess-icon", "png", S, 149, 149},
    {"modules/redeem-codes/coupon-bg1", "png", S, 432, 631},
    {"modules/redeem-codes/coupon-bg2", "png", S, 432, 631},
    {"modules/redeem-codes/coupon-bg3", "png", S, 432, 631},
    {"modules/redeem-codes/redeem-btn", "png", S, 270, 109},
};

// One file expected on disk, with its path relative to the resource folder.
struct File {
  std::string path;
  std::string ext;
  int width, height;  // expected pixels; 0 = any
};

// Turns each table row into one or two files, the plain one first.
std::vector<File> expandedFiles() {
  std::vector<File> files;
  for (const Entry& e : kPictures) {
    // Rounding comes before doubling, so the large file is exactly twice the plain one: 1365.5
    // gives 1366 and 2732, not 2731, and 59 * 0.55 = 32.45 gives 32 and 64, not 65. A size of 0
    // stays 0 and still means any size.
    int w = static_cast<int>(std::lround(e.width));
    int h = static_cast<int>(std::lround(e.height));
    files.push_back({std::string(e.name) + "." + e.ext, e.ext, w, h});
    if (e.suffix != Suffix::PlainOnly) {
      files.push_back({std::string(e.name) + "@2x." + e.ext, e.ext, 2 * w, 2 * h});
    }
  }
  return files;
}

// The folder is a string macro set by the build, so the tests do not depend on the working
// directory when it is an absolute path.
std::string resource(const std::string& rel) {
  return std::string(BRIND_RESOURCE_DIR) + "/" + rel;
}

class ManifestTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the PNG and JPEG decoders are loaded before the first
  // picture is.
  static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
  static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_F(ManifestTest, ListsEveryPictureNameAndFile) {
  // 80 names, 64 suffixed, 15 unchanged and one loaded both ways: 145 files.
  EXPECT_EQ(kPictures.size(), 80u);
  EXPECT_EQ(expandedFiles().size(), 145u);
}

TEST_F(ManifestTest, EveryPictureFileExistsInItsFormatAtItsPixelSize) {
  // The signature is eight bytes for PNG and three for JPEG, whose fourth byte varies between
  // files. It is compared apart from decoding, because a decoder that goes by content would accept
  // a JPEG named .png.
  const std::string pngMagic = "\x89PNG\r\n\x1a\n";
  const std::string jpegMagic = "\xff\xd8\xff";
  for (const File& f : expandedFiles()) {
    SCOPED_TRACE(f.path);
    const std::string path = resource(f.path);
    if (!std::filesystem::exists(path)) {
      // Recording the failure and moving on, instead of asserting, lets one run list every bad
      // file.
      ADD_FAILURE() << "missing";
      continue;
    }
    const std::string& magic = f.ext == "jpg" ? jpegMagic : pngMagic;
    EXPECT_EQ(assets_test::fileSignature(path, magic.size()), magic)
        << "not a " << f.ext << " file";
    auto pic = Picture::load(path);
    if (!pic) {
      ADD_FAILURE() << "does not decode";
      continue;
    }
    // A stretched picture such as images/overlay skips only the size check; it must still exist,
    // match its format and decode.
    if (f.width > 0) {
      EXPECT_EQ(pic->width(), f.width);
      EXPECT_EQ(pic->height(), f.height);
    }
  }
}

TEST_F(ManifestTest, ASuffixedPictureIsTheSameDrawingAtTwiceTheResolution) {
  // An "@2x" file that is a different picture (or the wrong one copied in)
  // would show something else on large screens. Shrunk to the plain size, it
  // must look like the plain file.
  for (const Entry& e : kPictures) {
    if (e.suffix == Suffix::PlainOnly) continue;
    SCOPED_TRACE(e.name);
    auto plain = Picture::load(resource(std::string(e.name) + "." + e.ext));
    auto twice = Picture::load(resource(std::string(e.name) + "@2x." + e.ext));
    // The sampling below maps point (x, y) of the plain file to (2x, 2y) of the large one, which
    // makes sense only when the width is exactly doubled.
    if (!plain || !twice || twice->width() != 2 * plain->width()) continue;  // reported above
    double diff = 0;
    int samples = 0;
    // Gives about 24 samples across: a width of 250 gives step 10 and columns 5, 15 up to 245.
    // Pictures narrower than 24 pixels, such as the 16-pixel images/slider-page, would get step 0
    // and loop forever without the lower bound of 1.
    const int step = std::max(1, plain->width() / 24);
    for (int y = step / 2; y < plain->height(); y += step) {
      for (int x = step / 2; x < plain->width(); x += step) {
        // Both blocks cover the same part of the drawing: for x = 5, columns 4 to 6 of the plain
        // file and 8 to 13 of the large one. Averaging over a block evens out small differences in
        // resampling at edges.
        auto a = plain->meanColour({x - 1, y - 1, 3, 3});
        auto b = twice->meanColour({2 * x - 2, 2 * y - 2, 6, 6});
        diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        ++samples;
      }
    }
    // The sum holds three channels per sample, so this is the mean difference per channel.
    // Channels run from 0 to 1, which makes the limit about 20 steps out of 255.
    EXPECT_LT(diff / (3 * samples), 0.08);
  }
}

#ifdef BRIND_HAVE_SOUNDS
// Only the presence of each file is checked here; none is opened or decoded.
TEST_F(ManifestTest, EverySoundFileExists) {
  for (const char* name : {"click", "error", "fanfare_2", "glass1", "glass2", "music1-splash",
                           "music2", "music3", "music4", "touch"}) {
    const std::string path = resource(std::string("sounds/") + name + ".mp3");
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
}
#else
// Keeps the same test name in a build without sounds, where it shows up as skipped instead of
// disappearing from the results.
TEST_F(ManifestTest, EverySoundFileExists) {
  GTEST_SKIP() << "this build makes no sounds";
}
#endif

}  // namespace
