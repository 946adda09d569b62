// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/l10n.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Holds a language as a platform may report it, either a code or a name in UTF-8, and the code the
// game must settle on.
struct LanguageCase {
  const char* reported;
  const char* expected;
};

// Codes are compared by their first two bytes, so "rus" and "ru-RU" both become "ru". In UTF-8 a
// Cyrillic letter takes two bytes, so the cut leaves a single letter of a Cyrillic name; such
// names therefore have to be recognised whole. "r" and the empty string are shorter than the cut
// and must still give an answer.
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
  app::l10n::Localization l10n;
};

TEST_F(L10nTable, FirstConfigurationDecidesForTheApplication) {
  EXPECT_TRUE(l10n.configure("ru-RU", "RU"));
  EXPECT_FALSE(l10n.configure("en-US", "US"));
  EXPECT_EQ(l10n.lang(), "ru");
  EXPECT_EQ(l10n.countryLang(), "RU");
  EXPECT_EQ(l10n.init().at("menu"), "Меню");

  // Another application decides for itself and leaves this one's texts alone.
  app::l10n::Localization other;
  EXPECT_TRUE(other.configure("en-US", "US"));
  EXPECT_EQ(other.init().at("menu"), "Menu");
  EXPECT_EQ(l10n.lang(), "ru");
  EXPECT_EQ(l10n.init().at("menu"), "Меню");
}

TEST_F(L10nTable, UsingTheLanguageBeforeConfigurationIsAnError) {
  EXPECT_THROW(l10n.init(), std::logic_error);
  EXPECT_THROW(l10n.lang(), std::logic_error);
}

TEST_F(L10nTable, MissingCountryIsUnknown) {
  l10n.configure("en", "");
  const auto& table = l10n.init();
  EXPECT_EQ(table.at("country_lang"), "Unknown");
  EXPECT_EQ(table.at("lang"), "en");
}

TEST_F(L10nTable, InitReturnsTheSameTableEveryTime) {
  l10n.configure("en", "GB");
  const auto& first = l10n.init();
  const std::string* menu = &first.at("menu");
  const auto& second = l10n.init();
  EXPECT_EQ(&first, &second);
  // A text looked up before a later init is still the same text.
  EXPECT_EQ(menu, &second.at("menu"));
  EXPECT_EQ(*menu, "Menu");
}

// One key with the exact text expected in either language, including leading and trailing spaces.
struct TextCase {
  const char* key;
  const char* ru;
  const char* en;
};

