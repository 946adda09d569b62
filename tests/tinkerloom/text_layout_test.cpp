// SPDX-License-Identifier: GPL-3.0-or-later
#include "tinkerloom/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tinkerloom {
namespace {

// Every character is 10 units wide and every line 20 high, whatever the script,
// so positions can be written down by hand.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The width counts characters, not bytes, so a Cyrillic word is as wide as a Latin one of the
    // same length.
    engine::setTextMeasurer([](const engine::Text& text) {
      return engine::TextSize{10.0 * static_cast<double>(utf8len(text.text())), 20};
    });
    group = engine::newGroup();
  }
  // The measurer is engine-wide, so leaving it set would give later tests in the same program
  // these made-up sizes.
  void TearDown() override { engine::setTextMeasurer(nullptr); }

  // With these values a word of n characters moves the next one on by 10n + 4, and each new line
  // lies 41 lower.
  static TextBreakerParams leftParams(double width = 200) {
    TextBreakerParams p;
    p.size = 20;
    p.font = "Neucha";
    p.color = "FFFFFF";
    p.width = width;
    p.wordspacing = 4;
    p.lineheight = 41;
    p.align = "left";
    return p;
  }

  static std::vector<std::pair<double, double>> positions(
      const std::vector<std::shared_ptr<Word>>& words) {
    std::vector<std::pair<double, double>> result;
    for (const auto& w : words) result.emplace_back(w->x, w->y);
    return result;
  }

  std::shared_ptr<engine::Group> group;
};

struct FlowCase {
  const char* name;
  const char* text;
  double width;
  std::vector<std::string> shown;
  std::vector<std::pair<double, double>> at;
};

TEST_F(TextLayoutTest, WordsFlowLineBreakTokensAndOverflow) {
  // "#N#", "##N##" and "##N" each move down one line, so two in a row put "C" at 82. A word stays
  // if its own right edge fits, without its trailing gap: "BBBBB" ends at 44 + 50 = 94 in a width
  // of 94. In "AAAA BBBB CCCC" the third word would end at 88 + 40 = 128, past 90, and wraps. A
  // word wider than the block wraps even when its line is still empty, so the first line is left
  // blank.
  const std::vector<FlowCase> cases = {
      {"break token starts a line", "A B #N# C", 200, {"A", "B", "C"}, {{0, 0}, {14, 0}, {0, 41}}},
      {"two tokens leave an empty line", "A ##N## ##N C", 200, {"A", "C"}, {{0, 0}, {0, 82}}},
      {"leading token", "#N# A B", 200, {"A", "B"}, {{0, 41}, {14, 41}}},
      {"several spaces are one gap", "A    B", 200, {"A", "B"}, {{0, 0}, {14, 0}}},
      {"tabs and line feeds stay in words", "A\tB C\nD", 200, {"A\tB", "C\nD"}, {{0, 0}, {34, 0}}},
      {"line breaks when the next word would not fit",
       "AAAA BBBB CCCC",
       90,
       {"AAAA", "BBBB", "CCCC"},
       {{0, 0}, {44, 0}, {0, 41}}},
      {"a word that just fits stays", "AAAA BBBBB", 94, {"AAAA", "BBBBB"}, {{0, 0}, {44, 0}}},
      {"a too wide first word leaves its line empty and overflows",
       "CCCCCCCCCC D",
       50,
       {"CCCCCCCCCC", "D"},
       {{0, 41}, {0, 82}}},
      {"a too wide word after another one",
       "A CCCCCCCCCC",
       50,
       {"A", "CCCCCCCCCC"},
       {{0, 0}, {0, 41}}},
      {"tokens are not near-misses",
       "#N #n# N",
       200,
       {"#N", "#n#", "N"},
       {{0, 0}, {24, 0}, {58, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = engine::newGroup();
    auto words = textBreaker(c.text, *g, leftParams(c.width));
    // This has to stop the test on a mismatch, because the loop below indexes the expected list by
    // the number of words.
    ASSERT_EQ(words.size(), c.shown.size());
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i]->text(), c.shown[i]);
      // inity keeps a copy of the y the layout gave the word.
      EXPECT_EQ(words[i]->inity, words[i]->y);
      EXPECT_EQ(words[i]->anchorX, 0);
      EXPECT_EQ(words[i]->anchorY, 0);
    }
    EXPECT_EQ(positions(words), c.at);
  }
}

