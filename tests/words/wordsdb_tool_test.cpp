// SPDX-License-Identifier: GPL-3.0-or-later
// The tool as the build runs it: exit codes, messages and what it leaves on disk.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "words/support/temp_folder.h"
#include "wordsdb/word_database.h"

namespace {

using words_test::TempFolder;
namespace fs = std::filesystem;

// Outcome of one tool run. exitCode stays -1 unless the command ended normally, and the tests
// expect 0, 1 or 2, so a run that never started cannot pass for a result.
struct Run {
  int exitCode = -1;
  std::string output;
};

// Runs the tool with `arguments`, from the folder `from` when one is given.
Run runTool(const std::string& arguments, const std::string& from = "") {
  // The && keeps the tool from running in the wrong folder when cd fails, and 2>&1 merges error
  // messages into the text the tests search. The arguments go to the shell unquoted, so it splits
  // them at spaces: a path passed in must hold no spaces or shell characters.
  const std::string command = (from.empty() ? "" : "cd '" + from + "' && ") +
                              std::string(WORDSDB_TOOL) + " " + arguments + " 2>&1";
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  // Reads until the pipe closes before pclose waits for the process; a tool with much to print
  // could otherwise not finish writing.
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code. WEXITSTATUS means something only after a
  // normal exit, so an end by signal becomes -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Sources with `categories` categories of two words each.
void writeSources(const TempFolder& folder, int categories, const std::string& extraWords = "") {
  std::ostringstream reg;
  std::ostringstream words;
  for (int c = 1; c <= categories; ++c) {
    reg << c << " | c" << c << " | Кат" << c << " | Cat" << c << '\n';
    words << "== c" << c << '\n'
          << "слово" << c << "а | word" << c << "a\n"
          << "слово" << c << "б | word" << c << "b\n";
  }
  folder.write("categories.txt", reg.str());
  folder.write("words.txt", words.str() + extraWords);
}

// Reads in binary mode so the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then fails the comparison.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WordsdbTool, BuildsAListThatPassesItsCheck) {
  TempFolder folder;
  writeSources(folder, 42);
  const auto db = folder.path() / "out" / "words.db";
  fs::create_directories(db.parent_path());
  const auto run = runTool("build " + folder.path().string() + " " + db.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto list = wordsdb::readWordDatabase(db);
  EXPECT_EQ(list.categories.size(), 42u);
  // 42 categories of two words give 84 words, and each word stands in a single category, so there
  // are as many links as words.
  EXPECT_EQ(list.words.size(), 84u);
  EXPECT_EQ(list.links.size(), 84u);
  EXPECT_FALSE(fs::exists(db.string() + ".partial"));

  const auto check = runTool("check " + db.string());
  EXPECT_EQ(check.exitCode, 0) << check.output;
  // The line breaks around OK demand a line of its own, so the letters inside another message do
  // not count.
  EXPECT_NE(check.output.find("\nOK\n"), std::string::npos) << check.output;
}

// One way to spoil the sources: the number of categories and the lines added after them, with a
// part of the message the tool must print. The field what only labels a failed expectation.
struct Refusal {
  const char* what;
  int categories;
  std::string extraWords;
  const char* message;
};

// The file at the target path holds plain text instead of a database, so any write to it shows.
// The duplicate case repeats слово2а from c2 under c42 with another translation, which makes it a
// second word with the same text.
TEST(WordsdbTool, RefusesToBuildAndLeavesTheOldListInPlace) {
  const Refusal cases[] = {
      {"a bad source line", 42, "слово без перевода\n",
       "words.txt:127: a word line needs 2 fields"},
      {"too few categories for three boards", 41, "", "categories with 2+ usable words"},
      {"two words with one text", 42, "слово2а | another\n", "duplicate texts"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    writeSources(folder, c.categories, c.extraWords);
    const auto db = folder.write("words.db", "the list of the last good build");
    const auto run = runTool("build " + folder.path().string() + " " + db.string());
    EXPECT_EQ(run.exitCode, 1) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << "\n" << run.output;
    EXPECT_NE(run.output.find("nothing written"), std::string::npos) << c.what;
    EXPECT_EQ(fileText(db), "the list of the last good build") << c.what;
  }
}

// 41 categories are one fewer than the build test uses; check must report that for a folder of
// sources too, with exit code 1.
TEST(WordsdbTool, ChecksASourceFolderWithoutBuilding) {
  TempFolder folder;
  writeSources(folder, 41);
  const auto run = runTool("check " + folder.path().string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("\nFAILED\n"), std::string::npos) << run.output;
}

TEST(WordsdbTool, TheCheckFailsOnAListedPairThatDoesNotHold) {
  TempFolder folder;
  writeSources(folder, 42);
  folder.write("must_pair.list", "en: word1a / word1b\nru: слово2а / слово2б\n");
  folder.write("must_not_pair.list", "en: word1a / word2a\n");
  const auto holds = runTool("check " + folder.path().string());
  EXPECT_EQ(holds.exitCode, 0) << holds.output;
  EXPECT_NE(holds.output.find("0 of 2"), std::string::npos) << holds.output;
  EXPECT_NE(holds.output.find("0 of 1"), std::string::npos) << holds.output;

  folder.write("must_not_pair.list", "en: word1a / word2a\nen: word3a / word3b\n");
  const auto fails = runTool("check " + folder.path().string());
  EXPECT_EQ(fails.exitCode, 1);
  EXPECT_NE(fails.output.find("line 2: [en] word3a / word3b: share a category"), std::string::npos)
      << fails.output;
}

// Links must follow category size, not reading order. The wide file sorts first and repeats words
// with their translations unchanged, so слово42а stays one word with two categories.
TEST(WordsdbTool, StoresEachWordsLinksFromItsNarrowestCategory) {
  TempFolder folder;
  writeSources(folder, 42);
  // "слово42а" stands in c42 (two words) and, in a file read before, in "wide"
  // (three words).
  folder.write("categories.txt",
               fileText(folder.path() / "categories.txt") + "43 | wide | Ш | W\n");
  folder.write("0-wide.txt", "== wide\nслово1а | word1a\nслово2а | word2a\nслово42а | word42a\n");
  const auto db = folder.path() / "words.db";
  ASSERT_EQ(runTool("build " + folder.path().string() + " " + db.string()).exitCode, 0);
  const auto list = wordsdb::readWordDatabase(db);
  std::vector<int64_t> categories;
  for (const auto& link : list.links) {  // read in id order
    // Uses the word id as a position counted from 1, so this relies on ids that run from 1 without
    // gaps in the order of list.words.
    if (list.words[size_t(link.word) - 1].word_ru == "слово42а")
      categories.push_back(link.category);
  }
  // The order is part of the expectation: c42 with two words comes before wide with three. Links
  // stored in reading order would give 43, 42.
  EXPECT_EQ(categories, (std::vector<int64_t>{42, 43}));
}

TEST(WordsdbTool, FindsTheTileFaceWithoutBeingTold) {
  // Run from the root folder, the face is found next to the tool in the build.
  const auto run = runTool("check " + std::string(BRIND_SOURCE_DIR) + "/assets/words", "/");
  // Only the output is compared. The exit code is left out, so this test does not depend on
  // whether the word list itself passes the check.
  EXPECT_NE(run.output.find("widths measured with"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Neucha-Regular.ttf"), std::string::npos) << run.output;
}

TEST(WordsdbTool, PrintsFairnessPerKindFromTheSourceFolder) {
  TempFolder folder;
  writeSources(folder, 42);
  folder.write("kinds.list", "First two | c1 c2\n");
  const auto run = runTool("check --fairness " + folder.path().string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Of the 6 pairs among four words, the two drawn pairs share a category.
  EXPECT_NE(run.output.find("[ru] First two"), std::string::npos) << run.output;
  // The figure is the share of pairs without a common category: (6 - 2) / 6 = 66.7 %.
  EXPECT_NE(run.output.find("66.7 % of 6 pairs, 4 words"), std::string::npos) << run.output;

  // Only c1 to c42 exist, so c99 must be refused with the file and line where it is named.
  folder.write("kinds.list", "First two | c1 c99\n");
  const auto bad = runTool("check --fairness " + folder.path().string());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("kinds.list:1: unknown category \"c99\""), std::string::npos)
      << bad.output;
}

TEST(WordsdbTool, WrongArgumentsPrintTheUsage) {
  // In turn: no command, a build without its target, a check without a path, an unknown command,
  // and an option that build does not take. Exit code 2 sets these apart from the 1 of a failed
  // build or check.
  for (const char* args : {"", "build onlyone", "check", "frobnicate x", "build --fairness a b"}) {
    const auto run = runTool(args);
    EXPECT_EQ(run.exitCode, 2) << args;
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << args;
  }
}

TEST(WordsdbTool, AnUnreadableDatabaseIsAnError) {
  TempFolder folder;
  const auto db = folder.write("words.db", "not a database");
  const auto run = runTool("check " + db.string());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("wordsdb:"), std::string::npos) << run.output;
}

}  // namespace
