// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordsdb/word_source.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <variant>

#include "wordsdb/utf8_text.h"

namespace wordsdb {
namespace {

constexpr std::string_view kAbsent = "-";
constexpr std::string_view kBlockMark = "==";

// Strips spaces only and returns a view into the same text; a field of nothing but spaces becomes
// empty.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// Empty fields are kept, so the count is the number of bars plus one: "a | | b" gives three fields
// with an empty middle one, and a trailing bar adds an empty last field. The callers' field counts
// rely on this.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const auto bar = line.find('|', start);
    fields.push_back(trim(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

std::optional<int64_t> readWhole(std::string_view field) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

bool isKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// One source file split into lines, with the checks every line shares: no tab,
// valid UTF-8, no doubled spaces. Comments and blank lines are dropped here.
class LineReader {
 public:
  // Keeps references to the file and the error list and a view into the file's text, so both must
  // outlive the reader.
  LineReader(const SourceFile& file, std::vector<SourceError>& errors)
      : file_(file), errors_(errors), rest_(file.text) {}

  // Next meaningful line, or nullopt at the end of the file.
  std::optional<std::string_view> next() {
    while (!done_) {
      const auto end = rest_.find('\n');
      std::string_view line = rest_.substr(0, end);
      // The last line may lack a newline. It is still processed, and done_ ends the loop on the
      // following round.
      if (end == std::string_view::npos) {
        done_ = true;
      } else {
        rest_.remove_prefix(end + 1);
      }
      // Counted before any line is dropped, so comments, blanks and rejected lines keep the
      // reported numbers in step with the file.
      ++number_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A rejected line is already reported and reading goes on, so one run can show several
      // errors. Comments pass this check too, because they are only dropped afterwards.
      if (!acceptable(line)) continue;
      const auto content = trim(line);
      if (content.empty() || content.front() == '#') continue;
      return content;
    }
    return std::nullopt;
  }

  void error(std::string message) { errors_.push_back({file_.name, number_, std::move(message)}); }
  int lineNumber() const { return number_; }
  const std::string& fileName() const { return file_.name; }

 private:
  bool acceptable(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) {
      error("tab character; separate fields with \" | \"");
      return false;
    }
    if (!isValidUtf8(line)) {
      error("not valid UTF-8");
      return false;
    }
    return true;
  }

  const SourceFile& file_;
  std::vector<SourceError>& errors_;
  std::string_view rest_;
  int number_ = 0;
  bool done_ = false;
};

// Checks one text field of a word or a category name; "-" means absent.
std::optional<Text> readText(std::string_view field, const char* what, LineReader& reader) {
  if (field.empty()) {
    reader.error(std::string("missing ") + what + " (write - when there is none)");
    return std::nullopt;
  }
  if (field.find("  ") != std::string_view::npos) {
    reader.error(std::string(what) + " has a double space");
    return std::nullopt;
  }
  // The result has two layers: an outer nullopt means the field was wrong and the error is already
  // reported, while a present but empty Text means the language has no text here.
  if (field == kAbsent) return Text{};
  return Text{std::string(field)};
}

// Where an id, key or block was first used, so that a duplicate's message can point back to it.
struct Place {
  std::string file;
  int line = 0;
};

class Builder {
 public:
  explicit Builder(std::vector<SourceError>& errors) : errors_(errors) {}

  void readRegister(const SourceFile& file) {
    LineReader reader(file, errors_);
    while (auto line = reader.next()) registerCategory(*line, reader);
  }

  void readWords(const SourceFile& file) {
    LineReader reader(file, errors_);
    // A block does not continue into the next file; without this, words above the first header
    // would join the last block of the previous file.
    block_ = NoBlock{};
    while (auto line = reader.next()) {
      if (line->starts_with(kBlockMark)) {
        openBlock(trim(line->substr(kBlockMark.size())), reader);
      } else {
        addWord(*line, reader);
      }
    }
  }

  const std::map<std::string, int64_t>& categoryIds() const { return keyToId_; }

  // Moves the list out, so it can be called only once and nothing may be added afterwards. The
  // register may be written in any order; the result is sorted by id.
  WordList finish() {
    std::sort(list_.categories.begin(), list_.categories.end(),
              [](const Category& a, const Category& b) { return a.id < b.id; });
    return std::move(list_);
  }

 private:
  void registerCategory(std::string_view line, LineReader& reader) {
    const auto fields = splitFields(line);
    if (fields.size() != 4 && fields.size() != 5) {
      reader.error(
          "a category line needs 4 or 5 fields (id | key | Russian name | English name"
          " [| tier]), found " +
          std::to_string(fields.size()));
      return;
    }
    const auto id = readWhole(fields[0]);
    if (!id || *id <= 0) {
      reader.error("category id must be a whole number from 1 up, found \"" +
                   std::string(fields[0]) + "\"");
      return;
    }
    const auto tier =
        fields.size() == 5 ? readWhole(fields[4]) : std::optional<int64_t>(kEverydayTier);
    if (!tier || *tier < kEverydayTier || *tier > kSpecialistTier) {
      reader.error("category tier must be 1, 2 or 3, found \"" + std::string(fields[4]) + "\"");
      return;
    }
    if (!isKey(fields[1])) {
      reader.error("category key must be lower-case Latin letters, digits, _ or -, found \"" +
                   std::string(fields[1]) + "\"");
      return;
    }
    const auto nameRu = readText(fields[2], "Russian name", reader);
    const auto nameEn = readText(fields[3], "English name", reader);
    if (!nameRu || !nameEn) return;
    if (!nameRu->has_value() && !nameEn->has_value()) {
      reader.error("category has no name in either language");
      return;
    }
    const std::string key(fields[1]);
    if (!claim(ids_, *id, "category id " + std::to_string(*id), reader)) return;
    if (!claim(keys_, key, "category key \"" + key + "\"", reader)) return;
    keyToId_[key] = *id;
    list_.categories.push_back({*id, *nameRu, *nameEn, static_cast<int>(*tier)});
  }

  // Records the first use of a key and returns true. A repeat leaves the earlier place untouched,
  // reports it and returns false.
  template <typename K>
  bool claim(std::map<K, Place>& seen, const K& k, const std::string& what, LineReader& reader) {
    const auto [it, fresh] = seen.try_emplace(k, Place{reader.fileName(), reader.lineNumber()});
    if (!fresh) {
      reader.error(what + " is already used at " + it->second.file + ":" +
                   std::to_string(it->second.line));
    }
    return fresh;
  }

  void openBlock(std::string_view key, LineReader& reader) {
    // Assume failure until the header passes. If the old block stayed open, the words under a
    // rejected header would land in the wrong category.
    block_ = BadBlock{};
    const auto found = keyToId_.find(std::string(key));
    if (found == keyToId_.end()) {
      reader.error("unknown category \"" + std::string(key) + "\" (not in categories.txt)");
      return;
    }
    // The claims last across files, so a category can have its block only once in the whole source
    // folder.
    if (claim(blocks_, found->first, "the block of \"" + found->first + "\"", reader))
      block_ = found->second;
  }

  void addWord(std::string_view line, LineReader& reader) {
    // The words of a block whose header was rejected are not reported one by one:
    // the header's error already stops the build.
    if (std::holds_alternative<BadBlock>(block_)) return;
    if (std::holds_alternative<NoBlock>(block_)) {
      reader.error("word line outside a category block (start one with \"== key\")");
      return;
    }
    const auto fields = splitFields(line);
    if (fields.size() != 2) {
      reader.error("a word line needs 2 fields (Russian | English), found " +
                   std::to_string(fields.size()));
      return;
    }
    const auto ru = readText(fields[0], "Russian text", reader);
    const auto en = readText(fields[1], "English text", reader);
    if (!ru || !en) return;
    if (!ru->has_value() && !en->has_value()) {
      reader.error("word has no text in either language");
      return;
    }
    link(wordId(*ru, *en), reader);
  }

  // A word is identified by its exact pair of texts, where an absent text differs from a present
  // one. The candidate id is the list size plus one and is used only for a new pair: after two
  // words a new pair gets 3, while a repeat of the first returns 1. Ids therefore run from 1
  // without gaps.
  int64_t wordId(const Text& ru, const Text& en) {
    const auto [it, fresh] = wordIds_.try_emplace({ru, en}, int64_t(list_.words.size()) + 1);
    if (fresh) list_.words.push_back({it->second, ru, en});
    return it->second;
  }

  void link(int64_t word, LineReader& reader) {
    // std::get throws unless a category id is held; addWord has already returned for the other two
    // states.
    const int64_t category = std::get<int64_t>(block_);
    if (!linked_.insert({word, category}).second) {
      reader.error("word is listed twice in this category");
      return;
    }
    list_.links.push_back({int64_t(list_.links.size()) + 1, word, category});
  }

  struct NoBlock {};
  struct BadBlock {};

  std::vector<SourceError>& errors_;
  WordList list_;
  std::map<int64_t, Place> ids_;
  std::map<std::string, Place> keys_;
  std::map<std::string, int64_t> keyToId_;
  std::map<std::string, Place> blocks_;
  std::map<std::pair<Text, Text>, int64_t> wordIds_;
  std::set<std::pair<int64_t, int64_t>> linked_;
  // Starts as NoBlock, the first alternative; an int64_t here is the id of the open category.
  std::variant<NoBlock, BadBlock, int64_t> block_;
};

}  // namespace

SourceResult parseSources(const SourceFile& categories, const std::vector<SourceFile>& wordFiles) {
  SourceResult result;
  // The builder writes straight into result.errors, so result has to be declared first and stay in
  // place.
  Builder builder(result.errors);
  builder.readRegister(categories);
  for (const auto& file : wordFiles) builder.readWords(file);
  result.categoryIds = builder.categoryIds();
  result.list = builder.finish();
  return result;
}

SourceResult readSourceFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const auto load = [](const fs::path& path, SourceFile& out) {
    // Binary mode keeps the bytes as they are on every platform; LineReader removes the carriage
    // returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = {path.string(), text.str()};
    return true;
  };
  SourceResult failed;
  SourceFile reg;
  if (!load(folder / "categories.txt", reg)) {
    failed.errors.push_back({(folder / "categories.txt").string(), 0, "cannot read the file"});
    return failed;
  }
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto& path = entry.path();
    if (entry.is_regular_file() && path.extension() == ".txt" &&
        path.filename() != "categories.txt")
      paths.push_back(path);
  }
  // Directory order is unspecified, and word and link ids depend on file order, so sorting keeps
  // them repeatable.
  std::sort(paths.begin(), paths.end());
  std::vector<SourceFile> files(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!load(paths[i], files[i])) failed.errors.push_back({paths[i].string(), 0, "cannot read"});
  }
  // Nothing is parsed unless all files loaded, since a gap would shift the ids of later words; the
  // unreadable files are listed together.
  if (!failed.errors.empty()) return failed;
  return parseSources(reg, files);
}

std::string formatError(const SourceError& error) {
  return error.file + ":" + std::to_string(error.line) + ": " + error.message;
}

}  // namespace wordsdb