// Every text of the game in both languages, exactly as the screens show it:
// spaces the screens join numbers to, keys built at run time, keys starting
// with a digit and the mended English included. A key the table gains must be
// added here, so that a typo in it cannot go unnoticed.
const TextCase kTextCases[] = {
    {"choose_game_type", "Выберите тип игры", "Choose game"},
    {"campaign", "Кампания", "Campaign"},
    {"relax", "Релакс", "Relax"},
    {"2players_time", "2 игрока: время", "2 players: time"},
    {"2players_error", "2 игрока: ошибка", "2 players: mistake"},
    {"zen", "Дзен", "Zen-mode"},
    {"menu", "Меню", "Menu"},
    {"time", "Время", "Time"},
    {"cleared", "пройден!", "cleared!"},
    {"seks", "сек.", "s"},
    {"restart", "Заново", "Restart"},
    {"next_level", "Далее", "Next"},
    {"level", "Уровень", "Level"},
    {"congratulations", "Поздравляем!", "Congratulations!"},
    {"game_over", "Игра окончена!", "Game over!"},
    {"collected", "Вы набрали ", "You earned "},
    {"not_collected", "Вы не набрали очков.", "You did not earn any points."},
    {"points", " очков.", " points."},
    {"points1", " очко.", " point."},
    {"points2", " очка.", " points."},
    {"fail_reason_1", "Превышено число ошибок!", "Error limit exceeded!"},
    {"fail_reason_2", "Время истекло!", "Time is up!"},
    {"fail_reason_3", "Нет больше пар!", "No more pairs!"},
    {"wins_game", "победил в игре!", "wins the game!"},
    {"draw", "Ничья!", "Draw!"},
    {"continue", "Продолжить", "Continue"},
    {"creators", "Создатели игры", "Development team"},
    {"game_pref", "НАСТРОЙКИ", "SETTINGS"},
    {"game_sounds", "Звуки", "Sounds"},
    {"game_music", "Музыка", "Music"},
    {"rate_please", "Пожалуйста, оцените игру", "Please rate our game"},
    {"rate_important", "это очень важно для нас :)", "it's very important for us :)"},
    {"rate_ok", "ОЦЕНИТЬ", "RATE"},
    {"rate_neok", "НЕ СЕЙЧАС", "LATER"},
    {"choose_level", "Выберите уровень", "CHOOSE LEVEL"},
    {"errors", "ОШИБОК:", "ERRORS:"},
    {"start_game", "НАЧАТЬ ИГРУ", "START GAME"},
    {"slogan", "БРИНДЛВИК: СЛОВА ИЩУТ ПАРУ", "BRINDLEWICK: WORDS IN PAIRS"},
    {"game_name", "Бриндлвик HD", "Brindlewick HD"},
    {"bg_choose", "Выбор фона", "Background select"},
    {"get_ready", "приготовьтесь!", "get ready!"},
    {"start", "Старт!", "Start!"},
    {"versus_type1", "Игра до первой ошибки", "Play until first mistake"},
    {"versus_type2", "Игра до окончания времени", "Play until time ends"},
    {"player", "Игрок ", "Player "},
    {"loading2", "Загрузка. Подождите...", "Loading. Please wait..."},
    {"allow_notifications", "РАЗРЕШИТЬ УВЕДОМЛЕНИЯ?", "ALLOW NOTIFICATIONS?"},
    {"know_when", "БУДЬТЕ В КУРСЕ:", "KNOW WHEN:"},
    {"allow_notifications_item1", "Ежедневных наград", "Daily rewards"},
    {"allow_notifications_item4", "Игровых событий", "Game events"},
    {"allow_notifications_item5", "Акций", "Promotions"},
    {"sure", "КОНЕЧНО", "SURE"},
    {"records", "Рекорды", "Records"},
    {"no_records", "Рекордов пока нет.", "No records yet."},
    {"new_record", "Новый рекорд!", "New record!"},
    {"new_record_named", "Новый рекорд: ", "New record: "},
    {"new_records_named", "Новые рекорды: ", "New records: "},
    {"beaten_score", "лучший счёт", "best score"},
    {"beaten_boards", "больше всего раундов", "most boards"},
    {"beaten_longest", "самая долгая игра", "longest game"},
    {"beaten_time", "лучшее время", "best time"},
    {"beaten_errors", "меньше всего ошибок", "fewest wrong pairs"},
    {"wrong_pairs_left", "Осталось ошибок: ", "Wrong pairs left: "},
    {"wrong_pairs_free", "Ошибки: без ограничений", "Wrong pairs: no limit"},
    {"score_to_beat", "Побейте счёт: ", "Score to beat: "},
    {"rematch", "Реванш", "Rematch"},
    {"credits_design", "Дизайн и графика", "Design & Artwork"},
    {"credits_programming", "Программирование", "Programming"},
    {"credits_sound", "Звук", "Sound"},
    {"credits_rights", "Все права защищены.", "All rights reserved."},
    {"record_relax_score", "Релакс: лучший счет", "Relax: best score"},
    {"record_relax_boards", "Релакс: больше всего раундов", "Relax: most boards cleared"},
    {"record_zen_score", "Дзен: лучший счет", "Zen: best score"},
    {"record_zen_seconds", "Дзен: самая долгая игра", "Zen: longest game"},
    {"record_levels", "Кампания: пройдено уровней", "Campaign: levels cleared"},
    {"record_mistakes", "ошибок: ", "wrong pairs: "},
    {"record_duels", "игр / ничьих", "games / draws"},
    {"paused", "Пауза", "Paused"},
    {"resume", "Продолжить", "Resume"},
    {"unsaved", "Не сохранено: ", "Not saved: "},
    {"unsaved_progress", "прогресс кампании", "campaign progress"},
    {"unsaved_records", "рекорды", "records"},
    {"unsaved_settings", "настройки и счётчики", "settings and counters"},
    {"unsaved_disk_full",
     "Диск заполнен: освободите место и нажмите «Повторить» или выйдите без сохранения.",
     "The disk is full: free some space and choose Retry, or quit without saving."},
    {"unsaved_disk_failed",
     "Файл сохранения не принимает запись: нажмите «Повторить» или выйдите без сохранения.",
     "The save cannot be written: choose Retry, or quit without saving."},
    {"retry", "Повторить", "Retry"},
    {"turn_device", "Поверните устройство", "Turn your device"},
    {"turn_device_why", "Игра рассчитана на горизонтальный экран",
     "The game is played on a sideways screen"},
    {"quit", "Выйти", "Quit"},
    {"damaged_log",
     "Последние ходы перед сбоем не удалось прочитать. Сохранение, каким оно было, сбережено в ",
     "The last moves before the game stopped could not be read. The save as it was is kept as "},
    // The line under each mode of the game-type choice, keyed by the mode's scene.
    {"mode_game", "45 уровней: успейте в срок и не ошибайтесь",
     "45 levels against the clock and a limit of wrong pairs"},
    {"mode_relax", "Без часов: быстрые пары дают больше очков", "No clock: quick pairs score more"},
    {"mode_zen", "30 секунд, и каждая пара добавляет 5", "30 seconds, and every pair adds 5"},
    {"mode_versusmistake", "Двое по очереди, до первой ошибки",
     "Two players in turn, until a wrong pair"},
    {"mode_versustime", "Двое по очереди, по 3 минуты", "Two players in turn, 3 minutes each"},
    // The rules window, behind the menu's HOW TO PLAY and the pause window.
    {"how_to_play", "КАК ИГРАТЬ", "HOW TO PLAY"},
    {"how_to_play_button", "Как играть", "How to play"},
    {"rules_pairs", "Как найти пару", "Making pairs"},
    {"rules_pair", "Нажмите на два слова из одной категории, и оба камня разобьются.",
     "Tap two words that share a category and both stones break."},
    {"rules_any", "Подходит любая общая категория: всплывающая табличка назовёт её.",
     "Any category they share will do: the pop-up names it."},
    {"rules_strand",
     "Не спешите: у многих слов несколько категорий, и неосторожная пара может оставить слово "
     "без партнёра. Когда пар больше нет, игра окончена.",
     "Take care: many words belong to more than one category, so a careless pair can leave a "
     "word without a partner. When no pair is left, the game is over."},
    {"rules_modes", "Режимы", "Modes"},
    {"rules_game", "уровни из 1-5 полей; у уровня может быть время и предел ошибок.",
     "levels of one to five boards; a level may set a clock and a limit of wrong pairs."},
    {"rules_relax", "без часов; пара за 3 секунды даёт 3 очка, за 5 секунд 2, позже 1; ошибка -1.",
     "no clock; a pair within 3 seconds scores 3, within 5 seconds 2, later 1; a wrong pair -1."},
    {"rules_zen", "30 секунд на часах, каждая пара добавляет 5; очки как в релаксе.",
     "30 seconds on the clock, every pair winds it up by 5; points as in relax."},
    {"rules_versusmistake", "двое по очереди на одних полях; ход длится до первой ошибки.",
     "two players take turns on the same boards; a turn lasts until a wrong pair."},
    {"rules_versustime", "то же, но у каждого 3 минуты, а ошибки ничего не стоят.",
     "the same, but each turn has 3 minutes and wrong pairs cost nothing."},
    {"rules_example_1", "Яблоко", "Apple"},
    {"rules_example_2", "Груша", "Pear"},
    {"rules_example_category", "Фрукты", "Fruits"},
    // The first campaign board shows a new player one pair.
    {"guide_pair", "Эти два слова из одной категории: нажмите на оба",
     "These two words share a category: tap both"},
    // The settings window's language line; each language is named in its own words.
    {"language", "Язык", "Language"},
    // Kept although no screen shows them.
    {"leave_to_menu", "Вернуться в меню?", "Return to menu?"},
    {"current_game", "Текущая игра будет завершена.", "Current game will be abandoned."},
    {"you_lose", "Вы проиграли!", "You lose!"},
    {"choose_game", "Вариант игры", "Game type"},
    {"loading", "Загрузка...", "Loading..."},
    {"not_now", "Не сейчас", "Later"},
    {"game_rules", "Правила игры", "Game rules"},
    {"allow_notifications_item2", "Личных сообщений", "Private messages"},
    {"allow_notifications_item3", "Новых подарков", "New gifts"},
    {"ask_restart", "Начать заново?", "Start again?"},
    {"ask_menu", "Выйти в меню?", "Leave for the menu?"},
    {"progress_lost", "Пройденное будет потеряно.", "What you have played is lost."},
    {"score_kept", "Очки попадут в рекорды.", "Your score goes into the records."},
    {"cancel", "Отмена", "Cancel"},
    {"continue_game", "ПРОДОЛЖИТЬ", "CONTINUE"},
};

