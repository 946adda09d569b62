// SPDX-License-Identifier: GPL-3.0-or-later
// Board drawing on the shipped word list and on one ten times larger (the
// shipped list copied ten times under fresh ids), alternating the two stores
// repetition by repetition in the same run; at the end the median ratio. Without a built words.db a
// stand-in list of 150 categories of 10 words takes the shipped list's place, and the output says
// so.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_context.h"
#include "app/settings_store.h"
#include "app/sqlite_util.h"
#include "app/word_lookup.h"
#include "app/word_store.h"
#include "boards/board_generator.h"
#include "boards/board_history.h"
#include "engine/engine.h"

namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;

struct Rows {
  std::vector<std::tuple<int64_t, Text, Text>> categories, words;
  std::vector<std::array<int64_t, 3>> links;
};

Text textAt(const app::sqlite::Statement& select, int column) {
  if (select.columnType(column) == SQLITE_NULL) return std::nullopt;
  return select.columnText(column);
}

Rows readRows(sqlite3* db) {
  Rows rows;
  app::sqlite::Statement categories(db, "SELECT id, name_ru, name_en FROM categories");
  while (categories.step()) {
    rows.categories.emplace_back(categories.columnInt(0), textAt(categories, 1),
                                 textAt(categories, 2));
  }
  app::sqlite::Statement words(db, "SELECT id, word_ru, word_en FROM words");
  while (words.step()) {
    rows.words.emplace_back(words.columnInt(0), textAt(words, 1), textAt(words, 2));
  }
  app::sqlite::Statement links(db, "SELECT id, word, category FROM word_links");
  while (links.step()) {
    rows.links.push_back({links.columnInt(0), links.columnInt(1), links.columnInt(2)});
  }
  return rows;
}

// 150 categories of 10 words; every fifth word also belongs to the next category.
Rows standIn() {
  Rows rows;
  int64_t word = 0, link = 0;
  for (int64_t c = 1; c <= 150; ++c) {
    rows.categories.emplace_back(c, "Категория " + std::to_string(c),
                                 "Category " + std::to_string(c));
    for (int k = 1; k <= 10; ++k) {
      ++word;
      const std::string n = std::to_string(word);
      rows.words.emplace_back(word, "слово " + n, "word " + n);
      rows.links.push_back({++link, word, c});
      if (k % 5 == 0) rows.links.push_back({++link, word, c % 150 + 1});
    }
  }
  return rows;
}

int64_t maxId(const auto& rows) {
  int64_t id = 0;
  for (const auto& row : rows) id = std::max(id, std::get<0>(row));
  return id;
}

// `times` copies of `base`, ids shifted so that no copy meets another.
Rows scaled(const Rows& base, int times) {
  const int64_t categoryStep = maxId(base.categories), wordStep = maxId(base.words);
  int64_t linkStep = 0;
  for (const auto& link : base.links) linkStep = std::max(linkStep, link[0]);
  Rows rows;
  for (int r = 0; r < times; ++r) {
    std::string tag;
    if (r > 0) tag.append(" ").append(std::to_string(r));
    auto tagged = [&](const Text& t) { return t && !t->empty() ? Text(*t + tag) : t; };
    for (const auto& [id, ru, en] : base.categories) {
      rows.categories.emplace_back(id + r * categoryStep, tagged(ru), tagged(en));
    }
    for (const auto& [id, ru, en] : base.words) {
      rows.words.emplace_back(id + r * wordStep, tagged(ru), tagged(en));
    }
    for (const auto& [id, word, category] : base.links) {
      // Category 0 stays 0: it is never drawn, and copies keep it that way.
      rows.links.push_back({id + r * linkStep, word + r * wordStep,
                            category == 0 ? 0 : category + r * categoryStep});
    }
  }
  return rows;
}

void bindText(app::sqlite::Statement& statement, int index, const Text& text) {
  if (text) {
    statement.bind(index, *text);
  } else {
    statement.bindNull(index);
  }
}

