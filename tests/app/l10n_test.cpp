#include "app/l10n.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LanguageCase {
  const char* reported;
  const char* expected;
};

const LanguageCase kLanguageCases[] = {
    // Russian: the code, with a region, and the names the platforms report.
    {"ru", "ru"},
    {"ru-RU", "ru"},
    {"ru_UA", "ru"},
    {"rus", "ru"},  // only the first two bytes count
    {"русский", "ru"},
    {"Русский", "ru"},
    {"Беларуская\u202C", "ru"},
    {"українська", "ru"},
    // Everything else is English.
    {"Беларуская", "en"},  // without the directional mark the name is not recognised
    {"Українська", "en"},  // names compare exactly, case included
    {"uk", "en"},
    {"be", "en"},
    {"de", "en"},
    {"deutsch", "en"},
    {"français", "en"},
    {"en-GB", "en"},
    {"RU", "en"},
    {"r", "en"},
    {"", "en"},           // no interface language at all
    {"кириллица", "en"},  // unknown Cyrillic name: the cut keeps one two-byte letter
};

TEST(L10nLanguage, DetectsRussianOnlyFromItsCodesAndNames) {
  for (const auto& c : kLanguageCases) {
    EXPECT_EQ(app::l10n::languageCode(c.reported), c.expected) << "reported: " << c.reported;
  }
}

class L10nTable : public ::testing::Test {
 protected:
  void SetUp() override { app::l10n::resetForTesting(); }
  void TearDown() override { app::l10n::resetForTesting(); }
};

TEST_F(L10nTable, FirstConfigurationDecidesForTheProcess) {
  EXPECT_TRUE(app::l10n::configure("ru-RU", "RU"));
  EXPECT_FALSE(app::l10n::configure("en-US", "US"));
  EXPECT_EQ(app::l10n::lang(), "ru");
  EXPECT_EQ(app::l10n::countryLang(), "RU");
  EXPECT_EQ(app::l10n::init().at("menu"), "Меню");
}

TEST_F(L10nTable, UsingTheLanguageBeforeConfigurationIsAnError) {
  EXPECT_THROW(app::l10n::init(), std::logic_error);
  EXPECT_THROW(app::l10n::lang(), std::logic_error);
}

TEST_F(L10nTable, MissingCountryIsUnknown) {
  app::l10n::configure("en", "");
  const auto& table = app::l10n::init();
  EXPECT_EQ(table.at("country_lang"), "Unknown");
  EXPECT_EQ(table.at("lang"), "en");
}

TEST_F(L10nTable, InitReturnsTheSameTableEveryTime) {
  app::l10n::configure("en", "GB");
  const auto& first = app::l10n::init();
  const std::string* menu = &first.at("menu");
  const auto& second = app::l10n::init();
  EXPECT_EQ(&first, &second);
  // A text looked up before a later init is still the same text.
  EXPECT_EQ(menu, &second.at("menu"));
  EXPECT_EQ(*menu, "Menu");
}

struct TextCase {
  const char* key;
  const char* ru;
  const char* en;
};

// Texts whose exact form matters: spaces the screens join numbers to, keys
// built at run time, keys starting with a digit, and the mended English.
const TextCase kTextCases[] = {
    {"collected", "Вы набрали ", "You earned "},
    {"points", " очков.", " points."},
    {"points1", " очко.", " point."},
    {"player", "Игрок ", "Player "},
    {"2players_time", "2 игрока: время", "2 players: time"},
    {"2players_error", "2 игрока: ошибка", "2 players: mistake"},
    {"fail_reason_1", "Превышено число ошибок!", "Error limit exceeded!"},
    {"fail_reason_3", "Нет больше пар!", "No more pairs!"},
    {"not_collected", "Вы не набрали очков.", "You did not earn any points."},
    {"rate_important", "это очень важно для нас :)", "it's very important for us :)"},
    {"allow_notifications_item3", "Новых подарков", "New gifts"},
};

TEST_F(L10nTable, FlattensToTheChosenLanguage) {
  app::l10n::configure("русский", "RU");
  const auto& ru = app::l10n::init();
  std::map<std::string, std::string, std::less<>> russian(ru.begin(), ru.end());
  app::l10n::resetForTesting();
  app::l10n::configure("en", "RU");
  const auto& en = app::l10n::init();
  for (const auto& c : kTextCases) {
    EXPECT_EQ(russian.at(c.key), c.ru) << c.key;
    EXPECT_EQ(en.at(c.key), c.en) << c.key;
  }
  EXPECT_EQ(russian.size(), en.size());
}

TEST_F(L10nTable, NamesTheDriftingObjectOfEveryStyle) {
  const char* kImages[] = {
      "flower1.png",
      "",
      "",
      "flower-for-bg4.png",
      "leaf-for-bg5.png",
      "leaf-for-bg6.png",
      "snowflake-for-bg7-bg12.png",
      "leaf-for-bg8.png",
      "snowflake-for-bg9-bg10.png",
      "snowflake-for-bg9-bg10.png",
      "",
      "snowflake-for-bg7-bg12.png",
      "flower-for-bg13.png",
      "",
      "",
  };
  for (const char* language : {"ru", "en"}) {
    app::l10n::resetForTesting();
    app::l10n::configure(language, "");
    const auto& table = app::l10n::init();
    for (int style = 1; style <= 15; ++style) {
      EXPECT_EQ(table.at("flying_object_" + std::to_string(style)), kImages[style - 1])
          << language << " style " << style;
    }
  }
}

}  // namespace