// The flattened table of one language.
app::l10n::Table tableIn(const char* language) {
  app::l10n::Localization l10n;
  l10n.configure(language, "RU");
  return l10n.init();
}

TEST_F(L10nTable, EveryTextReadsAsWrittenInBothLanguages) {
  // Given as a name rather than a code, so configure has to recognise it in the same way as
  // languageCode.
  const auto russian = tableIn("русский");
  const auto english = tableIn("en");
  std::set<std::string> listed;
  for (const auto& c : kTextCases) {
    listed.insert(c.key);
    // Stops the test here with the key in the message; the lookup below would otherwise throw
    // without naming it.
    ASSERT_TRUE(russian.contains(c.key)) << c.key;
    EXPECT_EQ(russian.at(c.key), c.ru) << c.key;
    EXPECT_EQ(english.at(c.key), c.en) << c.key;
  }
  // The drifting objects' images have their own test below.
  for (const auto& [key, text] : english) {
    // The opposite direction: a key in the table without a row above fails. The language and
    // country entries are exempt, because they come from configure and are not texts.
    const bool known = listed.contains(key) || key.starts_with("flying_object_") || key == "lang" ||
                       key == "country_lang";
    EXPECT_TRUE(known) << "\"" << key << "\" has no row here";
  }
  // The loop above walks the English table only, so this comparison catches a key that only the
  // Russian one has.
  EXPECT_EQ(russian.size(), english.size());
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
    app::l10n::Localization decided;
    decided.configure(language, "");
    const auto& table = decided.init();
    for (int style = 1; style <= 15; ++style) {
      EXPECT_EQ(table.at("flying_object_" + std::to_string(style)), kImages[style - 1])
          << language << " style " << style;
    }
  }
}

