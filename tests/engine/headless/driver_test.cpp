// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/headless/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace {

using nlohmann::json;

// Every answer line of a session, parsed.
std::vector<json> answers(const std::string& output) {
  std::vector<json> parsed;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) parsed.push_back(json::parse(line));
  return parsed;
}

// A tiny scene: a 100 × 100 button at (200, 200) that counts the touches
// that end on it.
class DriverTest : public ::testing::Test {
 protected:
  DriverTest() {
    button = engine::newRect(&engine.stage(), 200, 200, 100, 100);
    button->name = "button";
    button->fields["taps"] = 0;
    button->addTouchListener([this](engine::TouchEvent& event) {
      if (event.phase == engine::TouchEvent::Phase::Ended) {
        button->fields["taps"] = button->fields["taps"].get<int>() + 1;
      }
      return true;
    });
  }

  std::vector<json> session(const std::string& commands) {
    std::istringstream in(commands);
    std::ostringstream out;
    exitCode = driver.run(in, out);
    return answers(out.str());
  }

  static int tapsIn(const json& dump) {
    for (const auto& node : dump["root"]["children"]) {
      if (node.value("name", "") == "button") return node["fields"]["taps"];
    }
    return -1;
  }

  engine::Engine engine;
  std::shared_ptr<engine::Rect> button;
  engine::Driver driver{engine, "/res", [] { return json{{"scene", "test"}}; }};
  int exitCode = -1;
};

TEST_F(DriverTest, ATapOnTheButtonShowsInTheNextDumpAndOneBesideItDoesNot) {
  auto replies = session("tap 210 190\ndump\ntap 400 400\ndump\n");
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0]["ok"], true);
  EXPECT_DOUBLE_EQ(replies[0]["time"].get<double>(), engine::Engine::kFrameMs);
  EXPECT_EQ(tapsIn(replies[1]), 1);
  EXPECT_EQ(tapsIn(replies[3]), 1);
  EXPECT_EQ(replies[1]["app"], (json{{"scene", "test"}}));
}

TEST_F(DriverTest, TouchPhasesOneByOne) {
  auto replies = session("touch began 200 200\ntouch moved 220 220 0\ntouch ended 220 220\ndump\n");
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[1]["ok"], true);
  EXPECT_EQ(tapsIn(replies[3]), 1);
}

TEST_F(DriverTest, AdvanceAnswersTheNewEngineTime) {
  auto replies = session("advance 1000\nadvance 0\n");
  ASSERT_EQ(replies.size(), 2u);
  double time = replies[0]["time"];
  EXPECT_GE(time, 1000 - 1e-6);
  EXPECT_LT(time, 1000 + engine::Engine::kFrameMs);
  EXPECT_DOUBLE_EQ(replies[1]["time"].get<double>(), time);
  EXPECT_DOUBLE_EQ(engine.now(), time);
}

TEST_F(DriverTest, MalformedCommandsAnswerAnErrorAndTheSessionGoesOn) {
  const std::vector<std::string> malformed = {"jump 1 2",
                                              "advance",
                                              "advance soon",
                                              "advance -5",
                                              "advance 1e12",
                                              "tap 200",
                                              "tap x 200",
                                              "tap 1 2 3",
                                              "touch sideways 200 200",
                                              "touch ended 1",
                                              "touch began 1 2 three",
                                              "key",
                                              "text",
                                              "text \"unclosed",
                                              "shot",
                                              "quit now",
                                              "raise",
                                              "advance nan",
                                              "key super+q",
                                              "key enterr",
                                              "key Escape",
                                              "key ctrl+sapce",
                                              "key f25",
                                              "key page_up",
                                              "hover 1",
                                              "suspend now"};
  std::string commands;
  for (const auto& command : malformed) commands += command + "\n";
  commands += "tap 200 200\ndump\n";

  auto replies = session(commands);
  ASSERT_EQ(replies.size(), malformed.size() + 2);
  for (size_t i = 0; i < malformed.size(); ++i) {
    EXPECT_TRUE(replies[i].contains("error")) << malformed[i] << " → " << replies[i].dump();
    EXPECT_TRUE(replies[i]["error"].is_string());
  }
  EXPECT_EQ(tapsIn(replies.back()), 1);
  EXPECT_FALSE(engine.quitRequested());
}

