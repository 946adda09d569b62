// SPDX-License-Identifier: GPL-3.0-or-later
// A resized window lays the screen shown out again at once, through the real
// binary: the driver's `resize` gives the frame another size, and the menu,
// a board and a question over it stand where a fresh build for that width
// would put them, the decorations clipped to the new game area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "screens/support/game_binary.h"

namespace {

using nlohmann::json;
using screens_test::Install;
using screens_test::named;

double midX(const json& node) {
  const auto& b = node["bounds"];
  return (b[0].get<double>() + b[2].get<double>()) / 2;
}

double left(const json& node) {
  return node["bounds"][0].get<double>();
}

double right(const json& node) {
  return node["bounds"][2].get<double>();
}

// The first node named `name` below `node`.
json below(const json& node, const std::string& name) {
  for (const auto& child : node.value("children", json::array())) {
    if (child.value("name", "") == name) return child;
    if (json found = below(child, name); !found.is_null()) return found;
  }
  return json();
}

struct Size {
  int w, h;
  double contentWidth;  // 768 units high, as wide as the window's proportions
};

const Size kSizes[] = {
    {1024, 768, 1024},                  // 4:3
    {1280, 1024, 960},                  // 5:4
    {2560, 1080, 768.0 * 2560 / 1080},  // 21:9
    {1920, 1080, 768.0 * 16 / 9},       // 16:9 as at the start: nothing moves
    {800, 450, 768.0 * 16 / 9},         // the smallest window
};

std::string resize(const Size& size) {
  return "resize " + std::to_string(size.w) + " " + std::to_string(size.h) + "\n";
}

TEST(ResizeThroughTheBinary, TheMenuIsLaidOutForTheNewWidthAtOnce) {
  Install install;
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const double W = size.contentWidth;
    const auto answers =
        screens_test::play(install, 1, "advance 6400\n" + resize(size) + "dump\n", {});
    ASSERT_EQ(answers.size(), 4u);
    ASSERT_TRUE(answers[1].value("ok", false)) << answers[1];
    const json& menu = answers[2];
    EXPECT_NEAR(midX(named(menu, "background")), W / 2, 0.01);
    EXPECT_NEAR(midX(named(menu, "start-game")), W / 2, 0.01);
    EXPECT_NEAR(midX(named(menu, "menu-logo")), W / 2, 0.01);
    EXPECT_NEAR(midX(named(menu, "info")), 70, 0.01);
    EXPECT_NEAR(midX(named(menu, "leaderboard")), W - 70, 0.01);
    const json decorations = named(menu, "nishtyakiGroup");
    EXPECT_EQ(decorations["kind"], "container") << "clipped to the game area";
    EXPECT_NEAR(left(decorations), 0, 0.01);
    EXPECT_NEAR(right(decorations), W, 0.01);
  }
}

TEST(ResizeThroughTheBinary, ABoardAndTheQuestionOverItMoveWithTheCentre) {
  Install install;
  const std::vector<std::string> relax = {"--scene", "relax", "--params",
                                          R"({"current_screen":2,"current_score":5})"};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const double W = size.contentWidth;
    const auto answers =
        screens_test::play(install, 1, "advance 6400\nkey r\n" + resize(size) + "dump\n", relax);
    ASSERT_EQ(answers.size(), 5u);
    const json& board = answers[3];
    EXPECT_NEAR(midX(named(board, "tile-1")), W / 2 - 1.5 * 253, 0.01);
    EXPECT_NEAR(midX(named(board, "tile-28")), W / 2 + 1.5 * 253, 0.01);
    // The bar stays centred: Menu and Restart end as far from the centre on
    // either side (the desktop's pause button comes after them).
    const double barLeft = left(named(board, "menu-button"));
    const double barRight = right(named(board, "restart-button"));
    EXPECT_NEAR(W / 2 - barLeft, barRight - W / 2, 0.01);
    EXPECT_NEAR(midX(named(board, "bgLayer")["children"][0]), W / 2, 0.01) << "the background";
    ASSERT_FALSE(named(board, "question-window").is_null());
    EXPECT_NEAR(midX(named(board, "panel")), W / 2, 0.01);
    const json overlay = below(named(board, "question-screen"), "overlay");
    EXPECT_NEAR(left(overlay), 0, 0.01) << "the question's veil covers the new width";
    EXPECT_NEAR(right(overlay), W, 0.01);
    EXPECT_NEAR(right(named(board, "nishtyakiGroup")), W, 0.01);
  }
}

}  // namespace