void writeRows(sqlite3* db, const Rows& rows) {
  app::sqlite::exec(db, "BEGIN");
  for (const auto& [table, list] :
       {std::pair{"categories", &rows.categories}, std::pair{"words", &rows.words}}) {
    app::sqlite::Statement insert(db, std::string("INSERT INTO ") + table + " VALUES (?1, ?2, ?3)");
    for (const auto& [id, ru, en] : *list) {
      insert.bind(1, id);
      bindText(insert, 2, ru);
      bindText(insert, 3, en);
      insert.run();
      insert.reset();
    }
  }
  app::sqlite::Statement link(db, "INSERT INTO word_links VALUES (?1, ?2, ?3)");
  for (const auto& [id, word, category] : rows.links) {
    link.bind(1, id).bind(2, word).bind(3, category).run();
    link.reset();
  }
  app::sqlite::exec(db, "COMMIT");
}

// What one word list needs to draw boards: the stores and a context.
struct Bench {
  Bench(const Rows& rows, const fs::path& documents)
      : settings(app::SettingsStore::open(documents, 0)) {
    writeRows(words.db_words(), rows);
    settings.insertDefaultRows();
    ctx.services.engine = &engine;
    ctx.services.settings = &settings;
    ctx.services.db_words = words.db_words();
    ctx.services.wordLookup = &wordLookup;
  }
  engine::Engine engine{engine::Engine::ClockMode::Manual};
  app::WordStore words;
  app::CurrentWordLookup wordLookup{words.db_words()};
  app::SettingsStore settings;
  app::AppContext ctx;
};

fs::path freshFolder(const fs::path& under, const std::string& name) {
  std::string pattern = (under / (name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
  return pattern;
}

// One call of a step on a store, as the game makes it.
using Step = std::function<void(Bench*)>;

Step generateWordsStep(std::string lang) {
  return [lang](Bench* bench) {
    bench->ctx.services.lang = lang;
    auto group = engine::newGroup();
    benchmark::DoNotOptimize(boards::generateWords(bench->ctx, *group));
  };
}

Step drawOnlyStep(std::string lang) {
  return [lang](Bench* bench) {
    auto& lookup = bench->wordLookup.get();
    benchmark::DoNotOptimize(boards::drawBoard(lookup, {}, {}, lang, bench->engine.random()));
  };
}

void lookupBuildStep(Bench* bench) {
  app::WordLookup lookup(bench->words.db_words());
  benchmark::DoNotOptimize(lookup.linkCount());
}

// Repetitions of the step on the shipped store and on the ten-times store in
// turn, so that drift in the machine's speed hits both alike. A repetition is
// kCalls timed calls on one store after one untimed call (the word lookup is
// made once per store, as in the game, which keeps one). Each benchmark
// iteration is one repetition of each store; the counters are the mean
// times and the median of the per-repetition ratios.
void alternate(benchmark::State& state, Step step, Bench* shipped, Bench* tenfold) {
  constexpr int kCalls = 20;
  using Clock = std::chrono::steady_clock;
  Bench* stores[2] = {shipped, tenfold};
  double totals[2] = {0, 0};
  std::vector<double> ratios;
  for (auto _ : state) {
    double seconds[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      step(stores[i]);
      auto t0 = Clock::now();
      for (int k = 0; k < kCalls; ++k) step(stores[i]);
      seconds[i] = std::chrono::duration<double>(Clock::now() - t0).count() / kCalls;
      totals[i] += seconds[i];
    }
    if (seconds[0] > 0) ratios.push_back(seconds[1] / seconds[0]);
  }
  const double repetitions = double(state.iterations());
  state.counters["shipped_us"] = totals[0] / repetitions * 1e6;
  state.counters["tenfold_us"] = totals[1] / repetitions * 1e6;
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + long(ratios.size() / 2), ratios.end());
    state.counters["median_tenfold_over_shipped"] = ratios[ratios.size() / 2];
  }
}

void historyWrite(benchmark::State& state, Bench* bench) {
  const std::string board = std::string(3000, 'x');
  for (auto _ : state) boards::advanceBoardHistory(bench->settings, board, board);
}

void historyRead(benchmark::State& state, Bench* bench) {
  for (auto _ : state) benchmark::DoNotOptimize(boards::readBoardHistory(bench->settings));
}