TEST_F(TextLayoutTest, RowsAlignWithTheirTrailingGap) {
  struct Case {
    std::optional<std::string> align;
    double shift;
  };
  // Row "AA BB" is L = 2 × (20 + 4) = 48 long in a block of 200.
  const std::vector<Case> cases = {
      {"left", 0}, {"center", 76}, {"right", 152}, {std::nullopt, 152}, {"justify", 152}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align.value_or("(absent)"));
    auto g = engine::newGroup();
    auto p = leftParams();
    p.align = c.align;
    // A shadow is needed here because the loop below reads w->shadow, which is null when none is
    // asked for.
    p.shadow = "000000";
    auto words = textBreaker("AA BB #N# C", *g, p);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_DOUBLE_EQ(words[0]->x, c.shift);
    EXPECT_DOUBLE_EQ(words[1]->x, c.shift + 24);
    // Each row is shifted by its own length: "C" is L = 14.
    const double secondRow = c.align == "left" ? 0 : (c.align == "center" ? 93 : 186);
    EXPECT_DOUBLE_EQ(words[2]->x, secondRow);
    // Alignment moves a row after its words have been measured, so the shadow and underline have
    // to move by the same amount or they would come apart from their word.
    for (const auto& w : words) {
      EXPECT_DOUBLE_EQ(w->shadow->x, w->x);  // shadowShiftX defaults to 0
      EXPECT_DOUBLE_EQ(w->shadow->y, w->y + 1);
      EXPECT_DOUBLE_EQ(w->underline->x, w->x);
    }
  }
}

TEST_F(TextLayoutTest, WrapObjectInTheTopLeftCornerIsFlowedAround) {
  auto p = leftParams();
  p.wordspacing = 0;
  // The odd position of 7, 7 shows that the layout moves the picture to the corner itself. The
  // scale counts towards its size, so the text starts at 2 · 20 + 10 = 50.
  auto picture = engine::newRect(nullptr, 7, 7, 20, 25);
  picture->xScale = 2;  // 40 wide
  picture->yScale = 2;  // 50 high
  p.wrapObject = picture;
  p.wrapPaddingX = 10;
  p.wrapPaddingY = 0;
  // Each word is 60 wide. Beside the picture two fit, ending at 50 + 120 = 170, and a third would
  // end at 230. Below it three fit, ending at 180.
  auto words = textBreaker("AAAAAA BBBBBB CCCCCC DDDDDD EEEEEE FFFFFF GGGGGG HHHHHH", *group, p);
  // The picture is the first child, so the words are drawn over it.
  EXPECT_EQ(group->child(0), picture.get());
  EXPECT_EQ(picture->x, 0);
  EXPECT_EQ(picture->y, 0);
  EXPECT_EQ(picture->anchorX, 0);
  EXPECT_EQ(picture->anchorY, 0);
  // Lines above y 50 start beside the picture at 50; from y 82 on they start at 0.
  const std::vector<std::pair<double, double>> expected = {{50, 0}, {110, 0}, {50, 41},  {110, 41},
                                                           {0, 82}, {60, 82}, {120, 82}, {0, 123}};
  EXPECT_EQ(positions(words), expected);
}

