// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_bindings.h"

namespace app {

const std::vector<Binding>& keyBindings() {
  // Built at the first call and kept until the program ends, so references to it stay valid. Rows
  // are filled by position: action, chords, shown keys in English and Russian, then the
  // description in English and Russian; swapped texts would still compile.
  static const std::vector<Binding> table = {
      {Action::Help, {{"f1"}}, "F1", "F1", "These keys", "Эти клавиши"},
      {Action::Quit, {{"q", true}}, "Ctrl+Q", "Ctrl+Q", "Quit the game", "Выйти из игры"},
      {Action::Back,
       {{"escape"}, {"back"}},
       "Esc",
       "Esc",
       "Close the window, go back; on a board: pause",
       "Закрыть окно, назад; на доске: пауза"},
      {Action::Pause, {{"p"}, {"pause"}}, "P, Pause", "P, Pause", "Pause the board", "Пауза"},
      {Action::Up, {{"up"}}, "Up", "Вверх", "Move the focus up", "Выбор вверх"},
      {Action::Down, {{"down"}}, "Down", "Вниз", "Move the focus down", "Выбор вниз"},
      {Action::Left, {{"left"}}, "Left", "Влево", "Move the focus left", "Выбор влево"},
      {Action::Right, {{"right"}}, "Right", "Вправо", "Move the focus right", "Выбор вправо"},
      {Action::Next, {{"tab"}}, "Tab", "Tab", "Next button", "Следующая кнопка"},
      {Action::Previous,
       {{"tab", false, true}},
       "Shift+Tab",
       "Shift+Tab",
       "Previous button",
       "Предыдущая кнопка"},
      {Action::Press,
       {{"enter"}, {"space"}},
       "Enter, Space",
       "Enter, Пробел",
       "Press the chosen button or stone",
       "Нажать выбранную кнопку или камень"},
      {Action::Hint, {{"h"}}, "H", "H", "Hint", "Подсказка"},
      {Action::Restart, {{"r"}}, "R", "R", "Restart the board", "Начать заново"},
      {Action::PageBack,
       {{"pageup"}, {engine::kWheelUpKey}},
       "Page Up, wheel",
       "Page Up, колесо",
       "Levels: the page before",
       "Уровни: предыдущая страница"},
      {Action::PageForward,
       {{"pagedown"}, {engine::kWheelDownKey}},
       "Page Down, wheel",
       "Page Down, колесо",
       "Levels: the page after",
       "Уровни: следующая страница"},
  };
  return table;
}

const std::vector<KeyNote>& otherKeys() {
  static const std::vector<KeyNote> notes = {
      {"F11, Alt+Enter", "F11, Alt+Enter", "Full screen or window", "Во весь экран или в окне"},
      {"Backspace, Enter", "Backspace, Enter", "In a text field: erase a letter, send",
       "В поле ввода: стереть букву, отправить"},
  };
  return notes;
}

// Does not look at key.down; the router drops releases before it asks.
std::optional<Action> actionFor(const engine::KeyEvent& key) {
  // KeyChord has no alt field, so without this check Alt+H would match the plain H row.
  if (key.alt) return std::nullopt;
  for (const auto& binding : keyBindings()) {
    for (const auto& chord : binding.keys) {
      // Modifiers must be equal, not merely present: Shift+Tab fails the Next row, whose shift is
      // false, and goes on to Previous. The first match wins, so a chord repeated in a later row
      // would have no effect.
      if (chord.name == key.name && chord.ctrl == key.ctrl && chord.shift == key.shift) {
        return binding.action;
      }
    }
  }
  return std::nullopt;
}

}  // namespace app
