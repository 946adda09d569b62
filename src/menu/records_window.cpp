#include "menu/records_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/integrity_hash.h"
#include "app/player_records.h"
#include "menu/menu_scene.h"
#include "menu/settings_window.h"
#include "screens/clock_text.h"
#include "tinkerloom/display_extensions.h"

namespace menu {

namespace {

constexpr const char* kInk = "5a3a1e";  // dark ink on the pale window, as in About
constexpr double kTitleSize = 46, kTitleAbove = 290;
constexpr double kLineSize = 28;
constexpr double kFirstLineAbove = 225;
constexpr double kLineGap = 37;
constexpr double kHalfWidth = 380;  // labels start and values end this far from the centre
constexpr double kLabelGap = 24;    // at least between a label and its value
constexpr int kLevelsShown = 5;

std::string clock(int64_t seconds) {
  return screens::clockText(static_cast<int>(std::clamp<int64_t>(seconds, 0, INT32_MAX)));
}

struct Reader {
  const app::AppContext& ctx;
  app::PlayerRecords records;
  std::vector<RecordLine> lines;

  void add(const std::string& label, const std::optional<std::string>& value) {
    if (value) lines.push_back({label, *value});
  }
  std::optional<std::string> number(std::string_view key) const {
    const auto value = records.read(key);
    if (!value) return std::nullopt;
    return std::to_string(*value);
  }
  std::optional<std::string> time(std::string_view key) const {
    const auto value = records.read(key);
    if (!value) return std::nullopt;
    return clock(*value);
  }

  void campaign(int64_t progress, int levelCount) {
    if (progress > 0) lines.push_back({ctx.text("record_levels"), std::to_string(progress)});
    int shown = 0;
    for (int level = levelCount; level >= 1 && shown < kLevelsShown; --level) {
      const auto seconds = records.read(app::records::levelSeconds(level).key);
      if (!seconds) continue;
      std::string value = clock(*seconds);
      if (const auto errors = records.read(app::records::levelErrors(level).key)) {
        value += " · " + ctx.text("record_mistakes") + std::to_string(*errors);
      }
      lines.push_back({ctx.text("level") + " " + std::to_string(level), value});
      ++shown;
    }
  }

  void duel(const std::string& scene, const std::string& nameKey) {
    const std::string name = ctx.text(nameKey) + " — ";
    add(name + ctx.text("record_games"), number(app::records::duelGamesKey(scene)));
    add(name + ctx.text("record_draws"), number(app::records::duelDrawsKey(scene)));
  }
};

void inkText(tinkerloom::Text& text) {
  tinkerloom::setHexColor(text, kInk);
}

void drawLine(MenuScene& scene, const RecordLine& line, double y) {
  const auto& ctx = scene.context();
  auto& gui = scene.guiLayer();
  auto value = tinkerloom::newText(&gui, line.value, ctx.center_x + kHalfWidth, y, ctx.NEUCHA,
                                   kLineSize);
  value->anchorX = 1;
  value->name = "record-value";
  inkText(*value);
  auto label = tinkerloom::newText(&gui, line.label, ctx.center_x - kHalfWidth, y, ctx.NEUCHA,
                                   kLineSize);
  label->anchorX = 0;
  label->name = "record-label";
  inkText(*label);
  // A long label is scaled down to fit beside its value, as a long word on a stone.
  const double room = 2 * kHalfWidth - value->width() - kLabelGap;
  if (label->width() > room) tinkerloom::setScale(*label, room / label->width());
}

}  // namespace

std::vector<RecordLine> recordLines(const MenuScene& scene) {
  const auto& ctx = scene.context();
  auto records = app::recordsOf(ctx);
  if (!records) return {};
  Reader reader{ctx, *records, {}};
  reader.add(ctx.text("record_relax_score"), reader.number(app::records::kRelaxScore.key));
  reader.add(ctx.text("record_relax_boards"), reader.number(app::records::kRelaxBoards.key));
  reader.add(ctx.text("record_zen_score"), reader.number(app::records::kZenScore.key));
  reader.add(ctx.text("record_zen_seconds"), reader.time(app::records::kZenSeconds.key));
  reader.campaign(app::readLevel(*ctx.settings, *ctx.hashes), scene.level_conf().size());
  reader.duel("versusmistake", "2players_error");
  reader.duel("versustime", "2players_time");
  return reader.lines;
}

void showRecords(MenuScene& scene) {
  const auto& ctx = scene.context();
  drawWindowFrame(scene, {"big-window", 928, 715, 407, 305});
  auto title = tinkerloom::newText(&scene.guiLayer(), ctx.text("records"), ctx.center_x,
                                   ctx.center_y - kTitleAbove, ctx.NEUCHA, kTitleSize);
  title->name = "records-title";
  inkText(*title);

  const auto lines = recordLines(scene);
  if (lines.empty()) {
    auto none = tinkerloom::newText(&scene.guiLayer(), ctx.text("no_records"), ctx.center_x,
                                    ctx.center_y, ctx.NEUCHA, kTitleSize * 0.75);
    none->name = "no-records";
    inkText(*none);
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    drawLine(scene, lines[i], ctx.center_y - kFirstLineAbove + static_cast<double>(i) * kLineGap);
  }
}

}  // namespace menu