TEST_F(TextLayoutTest, WrapObjectInTheTopRightCornerNarrowsAndShiftsTheFirstRows) {
  struct Case {
    std::optional<std::string> align;
    std::vector<double> xs;
  };
  // Rows: "AAAAAA BBBBBB" beside the picture (L 120, r 50), the rest below it.
  const std::vector<Case> cases = {
      {"left", {0, 60, 0, 60, 0, 60, 120}},
      {"right", {30, 90, 30, 90, 20, 80, 140}},
      // (200 − 120 − 25)/2 − 25 beside the picture, (200 − 180)/2 below.
      {"center", {2.5, 62.5, 2.5, 62.5, 10, 70, 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.align);
    auto g = engine::newGroup();
    auto p = leftParams();
    p.align = c.align;
    p.wordspacing = 0;
    auto picture = engine::newRect(nullptr, 0, 0, 40, 50);
    p.wrapObject = picture;
    p.wrapPosition = "top-right";
    p.wrapPaddingX = 10;
    p.wrapPaddingY = 5;  // top inset 55
    auto words = textBreaker("AAAAAA BBBBBB CCCCCC DDDDDD EEEEEE FFFFFF GGGGGG", *g, p);
    // With anchorX at 1 the x is the picture's right edge, so it ends flush with the block's
    // width.
    EXPECT_EQ(picture->x, 200);
    EXPECT_EQ(picture->anchorX, 1);
    ASSERT_EQ(words.size(), c.xs.size());
    for (size_t i = 0; i < words.size(); ++i) EXPECT_DOUBLE_EQ(words[i]->x, c.xs[i]) << i;
    // The fifth word opens the third row. The rows at 0 and 41 start above the inset of 55, the
    // one at 82 is clear of it.
    EXPECT_EQ(words[4]->y, 82);
  }
}

// An unknown corner switches wrapping off altogether: the picture is neither moved nor put into
// the group, and the text starts at 0.
TEST_F(TextLayoutTest, WrapObjectInAnUnknownCornerIsLeftAlone) {
  auto p = leftParams();
  auto picture = engine::newRect(nullptr, 3, 4, 40, 50);
  p.wrapObject = picture;
  p.wrapPosition = "bottom-left";
  auto words = textBreaker("A", *group, p);
  EXPECT_EQ(picture->parent(), nullptr);
  EXPECT_EQ(picture->x, 3);
  EXPECT_EQ(positions(words), (std::vector<std::pair<double, double>>{{0, 0}}));
}

TEST_F(TextLayoutTest, DrawingOrderIsShadowWordUnderline) {
  auto p = leftParams();
  p.shadow = "000000";
  auto words = textBreaker("A B", *group, p);
  // Two words with three objects each. The order matters because later children are drawn on top:
  // the shadow has to lie under its word.
  ASSERT_EQ(group->numChildren(), 6u);
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(group->child(3 * i), words[i]->shadow.get());
    EXPECT_EQ(group->child(3 * i + 1), words[i].get());
    EXPECT_EQ(group->child(3 * i + 2), words[i]->underline.get());
  }
}

TEST_F(TextLayoutTest, UnderlineIsHiddenBelowTheWord) {
  // The leading token puts the word on the second line, which shows that the underline's y follows
  // the word: 41 + 20 − 5 = 56.
  auto words = textBreaker("#N# ABCD", *group, leftParams());
  ASSERT_EQ(words.size(), 1u);
  const auto& line = *words[0]->underline;
  EXPECT_EQ(line.x, 0);
  EXPECT_EQ(line.y, 41 + 20 - 5);
  ASSERT_EQ(line.points().size(), 2u);
  // Points are relative to the line's own position, so the line is 7 shorter than the 40-wide
  // word.
  EXPECT_EQ(line.points()[1], (std::pair<double, double>{40 - 7, 0}));
  // The line exists from the start but is invisible until something raises its alpha.
  EXPECT_EQ(line.alpha, 0);
  EXPECT_EQ(line.strokeWidth, 1);
  EXPECT_EQ(line.strokeColor, (engine::Color{57 / 255.0, 148 / 255.0, 218 / 255.0, 1}));
}

