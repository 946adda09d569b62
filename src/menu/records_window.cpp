// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/records_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/integrity_hash.h"
#include "app/player_records.h"
#include "menu/menu_scene.h"
#include "menu/settings_window.h"
#include "tinkerloom/display_extensions.h"
#include "widgets/clock_text.h"
#include "widgets/title_shadows.h"

namespace menu {

namespace {

constexpr const char* kInk = "5a3a1e";  // dark ink on the pale window, as in About
constexpr const char* kNone = "—";
constexpr double kTitleSize = 46, kTitleAbove = 290;
constexpr double kNoneSize = 34;
constexpr double kLineSize = 26;
constexpr double kLineGap = 34;
constexpr double kHalfWidth = 380;  // labels start and values end this far from the centre
constexpr double kLabelGap = 24;    // at least between a label and its value
// With its heading line the campaign draws up to six lines, the last at 55 + 6 × 34 = 259, inside
// its band's end at 330.
constexpr int kLevelsShown = 5;

// The bands between the rules drawn on the big window, from the screen's
// centre (negative above it). The first three always hold two lines, centred;
// the campaign's grows with the levels cleared, from its top.
struct Band {
  double top, bottom;
  bool fromTop = false;
};
constexpr Band kBands[] = {{-265, -160}, {-160, -40}, {-40, 55}, {55, 330, true}};

std::string clock(int64_t seconds) {
  return widgets::clockText(static_cast<int>(std::clamp<int64_t>(seconds, 0, INT32_MAX)));
}

class Reader {
 public:
  Reader(const app::AppContext& ctx, app::PlayerRecords records) : ctx_(ctx), records_(records) {}

  RecordLine number(const std::string& labelKey, std::string_view key) const {
    const auto value = records_.read(key);
    return {ctx_.services.text(labelKey), value ? std::to_string(*value) : kNone};
  }
  RecordLine time(const std::string& labelKey, std::string_view key) const {
    const auto value = records_.read(key);
    return {ctx_.services.text(labelKey), value ? clock(*value) : kNone};
  }
  // "5 / 1": duels played, and how many of them were drawn.
  RecordLine duel(const std::string& scene, const std::string& nameKey) const {
    const auto games = records_.read(app::records::duelGamesKey(scene));
    const auto draws = records_.read(app::records::duelDrawsKey(scene));
    std::string value = kNone;
    if (games) value = std::to_string(*games) + " / " + std::to_string(draws.value_or(0));
    return {ctx_.services.text(nameKey) + " — " + ctx_.services.text("record_duels"), value};
  }
  std::vector<RecordLine> campaign(int64_t progress, int levelCount) const {
    std::vector<RecordLine> lines = {
        {ctx_.services.text("record_levels"), progress > 0 ? std::to_string(progress) : kNone}};
    for (int level = levelCount; level >= 1 && lines.size() <= kLevelsShown; --level) {
      if (auto line = levelLine(level)) lines.push_back(*line);
    }
    return lines;
  }

 private:
  std::optional<RecordLine> levelLine(int level) const {
    const auto seconds = records_.read(app::records::levelSeconds(level).key);
    if (!seconds) return std::nullopt;
    std::string value = clock(*seconds);
    if (const auto errors = records_.read(app::records::levelErrors(level).key)) {
      value += " · " + ctx_.services.text("record_mistakes") + std::to_string(*errors);
    }
    return RecordLine{ctx_.services.text("level") + " " + std::to_string(level), value};
  }

  // A reference, so a Reader must not outlive the scene's context.
  const app::AppContext& ctx_;
  app::PlayerRecords records_;
};

std::shared_ptr<tinkerloom::Text> inkText(MenuScene& scene, const std::string& text, double x,
                                          double y, double size, const std::string& name) {
  const auto& ctx = scene.context();
  auto line = tinkerloom::newText(&scene.guiLayer(), text, x, y, ctx.layout.fonts.neucha, size);
  line->name = name;
  tinkerloom::setHexColor(*line, kInk);
  return line;
}

void drawLine(MenuScene& scene, const RecordLine& line, double y) {
  const double cx = scene.context().layout.center_x;
  auto value = inkText(scene, line.value, cx + kHalfWidth, y, kLineSize, "record-value");
  value->anchorX = 1;
  auto label = inkText(scene, line.label, cx - kHalfWidth, y, kLineSize, "record-label");
  label->anchorX = 0;
  // A long label is scaled down to fit beside its value, as a long word on a stone.
  const double room = 2 * kHalfWidth - value->width() - kLabelGap;
  if (label->width() > room) tinkerloom::setScale(*label, room / label->width());
}

void drawBand(MenuScene& scene, const std::vector<RecordLine>& lines, const Band& band) {
  const double cy = scene.context().layout.center_y;
  const double middle = cy + (band.top + band.bottom) / 2;
  const double first = band.fromTop ? cy + band.top + kLineGap
                                    : middle - static_cast<double>(lines.size() - 1) * kLineGap / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    drawLine(scene, lines[i], first + static_cast<double>(i) * kLineGap);
  }
}

std::optional<Reader> readerOf(const MenuScene& scene) {
  auto records = app::recordsOf(scene.context());
  if (!records) return std::nullopt;
  return Reader(scene.context(), *records);
}

}  // namespace

RecordSections recordSections(const MenuScene& scene) {
  const auto reader = readerOf(scene);
  if (!reader) return {};
  const auto& ctx = scene.context();
  return {{
      {reader->number("record_relax_score", app::records::kRelaxScore.key),
       reader->number("record_relax_boards", app::records::kRelaxBoards.key)},
      {reader->number("record_zen_score", app::records::kZenScore.key),
       reader->time("record_zen_seconds", app::records::kZenSeconds.key)},
      {reader->duel("versusmistake", "2players_error"),
       reader->duel("versustime", "2players_time")},
      reader->campaign(app::readLevel(*ctx.services.settings, *ctx.services.hashes),
                       scene.level_conf().size()),
  }};
}

bool hasRecords(const MenuScene& scene) {
  for (const auto& band : recordSections(scene)) {
    for (const auto& line : band) {
      if (line.value != kNone) return true;
    }
  }
  return false;
}

void showRecords(MenuScene& scene) {
  const auto& ctx = scene.context();
  drawWindowFrame(scene, {"big-window", 928, 715, 407, 305});
  widgets::shadowWindowTitle(*inkText(scene, ctx.services.text("records"), ctx.layout.center_x,
                                      ctx.layout.center_y - kTitleAbove, kTitleSize,
                                      "records-title"));
  if (!hasRecords(scene)) {
    inkText(scene, ctx.services.text("no_records"), ctx.layout.center_x, ctx.layout.center_y,
            kNoneSize, "no-records");
    return;
  }
  const auto sections = recordSections(scene);
  for (size_t i = 0; i < sections.size(); ++i) drawBand(scene, sections[i], kBands[i]);
}

}  // namespace menu
