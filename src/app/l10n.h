// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game speaks Russian or English. The language is decided once per
// application from the interface language the platform reports, unless the
// player chose one in the settings window; `init` hands out the translation
// table reduced to that language.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace app::l10n {

// Key -> text in the chosen language, plus "lang" and "country_lang".
using Table = std::map<std::string, std::string, std::less<>>;

// "ru" or "en" for an interface language as the platform reports it: a code
// ("ru", "ru-RU") or the language's own name ("русский").
std::string languageCode(std::string_view interfaceLanguage);

// The language and the country one application decided, and its translation
// table. Start-up owns one and hands it to the screens through the context.
class Localization {
 public:
  // Fixes the language and the country. Only the first call decides; later
  // calls change nothing and return false. An empty country means the
  // platform reports none.
  bool configure(std::string_view interfaceLanguage, std::string_view country);

  // The decided language code and country ("Unknown" when none). configure()
  // must have run; otherwise std::logic_error.
  const std::string& lang() const;
  const std::string& countryLang() const;

  // The player's own choice ("ru" or "en"; anything else counts as "en"), over
  // the interface language: the next init() gives its texts. The country
  // stays. configure() must have run.
  void choose(std::string_view lang);

  // Rebuilds and returns the one flattened table of this application, so
  // every holder of it sees the same texts. configure() must have run.
  const Table& init();

 private:
  struct Decision {
    std::string lang;
    std::string country;
  };
  const Decision& decided() const;

  std::optional<Decision> decision_;
  Table table_;
};

// Which form a noun takes after the whole number n. Russian has three: "one"
// for 1, 21, 101 ("очко"), "few" for 2-4, 22-24 ("очка") and "many" for the
// rest ("очков"), 11 to 14 and 111 to 114 included; English has "one" for 1
// and "many" for every other number. A negative number takes the form of its
// magnitude. Every text that puts a number before a noun chooses by this.
enum class PluralForm { One, Few, Many };
PluralForm pluralForm(std::string_view lang, int64_t n);

// The text of `key` in the language `code` ("ru" or "en") without fixing the
// application's language (the window is titled before start-up decides it);
// empty for an unknown key.
std::string_view textIn(std::string_view code, std::string_view key);

}  // namespace app::l10n
