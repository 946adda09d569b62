// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's own records: the best a player has done in each mode, kept in
// the settings store beside the campaign progress. Each value is stored with
// an integrity hash made like the progress hash, over the record's key and its
// value, so a hand-edited record (or one copied onto another key) reads as
// none and the next result overwrites it.
//
// A record is written only when a result beats it, at the moment the result
// is known; the duels' counts simply go up by one per finished duel.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "app/integrity_hash.h"
#include "app/settings_store.h"

namespace app {

// Which way a record is beaten.
enum class Better { Higher, Lower };

struct RecordKind {
  std::string key;  // the settings key
  Better better;
};

namespace records {
inline const RecordKind kRelaxScore{"record_relax_score", Better::Higher};
inline const RecordKind kRelaxBoards{"record_relax_boards", Better::Higher};
inline const RecordKind kZenScore{"record_zen_score", Better::Higher};
inline const RecordKind kZenSeconds{"record_zen_seconds", Better::Higher};
// A duel scene's counts: "record_versusmistake_games", "record_versustime_draws".
std::string duelGamesKey(std::string_view scene);
std::string duelDrawsKey(std::string_view scene);
// A campaign level's best whole-level time and fewest wrong pairs.
RecordKind levelSeconds(int64_t level);
RecordKind levelErrors(int64_t level);
}  // namespace records

class PlayerRecords {
 public:
  PlayerRecords(SettingsStore& store, const IntegrityHash& hashes)
      : store_(store), hashes_(hashes) {}

  // The stored value when its hash verifies, else nothing.
  std::optional<int64_t> read(std::string_view key) const;

  // Stores `value` when it beats the record (or there is none that verifies)
  // and says whether it did. A "higher is better" record starts above 0: a
  // game that scored nothing sets no best score.
  bool recordIfBeaten(const RecordKind& kind, int64_t value);

  // Adds one to a verified count (a count that does not verify restarts at 1).
  void count(std::string_view key);

 private:
  SettingsStore& store_;
  const IntegrityHash& hashes_;
};

// The records of the context's store; nothing when it has no store (screens
// built for a test without one).
std::optional<PlayerRecords> recordsOf(const AppContext& ctx);

}  // namespace app
