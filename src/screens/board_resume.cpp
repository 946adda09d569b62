// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/board_resume.h"

#include <algorithm>

#include "screens/parameter_record.h"

namespace screens {

nlohmann::json BoardResume::toJson() const {
  nlohmann::json block = {{"words", boards::boardToJson(words)},
                          {"active", active},
                          {"errors", errors},
                          {"hint", hintUsed},
                          {"hinted", hinted},
                          {"seconds", seconds},
                          {"play", play}};
  if (timeLeft) block["time_left"] = *timeLeft;
  return block;
}

namespace {

bool readActive(const nlohmann::json* list, std::array<bool, boards::kBoardTiles>& active) {
  if (!list || list->size() != active.size()) return false;
  for (size_t i = 0; i < active.size(); ++i) {
    if (!(*list)[i].is_boolean()) return false;
    active[i] = (*list)[i].get<bool>();
  }
  return std::any_of(active.begin(), active.end(), [](bool on) { return on; });
}

bool readHinted(const nlohmann::json* list, std::vector<int>& hinted) {
  if (!list) return true;
  for (const auto& tile : *list) {
    if (!tile.is_number_integer()) return false;
    const auto number = tile.get<int64_t>();
    if (number < 1 || number > boards::kBoardTiles) return false;
    hinted.push_back(static_cast<int>(number));
  }
  return true;
}

}  // namespace

std::optional<BoardResume> BoardResume::from(const nlohmann::json& params) {
  if (!params.is_object()) return std::nullopt;
  const auto found = params.find(kResumeField);
  if (found == params.end() || !found->is_object()) return std::nullopt;
  const nlohmann::json& block = *found;
  const ParameterRecord fields(block);
  BoardResume resume;
  if (const auto* words = fields.array("words")) resume.words = boards::boardFromJson(*words);
  if (resume.words.size() != static_cast<size_t>(boards::kBoardTiles)) return std::nullopt;
  if (!readActive(fields.array("active"), resume.active)) return std::nullopt;
  if (!readHinted(fields.array("hinted"), resume.hinted)) return std::nullopt;
  const auto errors = fields.smallNumber("errors").value_or(0);
  const auto seconds = fields.wholeNumber("seconds").value_or(0);
  if (errors < 0 || seconds < 0) return std::nullopt;
  resume.errors = errors;
  resume.seconds = seconds;
  if (const auto hint = block.find("hint"); hint != block.end() && hint->is_boolean()) {
    resume.hintUsed = hint->get<bool>();
  }
  // Below a second the board was lost on time; such a clock cannot go on.
  if (const auto time = fields.smallNumber("time_left")) {
    if (*time < 1) return std::nullopt;
    resume.timeLeft = *time;
  }
  if (const auto play = block.find("play"); play != block.end() && play->is_object()) {
    resume.play = *play;
  }
  return resume;
}

}  // namespace screens
