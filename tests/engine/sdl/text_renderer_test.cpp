// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/text_renderer.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/image_cache.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

TEST(BreakLines, WrapsAtSpacesWithinTheWidth) {
  // One unit per byte, so widths are easy to follow.
  auto width = [](const std::string& s) { return double(s.size()); };
  struct Case {
    const char* name;
    std::string text;
    double wrap;
    Lines expected;
  };
  const Case cases[] = {
      {"no wrap keeps the line", "aa  bb cc", 0, {"aa  bb cc"}},
      {"no wrap still breaks at newlines", "aa\nbb", 0, {"aa", "bb"}},
      {"fits exactly", "aa bb", 5, {"aa bb"}},
      {"one over", "aa bb", 4, {"aa", "bb"}},
      {"greedy", "a b c d e", 3, {"a b", "c d", "e"}},
      {"long word stays whole on its own line", "a bbbbbb c", 3, {"a", "bbbbbb", "c"}},
      {"newline and wrapping", "aa bb\ncc", 10, {"aa bb", "cc"}},
      {"empty paragraph kept", "aa\n\nbb", 10, {"aa", "", "bb"}},
      {"runs of spaces collapse when wrapping", "aa   bb", 10, {"aa bb"}},
      {"empty text is one empty line", "", 10, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breakLines(c.text, c.wrap, width), c.expected) << c.name;
  }
}

TEST(FontFaces, MapsNamesToFilesWithFallbacks) {
  FontFaces faces = FontFaces::parse(
      "# comment\n\n  Neucha = Neucha-Regular.ttf \nPhosphate=RussoOne-Regular.ttf\nbroken line\n",
      "/f");
  EXPECT_EQ(faces.fileFor("Neucha"), "/f/Neucha-Regular.ttf");
  EXPECT_EQ(faces.fileFor("Phosphate"), "/f/RussoOne-Regular.ttf");
  EXPECT_EQ(faces.fileFor("Unknown"), "/f/Neucha-Regular.ttf");

  FontFaces withoutNeucha = FontFaces::parse("B=b.ttf\nC=c.ttf\n", "/f");
  EXPECT_EQ(withoutNeucha.fileFor("Unknown"), "/f/b.ttf");
  EXPECT_TRUE(FontFaces::parse("# nothing\n", "/f").empty());
  EXPECT_EQ(FontFaces::parse("", "/f").fileFor("Neucha"), "");
}

// Opening fonts needs SDL_ttf running.
class GameFonts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override { TTF_Quit(); }
};

TEST_F(GameFonts, EveryFaceOfTheFontFolderMeasures) {
  const std::string dir = BRIND_SOURCE_DIR "/assets/fonts";
  FontFaces faces = FontFaces::load(dir);
  TextRenderer text(faces);
  for (const char* face : {"Neucha", "PTSansCaptionBold", "Phosphate"}) {
    TextSize size = text.measure("Брindle", face, 30, 0);
    EXPECT_GT(size.width, 30) << face;
    EXPECT_GT(size.height, 25) << face;
  }
}

TEST_F(GameFonts, RenderedLinesFollowTheMeasuredLayout) {
  TextRenderer text(FontFaces::load(BRIND_SOURCE_DIR "/assets/fonts"));
  const std::string words = "alpha beta gamma delta epsilon";
  TextSize measured = text.measure(words, "Neucha", 20, 120);
  for (double scale : {1.0, 2.0}) {
    TextRenderer::Rendered r = text.render(words, "Neucha", 20, 120, TextAlign::Center, scale);
    ASSERT_TRUE(r.surface);
    EXPECT_NEAR(r.pixelsPerUnit, scale, 1e-9);
    EXPECT_NEAR(r.surface->w / r.pixelsPerUnit, measured.width, 1);
    EXPECT_NEAR(r.surface->h / r.pixelsPerUnit, measured.height, 2 * scale);
  }
  EXPECT_FALSE(text.render("", "Neucha", 20, 0, TextAlign::Left, 1).surface);
}

TEST(ImageNames, DoubleResolutionIsMarkedRightBeforeTheExtension) {
  struct Case {
    const char* file;
    bool doubled;
  };
  for (Case c : {Case{"images/bg1@2x.jpg", true}, Case{"images/bg1.jpg", false},
                 Case{"images@2x/bg1.jpg", false}, Case{"images/a@2x", true},
                 Case{"images/a@2x.b.png", false}, Case{"@2x.png", true}}) {
    EXPECT_EQ(isDoubleResolution(c.file), c.doubled) << c.file;
  }
  EXPECT_EQ(contentSizeOf("a@2x.png", 40, 30), std::make_pair(20.0, 15.0));
  EXPECT_EQ(contentSizeOf("a.png", 40, 30), std::make_pair(40.0, 30.0));
}

}  // namespace