TEST_F(DriverTest, RaiseSendsItsMessageDownTheUnhandledErrorPath) {
  std::vector<std::string> errors;
  engine.setUnhandledErrorListener([&](const engine::UnhandledError& error) {
    errors.push_back(error.message);
    return true;
  });
  auto replies = session("raise boom in a handler\ntap 200 200\ndump\n");
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0]["ok"], true);
  EXPECT_EQ(errors, std::vector<std::string>{"boom in a handler"});
  EXPECT_EQ(tapsIn(replies[2]), 1) << "the session goes on after a handled error";
}

// With nothing to deal with it, the error is fatal and the program ends in
// that frame: the answer is out before it.
TEST_F(DriverTest, RaiseAnswersBeforeAFatalErrorEndsTheProgram) {
  std::istringstream in("raise the last words\ndump\n");
  std::ostringstream out;
  std::string writtenAtTheEnd;
  engine.setFatalHandler([&](const engine::UnhandledError&) {
    writtenAtTheEnd = out.str();
    engine.quitNow(1);
  });
  EXPECT_EQ(driver.run(in, out), 1);
  const auto replies = answers(writtenAtTheEnd);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["ok"], true);
}

TEST_F(DriverTest, TextAndKeysReachTheEngine) {
  std::vector<std::string> typed;
  std::vector<std::pair<std::string, bool>> keys;
  engine.setTextSink([&](const std::string& text) { typed.push_back(text); });
  engine.addKeyListener([&](const engine::KeyEvent& key) {
    keys.emplace_back(key.name, key.down);
    return true;
  });
  auto replies = session("text abc\ntext \"  two spaces\"\ntext привет\nkey enter\n");
  ASSERT_EQ(replies.size(), 4u);
  for (const auto& reply : replies) EXPECT_EQ(reply["ok"], true);
  EXPECT_EQ(typed, (std::vector<std::string>{"abc", "  two spaces", "привет"}));
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, bool>>{{"enter", true}, {"enter", false}}));
}

TEST_F(DriverTest, KeysCarryTheirModifiersAndTheWheelIsKeysToo) {
  std::vector<engine::KeyEvent> keys;
  engine.addKeyListener([&](const engine::KeyEvent& key) {
    if (key.down) keys.push_back(key);
    return true;
  });
  auto replies = session("key ctrl+q\nkey shift+tab\nkey ctrl+shift+a\nkey wheeldown\nkey +\n");
  ASSERT_EQ(replies.size(), 5u);
  const struct {
    const char* name;
    bool ctrl, shift;
  } expected[] = {{"q", true, false},
                  {"tab", false, true},
                  {"a", true, true},
                  {"wheeldown", false, false},
                  {"+", false, false}};
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].name, expected[i].name);
    EXPECT_EQ(keys[i].ctrl, expected[i].ctrl) << expected[i].name;
    EXPECT_EQ(keys[i].shift, expected[i].shift) << expected[i].name;
  }
}

TEST_F(DriverTest, HoverMovesTheMouseAndSuspendAndResumeAreTheWindowsFocus) {
  std::vector<std::pair<double, double>> moves;
  engine.addPointerMoveListener([&](double x, double y) { moves.emplace_back(x, y); });
  std::vector<bool> suspensions;
  engine.addSuspendListener([&](bool suspended) { suspensions.push_back(suspended); });
  auto replies = session("hover 12 34\nsuspend\nadvance 1000\nresume\n");
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(moves, (std::vector<std::pair<double, double>>{{12, 34}}));
  EXPECT_EQ(suspensions, (std::vector<bool>{true, false}));
  EXPECT_LT(replies[2]["time"].get<double>(), 100) << "no time passes while suspended";
}

