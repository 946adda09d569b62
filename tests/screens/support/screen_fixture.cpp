// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/support/screen_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "boards/pair_rules.h"
#include "screens/campaign_rules.h"
#include "support/display_search.h"

namespace screens_test {

// Levels are numbered from 1. When none fits, the test is marked failed but goes on with level 1,
// so callers still get a usable number.
int levelWhere(const std::function<bool(const boards::level_config::Level&)>& fits) {
  const auto& table = boards::level_config::init();
  for (int n = 1; n <= table.size(); ++n) {
    if (fits(table[n])) return n;
  }
  ADD_FAILURE() << "no level fits";
  return 1;
}

boards_test::WordRows exactBoardWords(bool bridge, const std::string& longWord) {
  boards_test::WordRows rows;
  for (int c = 1; c <= 14; ++c) {
    const std::string n = std::to_string(c);
    rows.categories.push_back({c, "Кат " + n, "Cat " + n});
    for (int k = 1; k <= 2; ++k) {
      const std::string suffix = n + "." + std::to_string(k);
      // The long text replaces w14.1 alone, so a test that passes one can no longer find that tile
      // by its usual name.
      const bool isLong = c == 14 && k == 1 && !longWord.empty();
      rows.addWord("с" + suffix, isLong ? longWord : "w" + suffix, {c});
    }
  }
  // Links name words by the order they were added, two per category: w1.1 is word 1, w1.2 word 2
  // and w2.1 word 3.
  if (bridge) {
    rows.links.push_back({1, 0});  // w1.1
    rows.links.push_back({3, 0});  // w2.1
  }
  return rows;
}

// ---- ScreenFixture

ScreenFixture::ScreenFixture(const boards_test::WordRows& rows, const std::string& lang)
    : board(rows, lang) {
  engine.audio = &audio;
  ctx.services.sounds = &sounds;
  engine.setWallClock([this] { return wallClock; });
  ctx.navigator.changeScene = [this](const nlohmann::json& params, const std::string& scene) {
    changes.push_back({params, scene});
  };
  ctx.navigator.showInterBanner = [this] { ++interstitials; };
  module_ = std::make_unique<BoardSceneModule>(ctx, screens::makeCampaignRules);
}

BoardScreen& ScreenFixture::open(const nlohmann::json& params) {
  // The old root leaves the stage first, or its objects would stay there beside the new screen's.
  if (module_->current()) module_->current()->root()->removeSelf();
  engine.stage().insert(module_->newScene(params));
  return screen();
}

// Replaces the module and with it the current screen, so open must follow before screen() or
// find() is used.
void ScreenFixture::useRules(screens::RulesFactory rules) {
  if (module_->current()) module_->current()->root()->removeSelf();
  module_ = std::make_unique<BoardSceneModule>(ctx, std::move(rules));
}

int ScreenFixture::tileOf(const std::string& word) const {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (screen().tileAt(i).word_text->text() == word) return i;
  }
  throw std::logic_error("no tile shows " + word);
}

int ScreenFixture::partnerOf(int tile) const {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (i != tile && screen().tileAt(i).correct_cat == screen().tileAt(tile).correct_cat) return i;
  }
  throw std::logic_error("tile without a partner");
}

int ScreenFixture::strangerOf(int tile) const {
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (i != tile && screen().tileAt(i).active &&
        !boards::sharedCategory(screen().tileAt(i), screen().tileAt(tile))) {
      return i;
    }
  }
  throw std::logic_error("every tile pairs with this one");
}

std::vector<std::pair<int, int>> ScreenFixture::drawnPairs() const {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= boards::kBoardTiles; ++i) {
    if (!screen().tileAt(i).active) continue;
    const int partner = partnerOf(i);
    if (partner > i && screen().tileAt(partner).active) pairs.emplace_back(i, partner);
  }
  return pairs;
}

void ScreenFixture::tap(int tile) {
  const auto [x, y] = tileCentre(ctx, tile);
  engine.injectTap(x, y);
  engine.runFrame();
}

void ScreenFixture::tapObject(const std::string& name) {
  auto* object = find(name);
  if (!object) throw std::logic_error("nothing is named " + name);
  const auto bounds = object->contentBounds();
  engine.injectTap((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
  engine.runFrame();
}

void ScreenFixture::clearBoard() {
  // The list is taken once before the first tap, so tiles going inactive do not disturb the loop.
  for (const auto& [first, second] : drawnPairs()) pair(first, second);
  engine.advance(kPairFollowUpMs + 50);
}

engine::DisplayObject* ScreenFixture::find(const std::string& name) const {
  auto& root = *module_->current()->root();
  return root.name == name ? &root : brind_test::findBelow(root, name);
}

// Gives an empty string both for a missing object and for one that is not a text; use find to tell
// them apart.
std::string ScreenFixture::textOf(const std::string& name) const {
  auto* text = dynamic_cast<engine::Text*>(find(name));
  return text ? text->text() : std::string();
}

std::string ScreenFixture::wordColour(int tile) const {
  return screen().tileAt(tile).word_text->fields.value("colour", "");
}

std::string ScreenFixture::look(int tile) const {
  return screen().tileAt(tile).sprite->fields.value("look", "");
}

int64_t ScreenFixture::playedGames() const {
  return ctx.services.settings->getSetting("played_games").asNumber();
}

}  // namespace screens_test
