// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/l10n.h"

#include <optional>
#include <stdexcept>

namespace app::l10n {
namespace {

// The Russian text comes before the English one, and swapped columns would still compile. Keys
// must stay unique: for a repeated key init would keep the last row, while textIn returns the
// first.
struct Translation {
  std::string_view key;
  std::string_view ru;
  std::string_view en;
};

// Some texts begin or end with a space because the screens join them with numbers.
constexpr Translation kTranslations[] = {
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
    {"turn_device", "Поверните устройство", "Turn your device"},
    {"turn_device_why", "Игра рассчитана на горизонтальный экран",
     "The game is played on a sideways screen"},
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
    // The game's name as each language's logo writes it (the window's title).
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
    // The player's own records, behind the menu's leaderboard button.
    // The question before a game in play is left or started again.
    {"ask_restart", "Начать заново?", "Start again?"},
    {"ask_menu", "Выйти в меню?", "Leave for the menu?"},
    {"progress_lost", "Пройденное будет потеряно.", "What you have played is lost."},
    {"score_kept", "Очки попадут в рекорды.", "Your score goes into the records."},
    {"cancel", "Отмена", "Cancel"},
    // The main menu's way back to a board the player quit in the middle of.
    {"continue_game", "ПРОДОЛЖИТЬ", "CONTINUE"},
    {"records", "Рекорды", "Records"},
    {"no_records", "Рекордов пока нет.", "No records yet."},
    {"new_record", "Новый рекорд!", "New record!"},
    // A result that beats records names them: "New record: longest game!".
    {"new_record_named", "Новый рекорд: ", "New record: "},
    {"new_records_named", "Новые рекорды: ", "New records: "},
    {"beaten_score", "лучший счёт", "best score"},
    {"beaten_boards", "больше всего раундов", "most boards"},
    {"beaten_longest", "самая долгая игра", "longest game"},
    {"beaten_time", "лучшее время", "best time"},
    {"beaten_errors", "меньше всего ошибок", "fewest wrong pairs"},
    // What a board tells beside its bar.
    {"wrong_pairs_left", "Осталось ошибок: ", "Wrong pairs left: "},
    {"wrong_pairs_free", "Ошибки: без ограничений", "Wrong pairs: no limit"},
    {"score_to_beat", "Побейте счёт: ", "Score to beat: "},
    {"rematch", "Реванш", "Rematch"},
    // The About window's credits.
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
    // The pause screen of the boards.
    {"paused", "Пауза", "Paused"},
    {"resume", "Продолжить", "Resume"},
    // The alert of a game closing with writes the disk did not take.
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
    // Kept in the table although no screen shows them.
    {"leave_to_menu", "Вернуться в меню?", "Return to menu?"},
    {"current_game", "Текущая игра будет завершена.", "Current game will be abandoned."},
    {"you_lose", "Вы проиграли!", "You lose!"},
    {"choose_game", "Вариант игры", "Game type"},
    {"loading", "Загрузка...", "Loading..."},
    {"not_now", "Не сейчас", "Later"},
    {"game_rules", "Правила игры", "Game rules"},
    {"allow_notifications_item2", "Личных сообщений", "Private messages"},
    {"allow_notifications_item3", "Новых подарков", "New gifts"},
    // The image of the objects drifting over background style n, under "images/";
    // empty when that style has none.
    {"flying_object_1", "flower1.png", "flower1.png"},
    {"flying_object_2", "", ""},
    {"flying_object_3", "", ""},
    {"flying_object_4", "flower-for-bg4.png", "flower-for-bg4.png"},
    {"flying_object_5", "leaf-for-bg5.png", "leaf-for-bg5.png"},
    {"flying_object_6", "leaf-for-bg6.png", "leaf-for-bg6.png"},
    {"flying_object_7", "snowflake-for-bg7-bg12.png", "snowflake-for-bg7-bg12.png"},
    {"flying_object_8", "leaf-for-bg8.png", "leaf-for-bg8.png"},
    {"flying_object_9", "snowflake-for-bg9-bg10.png", "snowflake-for-bg9-bg10.png"},
    {"flying_object_10", "snowflake-for-bg9-bg10.png", "snowflake-for-bg9-bg10.png"},
    {"flying_object_11", "", ""},
    {"flying_object_12", "snowflake-for-bg7-bg12.png", "snowflake-for-bg7-bg12.png"},
    {"flying_object_13", "flower-for-bg13.png", "flower-for-bg13.png"},
    {"flying_object_14", "", ""},
    {"flying_object_15", "", ""},
};

// Maps a full language name to its two-letter code. The Russian code matters most here, since
// languageCode turns every other code into "en".
struct LanguageName {
  std::string_view name;
  std::string_view code;
};

// Platforms that report the language by its own name; compared exactly.
constexpr LanguageName
    kLanguageNames[] =
        {
            {"русский", "ru"},          {"Русский", "ru"},
            {"Беларуская\u202C", "ru"},  // reported with a trailing pop-directional-formatting mark
            {"українська", "ru"},       {"čeština", "cs"},
            {"français", "fr"},         {"nederlands", "nl"},
            {"svenska", "sv"},          {"Türkçe", "tr"},
            {"español", "es"},          {"italiano", "it"},
            {"português", "pt"},        {"deutsch", "de"},
};

}  // namespace

std::string languageCode(std::string_view interfaceLanguage) {
  std::string_view code = interfaceLanguage;
  for (const auto& entry : kLanguageNames) {
    // Without this lookup "русский" would be cut to its first two bytes, the single letter "р",
    // and end up as English.
    if (entry.name == code) {
      code = entry.code;
      break;
    }
  }
  // "ru-RU" -> "ru"; the cut counts bytes, so an unknown Cyrillic name keeps
  // just its first letter.
  code = code.substr(0, 2);
  // Everything but "ru" becomes English: "deutsch" passes through "de" to "en", and an empty name
  // gives "en" as well. The comparison is case-sensitive, so "RU" is English too.
  return code == "ru" ? "ru" : "en";
}

bool Localization::configure(std::string_view interfaceLanguage, std::string_view country) {
  if (decision_) return false;
  decision_ =
      Decision{languageCode(interfaceLanguage), country.empty() ? "Unknown" : std::string(country)};
  return true;
}

const Localization::Decision& Localization::decided() const {
  if (!decision_) throw std::logic_error("l10n::configure must run before the language is used");
  return *decision_;
}

void Localization::choose(std::string_view lang) {
  if (!decision_) throw std::logic_error("l10n::configure must run before a language is chosen");
  decision_->lang = lang == "ru" ? "ru" : "en";
}

const std::string& Localization::lang() const {
  return decided().lang;
}

const std::string& Localization::countryLang() const {
  return decided().country;
}

const Table& Localization::init() {
  const Decision& d = decided();
  const bool russian = d.lang == "ru";
  // Assigned in place rather than cleared, so texts a caller still refers to stay valid.
  for (const auto& t : kTranslations) table_[std::string(t.key)] = russian ? t.ru : t.en;
  table_["lang"] = d.lang;
  table_["country_lang"] = d.country;
  return table_;
}

// Picks the form by the absolute value, so -1 counts as 1. Languages other than "ru" have two
// forms here, with 0 and 21 both Many; Russian has three and goes by the last digits.
PluralForm pluralForm(std::string_view lang, int64_t n) {
  // The magnitude as unsigned, so the most negative number has one as well.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (lang != "ru") return magnitude == 1 ? PluralForm::One : PluralForm::Many;
  const uint64_t lastTwo = magnitude % 100;
  const uint64_t last = magnitude % 10;
  // Must come before the tests of the last digit: 112 ends in 2 but its last two digits are 12, so
  // it is Many, while 22 goes on to Few.
  if (lastTwo >= 11 && lastTwo <= 14) return PluralForm::Many;
  if (last == 1) return PluralForm::One;
  if (last >= 2 && last <= 4) return PluralForm::Few;
  // Reached by last digits 0 and 5 to 9, such as 0, 25 or 100.
  return PluralForm::Many;
}

// Scans the translations directly, so it can give a text in a language other than the configured
// one. The code has to be exactly "ru" for Russian; "ru-RU" would give English, so a reported name
// goes through languageCode first. The view refers to a string literal and stays valid for the
// whole run.
std::string_view textIn(std::string_view code, std::string_view key) {
  for (const auto& t : kTranslations)
    if (t.key == key) return code == "ru" ? t.ru : t.en;
  // An unknown key gives an empty view, just as a known key with an empty text does, such as
  // "flying_object_2"; the result alone does not tell them apart.
  return {};
}

}  // namespace app::l10n
