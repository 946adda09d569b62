// SPDX-License-Identifier: GPL-3.0-or-later
// The records window behind the leaderboard button: one line a record, the
// campaign's five highest cleared levels, the texts of both languages, and
// long labels that still fit beside their values.
#include "menu/records_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/integrity_hash.h"
#include "app/player_records.h"
#include "menu/support/menu_fixture.h"

namespace menu_test {
namespace {

class RecordsWindowTest : public ::testing::Test, public MenuFixture {
 protected:
  RecordsWindowTest() { hooks.showRecords = menu::showRecords; }
  app::PlayerRecords records() { return {settings(), board.hashes()}; }
  // Everything the records window can show, with numbers easy to tell apart.
  void storeEveryKindOfRecord() {
    auto r = records();
    r.recordIfBeaten(app::records::kRelaxScore, 57);
    r.recordIfBeaten(app::records::kRelaxBoards, 4);
    r.recordIfBeaten(app::records::kZenScore, 31);
    r.recordIfBeaten(app::records::kZenSeconds, 125);
    for (int level = 1; level <= 7; ++level) {
      r.recordIfBeaten(app::records::levelSeconds(level), 60 + level);
      r.recordIfBeaten(app::records::levelErrors(level), level % 3);
    }
    app::writeLevel(settings(), board.hashes(), 7);
    r.count(app::records::duelGamesKey("versusmistake"));
    r.count(app::records::duelGamesKey("versustime"));
    r.count(app::records::duelDrawsKey("versustime"));
  }
  std::vector<std::string> texts(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& child : scene().guiLayer().children()) {
      if (child->name == name) out.push_back(dynamic_cast<engine::Text&>(*child).text());
    }
    return out;
  }
  std::vector<engine::DisplayObject*> objects(const std::string& name) const {
    std::vector<engine::DisplayObject*> out;
    for (const auto& child : scene().guiLayer().children()) {
      if (child->name == name) out.push_back(child.get());
    }
    return out;
  }
  void useRussian() {
    russian_.configure("ru", "RU");
    ctx.services.localization = &russian_;
    ctx.services.translation = &russian_.init();
    ctx.services.lang = "ru";
  }

 private:
  app::l10n::Localization russian_;
};

TEST_F(RecordsWindowTest, BeforeTheFirstResultItSaysThereAreNoneInEitherLanguage) {
  const struct {
    bool russian;
    const char* title;
    const char* none;
  } cases[] = {{false, "Records", "No records yet."}, {true, "Рекорды", "Рекордов пока нет."}};
  // The English row has to come first: useRussian() changes ctx and nothing here changes it back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.russian) useRussian();
    open();
    tap("leaderboard");
    EXPECT_EQ(texts("records-title"), std::vector<std::string>{c.title});
    EXPECT_EQ(texts("no-records"), std::vector<std::string>{c.none});
    EXPECT_TRUE(texts("record-label").empty());
  }
}

TEST_F(RecordsWindowTest, ShowsEveryRecordInItsOrderWithTimesAsTheClockShowsThem) {
  storeEveryKindOfRecord();
  open();
  tap("leaderboard");
  EXPECT_EQ(dynamic_cast<engine::Image&>(get("window-picture")).file(),
            ctx.layout.image("big-window"));
  // Relax, zen, the duels, then the campaign's five highest cleared levels.
  const std::vector<std::string> labels = {
      "Relax: best score",
      "Relax: most boards cleared",
      "Zen: best score",
      "Zen: longest game",
      "2 players: mistake — games / draws",
      "2 players: time — games / draws",
      "Campaign: levels cleared",
      "Level 7",
      "Level 6",
      "Level 5",
      "Level 4",
      "Level 3",
  };
  const std::vector<std::string> values = {
      "57",
      "4",
      "31",
      "2:05",
      "1 / 0",
      "1 / 1",
      "7",
      "1:07 · wrong pairs: 1",
      "1:06 · wrong pairs: 0",
      "1:05 · wrong pairs: 2",
      "1:04 · wrong pairs: 1",
      "1:03 · wrong pairs: 0",
  };
  EXPECT_EQ(texts("record-label"), labels);
  EXPECT_EQ(texts("record-value"), values);
  EXPECT_TRUE(texts("no-records").empty());
}

TEST_F(RecordsWindowTest, LongRussianLabelsFitBesideTheirValuesInsideTheWindow) {
  useRussian();
  storeEveryKindOfRecord();
  open();
  tap("leaderboard");
  const auto labels = objects("record-label");
  const auto values = objects("record-value");
  // The loop below indexes values by the labels' count, so the sizes must agree; an empty list
  // would let the loop pass without checking anything.
  ASSERT_EQ(labels.size(), values.size());
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(dynamic_cast<engine::Text&>(*labels[0]).text(), "Релакс: лучший счет");
  const auto window = get("window-picture").contentBounds();
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(dynamic_cast<engine::Text&>(*labels[i]).text());
    const auto label = labels[i]->contentBounds();
    const auto value = values[i]->contentBounds();
    EXPECT_LT(label.xMax, value.xMin) << "the label ends before its value begins";
    EXPECT_GT(label.xMin, window.xMin);
    EXPECT_LT(value.xMax, window.xMax);
    EXPECT_GT(label.yMin, window.yMin);
    EXPECT_LT(label.yMax, window.yMax);
  }
}

TEST_F(RecordsWindowTest, ARecordThatDoesNotVerifyReadsAsNone) {
  // The hash does not match key and value, so 999 counts as no record at all, and with nothing
  // else stored the window falls back to its empty text.
  settings().setHashed(app::records::kZenScore.key, 999, "forged");
  open();
  tap("leaderboard");
  EXPECT_EQ(texts("no-records"), std::vector<std::string>{"No records yet."});
  settings().setHashed(app::records::kRelaxScore.key, 12,
                       board.hashes().recordHash(app::records::kRelaxScore.key, 12));
  // The open window does not have to follow the store; closing it and tapping again draws it from
  // the new rows.
  scene().closeWindows();
  tap("leaderboard");
  const auto values = texts("record-value");
  // Seven is two relax lines, two zen lines, two duel lines and the campaign's count of cleared
  // levels. It is asserted because the next lines index into the list, where index 2 is the zen
  // score.
  ASSERT_EQ(values.size(), 7u) << "every kind of game's lines, and the campaign's first";
  EXPECT_EQ(values[0], "12");
  EXPECT_EQ(values[2], "—") << "the forged zen score";
}

TEST_F(RecordsWindowTest, NoLineCrossesTheRulesOfTheWindowPicture) {
  storeEveryKindOfRecord();
  open();
  tap("leaderboard");
  const double cy = ctx.layout.center_y;
  for (const double rule : {cy - 160, cy - 40, cy + 55}) {
    for (auto* line : objects("record-label")) {
      const auto b = line->contentBounds();
      EXPECT_FALSE(b.yMin < rule && rule < b.yMax) << dynamic_cast<engine::Text&>(*line).text();
    }
  }
}

TEST_F(RecordsWindowTest, ItsCloseAreaClicksAndLeavesTheMainView) {
  auto& scene = open();
  tap("leaderboard");
  EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 1);
  tap("close-area");
  EXPECT_EQ(scene.guiLayer().numChildren(), 0u);
  // The count runs on from the opening click, so 2 means that closing added exactly one.
  EXPECT_EQ(audio.timesPlayed("sounds/click.mp3"), 2);
  EXPECT_TRUE(has("start-game"));
}

}  // namespace
}  // namespace menu_test