// Carriers, the shuffle and reading the play order back.
void carriers(benchmark::State& state, Bench* bench) {
  const auto drawn =
      boards::drawBoard(bench->wordLookup.get(), {}, {}, "ru", bench->engine.random());
  for (auto _ : state) {
    auto group = engine::newGroup();
    boards::shuffleBoard(*group, boards::addCarriers(*group, drawn, "Neucha"),
                         boards::pickFrom(bench->engine.random()));
    benchmark::DoNotOptimize(boards::readCarriers(*group));
  }
}

// Prints each alternating benchmark's median ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto ratio = run.counters.find("median_tenfold_over_shipped");
      if (ratio != run.counters.end()) medians_[run.run_name.str()] = ratio->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratio] : medians_) {
      std::printf("median ratio tenfold : shipped  %-42s %.2f\n", name.c_str(), ratio);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);

  const fs::path wordsDb = fs::path(BRIND_RESOURCE_DIR) / "words.db";
  Rows shipped;
  if (fs::exists(wordsDb)) {
    app::WordStore store;
    store.fillFrom(wordsDb);
    shipped = readRows(store.db_words());
    std::printf("shipped word list: %s\n", wordsDb.c_str());
  } else {
    shipped = standIn();
    std::printf("no %s yet: a stand-in list of 150 categories of 10 words is used\n",
                wordsDb.c_str());
  }
  std::printf("%zu categories, %zu words, %zu links (the ten-times list: ten copies)\n",
              shipped.categories.size(), shipped.words.size(), shipped.links.size());

  // The settings file lies on the disk the game's documents folder would use.
  const fs::path documents = freshFolder(fs::temp_directory_path(), "boards-bench");
  const Rows tenfold = scaled(shipped, 10);
  Bench small(shipped, freshFolder(documents, "shipped"));
  Bench large(tenfold, freshFolder(documents, "tenfold"));
  // The same pair with the settings file on a memory file system: the word
  // store's share without the syncs of the settings file's commit, whose
  // time on a disk varies from run to run.
  const fs::path shm = "/dev/shm";
  std::optional<fs::path> shmFolder;
  std::optional<Bench> smallInMemory, largeInMemory;
  // Each pair: the shipped store and its ten-times copy, timed in turn.
  std::vector<std::pair<std::string, std::pair<Bench*, Bench*>>> pairs = {
      {"settings-on-disk", {&small, &large}}};
  if (fs::is_directory(shm)) {
    shmFolder = freshFolder(shm, "boards-bench");
    smallInMemory.emplace(shipped, freshFolder(*shmFolder, "shipped"));
    largeInMemory.emplace(tenfold, freshFolder(*shmFolder, "tenfold"));
    pairs.push_back({"settings-on-tmpfs", {&*smallInMemory, &*largeInMemory}});
  }

  for (const auto& [label, pair] : pairs) {
    const auto& [shippedStore, tenfoldStore] = pair;
    for (const char* lang : {"ru", "en"}) {
      benchmark::RegisterBenchmark(("generateWords/" + label + "/" + lang).c_str(), alternate,
                                   generateWordsStep(lang), shippedStore, tenfoldStore)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(15);
    }
  }
  benchmark::RegisterBenchmark("drawBoard/ru", alternate, drawOnlyStep("ru"), &small, &large)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(15);
  benchmark::RegisterBenchmark("wordLookupBuild", alternate, Step(lookupBuildStep), &small, &large)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);

  // The parts of one board on the shipped list.
  using Part = void (*)(benchmark::State&, Bench*);
  const std::pair<const char*, Part> parts[] = {{"part/historyRead", historyRead},
                                                {"part/historyWrite", historyWrite},
                                                {"part/carriers", carriers}};
  for (const auto& [name, part] : parts) {
    benchmark::RegisterBenchmark(name, part, &small)->Unit(benchmark::kMicrosecond)->Repetitions(7);
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(documents, ignored);
  if (shmFolder) fs::remove_all(*shmFolder, ignored);
  return 0;
}