TEST_F(DriverTest, QuitEndsTheSessionWithItsCode) {
  auto replies = session("quit 3\ntap 200 200\n");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["ok"], true);
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(button->fields["taps"], 0);
}

TEST_F(DriverTest, TheGamesOwnQuitEndsTheSessionAfterThatAnswer) {
  engine.performWithDelay(100, [this](const engine::TimerEvent&) { engine.quit(7); });
  auto replies = session("advance 500\nadvance 500\n");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["quit"], true);
  EXPECT_EQ(exitCode, 7);
}

TEST_F(DriverTest, DumpToAFileWritesTheSameDump) {
  auto path = std::filesystem::temp_directory_path() /
              ("brind-dump-" + std::to_string(::getpid()) + ".json");
  auto replies = session("dump " + path.string() + "\ndump\n");
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0]["ok"], true);
  EXPECT_EQ(replies[0]["path"], path.string());
  std::ifstream file(path);
  EXPECT_EQ(json::parse(file), replies[1]);
  file.close();  // Windows removes no file that is open
  std::filesystem::remove(path);

  auto failed = session("dump /nonexistent-folder/x.json\n");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].contains("error"));
}

TEST_F(DriverTest, ShotWithoutAnythingThatDrawsIsAnError) {
  auto replies = session("shot /tmp/never.png\n");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].contains("error"));
}

// The shape of the dump, on one object of each kind that carries extras.
TEST(DumpNodeTest, EachKindCarriesItsOwnMembersAndLeavesOutTheRest) {
  engine::Group root;
  auto group = engine::newGroup(&root);
  group->x = 100;
  group->y = 50;
  auto picture = engine::newImageRect(group.get(), "/res/images/bg1.jpg", 40, 20);
  picture->name = "bg";
  picture->fields["index"] = 3;
  auto sheet = std::make_shared<engine::SpriteSheet>();
  sheet->file = "images/stone.png";
  sheet->frames = {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}};
  engine::SpriteSequence sequence;
  sequence.name = "broken";
  sequence.start = 2;
  sequence.count = 2;
  auto sprite = engine::newSprite(group.get(), sheet, {sequence});
  sprite->setFrame(2);
  auto label = engine::newText(group.get(), "слово", 0, 0, "Neucha", 20);
  label->blendMode = engine::BlendMode::Add;
  label->alpha = 0.5;
  label->isVisible = false;

  json node = engine::dumpNode(root, "/res");
  ASSERT_EQ(node["children"].size(), 1u);
  const json& g = node["children"][0];
  EXPECT_EQ(g["kind"], "group");
  EXPECT_FALSE(g.contains("name"));
  EXPECT_FALSE(g.contains("fields"));
  ASSERT_EQ(g["children"].size(), 3u);

  const json& p = g["children"][0];
  EXPECT_EQ(p["kind"], "imageRect");
  EXPECT_EQ(p["name"], "bg");
  EXPECT_EQ(p["file"], "images/bg1.jpg");
  EXPECT_EQ(p["fields"], (json{{"index", 3}}));
  EXPECT_EQ(p["bounds"], (json{80, 40, 120, 60}));  // content coordinates
  EXPECT_FALSE(p.contains("children"));
  EXPECT_FALSE(p.contains("text"));

  const json& s = g["children"][1];
  EXPECT_EQ(s["kind"], "sprite");
  EXPECT_EQ(s["file"], "images/stone.png");
  EXPECT_EQ(s["frame"], 3);

  const json& t = g["children"][2];
  EXPECT_EQ(t["kind"], "text");
  EXPECT_EQ(t["text"], "слово");
  EXPECT_EQ(t["blend"], "add");
  EXPECT_EQ(t["alpha"], 0.5);
  EXPECT_EQ(t["visible"], false);
  EXPECT_FALSE(t.contains("file"));
  EXPECT_FALSE(t.contains("frame"));
}

}  // namespace