TEST(L10nPlural, TheNounFollowsTheNumberByTheLanguagesRule) {
  using app::l10n::PluralForm;
  // In Russian the last digit decides: 1 gives One, 2 to 4 give Few and the rest Many, except that
  // numbers ending in 11 to 14 are Many. So 21 is One, while 11 and 111 are Many. The sign does
  // not count, so -23 is Few like 23. English has One for 1 and -1 alone. INT64_MIN has no
  // positive counterpart in int64_t, so the rule must not simply negate it; it ends in 08 and is
  // Many.
  const struct {
    const char* lang;
    int64_t n;
    PluralForm form;
  } cases[] = {
      {"ru", 1, PluralForm::One},          {"ru", 21, PluralForm::One},
      {"ru", 101, PluralForm::One},        {"ru", 2, PluralForm::Few},
      {"ru", 4, PluralForm::Few},          {"ru", 22, PluralForm::Few},
      {"ru", 5, PluralForm::Many},         {"ru", 0, PluralForm::Many},
      {"ru", 10, PluralForm::Many},        {"ru", 11, PluralForm::Many},
      {"ru", 12, PluralForm::Many},        {"ru", 14, PluralForm::Many},
      {"ru", 111, PluralForm::Many},       {"ru", 114, PluralForm::Many},
      {"ru", 115, PluralForm::Many},       {"ru", -1, PluralForm::One},
      {"ru", -12, PluralForm::Many},       {"ru", -23, PluralForm::Few},
      {"en", 1, PluralForm::One},          {"en", 21, PluralForm::Many},
      {"en", 11, PluralForm::Many},        {"en", 0, PluralForm::Many},
      {"en", -1, PluralForm::One},         {"en", 2, PluralForm::Many},
      {"ru", INT64_MIN, PluralForm::Many},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::l10n::pluralForm(c.lang, c.n), c.form) << c.lang << " " << c.n;
  }
}

}  // namespace

namespace {

// The lettering of a logo picture, its words joined by spaces.
std::string logoLettering(const std::string& lang) {
  // A picture that cannot be opened leaves the text empty, and the comparison with the game's name
  // then fails instead of passing unnoticed.
  std::ifstream in(BRIND_SOURCE_DIR "/assets/images/logo-" + lang + ".svg");
  std::stringstream svg;
  svg << in.rdbuf();
  // Kept in a named variable because the regex iterators point into it for as long as the loop
  // runs.
  const std::string text = svg.str();
  // The group takes the characters up to the next tag, so each word must stand directly in its
  // text element; one wrapped in a nested element would not be found.
  static const std::regex word("<text[^>]*>([^<]*)</text>");
  std::string lettering;
  // The iterator built without arguments marks the end of the matches.
  for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
    lettering += (lettering.empty() ? "" : " ") + (*it)[1].str();
  return lettering;
}

// The window's title is named before the process's language is fixed.
TEST(L10nGameName, IsTheNameEachLanguagesLogoWrites) {
  for (const char* lang : {"ru", "en"}) {
    // textIn gets the language as an argument, so the title is available without configure having
    // been called. Changing the name in the table or the lettering in a logo means changing both.
    EXPECT_EQ(app::l10n::textIn(lang, "game_name"), logoLettering(lang)) << lang;
  }
  // The path for a reported language: languageCode first reduces "ru-RU" to "ru", the form used
  // for the lookup.
  EXPECT_EQ(app::l10n::textIn(app::l10n::languageCode("ru-RU"), "game_name"), "Бриндлвик HD");
  // An unknown key gives an empty text here instead of an exception.
  EXPECT_EQ(app::l10n::textIn("en", "no_such_key"), "");
}

}  // namespace