TEST_F(TextLayoutTest, ColourForms) {
  struct Case {
    const char* name;
    nlohmann::json color;
    engine::Color fill;
    double alpha;
  };
  const engine::Color white{};
  // The length of a list decides how it is read. Two entries are a hex colour and the alpha of the
  // whole object; three or four are channels from 0 to 255, so 51 gives 0.2, with a fourth entry
  // as fill alpha from 0 to 1. Other lengths leave the default white.
  const std::vector<Case> cases = {
      {"hex", "#FF0000", {1, 0, 0, 1}, 1},
      {"hex and object alpha", nlohmann::json::array({"00ff00", 0.5}), {0, 1, 0, 1}, 0.5},
      {"three channels", nlohmann::json::array({51, 102, 255}), {0.2, 0.4, 1, 1}, 1},
      {"four entries: fill alpha 0-1",
       nlohmann::json::array({51, 102, 255, 0.25}),
       {0.2, 0.4, 1, 0.25},
       1},
      {"other length: default colour", nlohmann::json::array({1, 2, 3, 4, 5}), white, 1},
      {"empty list: default colour", nlohmann::json::array(), white, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = engine::newGroup();
    auto p = leftParams();
    p.color = c.color;
    auto words = textBreaker("A B", *g, p);
    for (const auto& w : words) {
      EXPECT_EQ(w->fill, c.fill);
      EXPECT_EQ(w->alpha, c.alpha);
    }
  }
}

TEST_F(TextLayoutTest, ShadowForms) {
  struct Case {
    const char* name;
    std::optional<nlohmann::json> shadow;
    std::optional<engine::Color> fill;  // absent: no shadow at all
  };
  // Unlike a word's colour, a hex value with an alpha puts that alpha into the shadow's fill: 0.5
  // ends up as the fourth channel.
  const std::vector<Case> cases = {
      {"none", std::nullopt, std::nullopt},
      {"hex, opaque", "336699", engine::Color{0.2, 0.4, 0.6, 1}},
      {"hex and alpha", nlohmann::json::array({"336699", 0.5}), engine::Color{0.2, 0.4, 0.6, 0.5}},
      {"three channels", nlohmann::json::array({51, 102, 153}), engine::Color{0.2, 0.4, 0.6, 1}},
      {"four entries, invisible", nlohmann::json::array({0, 0, 0, 0}), engine::Color{0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = engine::newGroup();
    auto p = leftParams();
    p.shadow = c.shadow;
    // The replacement colour does not create a shadow by itself, which the first case checks. Its
    // channels run from 0 to 255 and its alpha from 0 to 1.
    p.replaceshadow = std::array<double, 4>{255, 0, 0, 1};  // only with a shadow in force
    p.shadowShiftX = 2;
    p.shadowShiftY = 3;
    // Only "B" is replaced, so the first word shows the ordinary shadow colour and the second the
    // replacement one.
    const Replacements map = {{"B", "b"}};
    auto words = textBreaker("A B", *g, p, &map);
    ASSERT_EQ(words.size(), 2u);
    if (!c.fill) {
      EXPECT_EQ(words[0]->shadow, nullptr);
      EXPECT_EQ(words[1]->shadow, nullptr);
      // Without shadows each word brings two objects, itself and its underline.
      EXPECT_EQ(g->numChildren(), 4u);
      continue;
    }
    ASSERT_NE(words[0]->shadow, nullptr);
    EXPECT_EQ(words[0]->shadow->fill, *c.fill);
    EXPECT_EQ(words[0]->shadow->x, words[0]->x + 2);
    EXPECT_EQ(words[0]->shadow->y, words[0]->y + 3);
    EXPECT_EQ(words[0]->shadow->font(), "Neucha");
    EXPECT_EQ(words[0]->shadow->wrapWidth(), 0);
    ASSERT_NE(words[1]->shadow, nullptr);
    // The replacement colour takes over completely, alpha included, so even the invisible shadow
    // of the last case turns opaque red here.
    EXPECT_EQ(words[1]->shadow->fill, (engine::Color{1, 0, 0, 1}));
  }
}

TEST_F(TextLayoutTest, ReplacedWordsShowTheirReplacementAsOneObject) {
  auto p = leftParams();
  p.color = "000000";
  p.replacecolor = nlohmann::json::array({255, 0, 0});
  // The replacement contains a space but is not split again, so it stays one word object. The
  // entry for "#N#" is there to show that break tokens are not looked up in the map.
  const Replacements map = {{"%code%", "AB CD"}, {"#N#", "X"}};
  auto words = textBreaker("Use %code% #N# now %code%x", *group, p, &map);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[1]->text(), "AB CD");
  EXPECT_EQ(words[1]->fill, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(words[0]->fill, (engine::Color{0, 0, 0, 1}));
  // The token still breaks the line; only whole words are replaced.
  EXPECT_EQ(words[2]->y, 41);
  EXPECT_EQ(words[3]->text(), "%code%x");
  EXPECT_EQ(words[3]->fill, (engine::Color{0, 0, 0, 1}));
  // The replacement is measured as shown: "now" ends at 34, then "%code%x".
  EXPECT_EQ(words[3]->x, 34);
}

TEST_F(TextLayoutTest, ReplaceColourWithoutAMapHasNoEffect) {
  auto p = leftParams();
  p.color = "000000";
  // The colour is set but no map is passed, so no word counts as replaced.
  p.replacecolor = "FF0000";
  auto words = textBreaker("A", *group, p);
  EXPECT_EQ(words[0]->fill, (engine::Color{0, 0, 0, 1}));
}

TEST(SplitText, SeparatorRunsCountAsOne) {
  EXPECT_EQ(splitText("one,,two", ","), (std::vector<std::string>{"one", "two"}));
  // Each character of the separator string separates on its own, in any mix. Separators at either
  // end yield no empty pieces.
  EXPECT_EQ(splitText(",a;b,;c,", ",;"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(splitText(" a \t\nb\r "), (std::vector<std::string>{"a", "b"}));
  // A given separator takes the place of the default whitespace set, so the tab stays inside its
  // word.
  EXPECT_EQ(splitText("a\tb c", " "), (std::vector<std::string>{"a\tb", "c"}));
  EXPECT_TRUE(splitText(",,,", ",").empty());
  EXPECT_TRUE(splitText("").empty());
}

TEST(Utf8, CharacterSizes) {
  // The size is read from the lead byte alone: from 0xF0 up it is 4, from 0xE0 3, from 0xC0 2,
  // below that 1. A stray continuation byte such as 0x80 therefore counts as one, and no byte at
  // all as 0.
  const std::vector<std::pair<std::optional<unsigned char>, int>> cases = {
      {std::nullopt, 0}, {0xFF, 4}, {0xF0, 4}, {0xEF, 3}, {0xE0, 3}, {0xDF, 2},
      {0xD0, 2},         {0xC0, 2}, {0xBF, 1}, {0x80, 1}, {0x41, 1}, {0x00, 1}};
  for (const auto& [byte, size] : cases) {
    // The cast makes a failure print the byte as a number instead of a raw character, with -1 for
    // no byte.
    EXPECT_EQ(chsize(byte), size) << (byte ? static_cast<int>(*byte) : -1);
  }
}

TEST(Utf8, LengthCountsCharactersNotBytes) {
  EXPECT_EQ(utf8len("привет"), 6u);
  EXPECT_EQ(utf8len("hello"), 5u);
  // These four characters take 1, 2, 3 and 4 bytes, so a byte count would give 10.
  EXPECT_EQ(utf8len("aж€😀"), 4u);
  EXPECT_EQ(utf8len(""), 0u);
}

TEST(Utf8, SubstringByCharacters) {
  struct Case {
    const char* text;
    long first, count;
    const char* expected;
  };
  // Positions start at 1. A smaller start is raised to 1 without shortening the count, so 0 with 2
  // still gives two characters. A count past the end is cut off, and a count of zero or less gives
  // an empty string.
  const std::vector<Case> cases = {
      {"привет", 2, 3, "рив"}, {"привет", 1, 6, "привет"},
      {"привет", 0, 2, "пр"},  {"привет", -3, 1, "п"},
      {"привет", 5, 10, "ет"}, {"привет", 6, 1, "т"},
      {"привет", 7, 1, ""},    {"привет", 2, 0, ""},
      {"привет", 2, -1, ""},   {"aж€😀b", 3, 2, "€😀"},
      {"", 1, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8sub(c.text, c.first, c.count), c.expected)
        << c.text << " " << c.first << " " << c.count;
  }
  // A lead byte whose continuation is cut off does not read past the end.
  EXPECT_EQ(utf8sub("a\xD0", 2, 1), "\xD0");
}

}  // namespace
}  // namespace tinkerloom
