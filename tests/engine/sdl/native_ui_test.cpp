// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/native_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace {

using Phase = engine::TextFieldEvent::Phase;

TEST(HeadlessNativeUiTest, AlertsAreRecordedAndAnsweredWithTheFirstButtonOnTheEventThread) {
  engine::Engine engine;
  engine::HeadlessNativeUi ui(engine);
  std::vector<int> choices;
  ui.showAlert("Scene", "no scene named \"nowhere\"", {"OK", "Cancel"},
               [&](int choice) { choices.push_back(choice); });
  EXPECT_TRUE(choices.empty());  // not from inside showAlert
  engine.runFrame();
  EXPECT_EQ(choices, std::vector<int>{0});
  ASSERT_EQ(ui.alerts().size(), 1u);
  EXPECT_EQ(ui.alerts()[0].title, "Scene");
  EXPECT_EQ(ui.alerts()[0].message, "no scene named \"nowhere\"");
  EXPECT_EQ(ui.alerts()[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST(HeadlessNativeUiTest, AddressesAreRecordedAsOpened) {
  engine::Engine engine;
  engine::HeadlessNativeUi ui(engine);
  EXPECT_TRUE(ui.openUrl("https://example.org/app/1"));
  EXPECT_TRUE(ui.openUrl("market://details?id=x"));
  EXPECT_EQ(ui.openedUrls(),
            (std::vector<std::string>{"https://example.org/app/1", "market://details?id=x"}));
}

// A field on an otherwise empty stage, with its events collected.
class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field = ui.newTextField(400, 300, 200, 40);
    field->setListener([this](const engine::TextFieldEvent& event) {
      events.emplace_back(event.phase, event.text);
    });
  }
  void frame() { engine.runFrame(); }
  void typeText(const std::string& text) {
    engine.injectText(text);
    frame();
  }
  void press(const std::string& key) {
    engine.injectKey(key, true);
    engine.injectKey(key, false);
    frame();
  }
  engine::Group* layer() {
    auto& stage = engine.stage();
    auto* top = stage.child(stage.numChildren() - 1);
    return top && top->name == "textFields" ? static_cast<engine::Group*>(top) : nullptr;
  }

  engine::Engine engine;
  engine::HeadlessNativeUi ui{engine};
  std::shared_ptr<engine::TextField> field;
  std::vector<std::pair<Phase, std::string>> events;
};

TEST_F(TextFieldTest, ReceivesTypedTextAndBackspaceAndSubmitsOnEnter) {
  field->setFocus(true);
  frame();
  typeText("ab");
  typeText("ж");
  press("backspace");  // the whole Cyrillic letter goes, not half of it
  press("enter");
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(events, (std::vector<std::pair<Phase, std::string>>{{Phase::Began, ""},
                                                                {Phase::Editing, "ab"},
                                                                {Phase::Editing, "abж"},
                                                                {Phase::Editing, "ab"},
                                                                {Phase::Submitted, "ab"}}));
}

TEST_F(TextFieldTest, WithoutFocusNothingTypedArrives) {
  typeText("x");
  field->setFocus(true);
  frame();
  field->setFocus(false);
  frame();
  typeText("y");
  press("backspace");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(events,
            (std::vector<std::pair<Phase, std::string>>{{Phase::Began, ""}, {Phase::Ended, ""}}));
}

TEST_F(TextFieldTest, BackspaceOnAnEmptyFieldChangesNothing) {
  field->setFocus(true);
  press("backspace");
  EXPECT_EQ(events.size(), 1u);  // Began only
}

TEST_F(TextFieldTest, SetTextChangesTheTextWithoutAnEvent) {
  field->setFocus(true);
  frame();
  field->setText("ABCDE");
  frame();
  typeText("F");
  EXPECT_EQ(field->text(), "ABCDEF");
  EXPECT_EQ(events.back(), std::make_pair(Phase::Editing, std::string("ABCDEF")));
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(TextFieldTest, FocusingAnotherFieldEndsTheFirst) {
  auto other = ui.newTextField(400, 400, 200, 40);
  std::vector<Phase> otherEvents;
  other->setListener(
      [&](const engine::TextFieldEvent& event) { otherEvents.push_back(event.phase); });
  field->setFocus(true);
  frame();
  other->setFocus(true);
  frame();
  typeText("q");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(other->text(), "q");
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(events.back().first, Phase::Ended);
  EXPECT_EQ(otherEvents, (std::vector<Phase>{Phase::Began, Phase::Editing}));
}

TEST_F(TextFieldTest, TouchingTheFieldGivesItTheFocus) {
  engine.injectTap(400, 300);
  frame();
  EXPECT_TRUE(field->hasFocus());
  typeText("7");
  EXPECT_EQ(field->text(), "7");
}

TEST_F(TextFieldTest, IsDrawnOnTopOfTheStageAndShowsItsText) {
  field->placeholder = "code";
  frame();
  ASSERT_NE(layer(), nullptr);
  auto texts = [&]() {
    std::vector<std::string> found;
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
      if (o.kind() == engine::Kind::Text)
        found.push_back(static_cast<const engine::Text&>(o).text());
      if (o.kind() == engine::Kind::Group || o.kind() == engine::Kind::Container) {
        for (auto& child : static_cast<const engine::Group&>(o).children()) walk(*child);
      }
    };
    walk(*layer());
    return found;
  };
  EXPECT_EQ(texts(), std::vector<std::string>{"code"});  // the placeholder while empty

  // A screen drawn after the field does not cover it.
  engine::newRect(&engine.stage(), 400, 300, 800, 600);
  field->setFocus(true);
  frame();
  typeText("42");
  ASSERT_NE(layer(), nullptr);
  EXPECT_EQ(texts(), std::vector<std::string>{"42"});
}

TEST_F(TextFieldTest, ComesBackOnTopWhenItsLayerWasTakenIntoAScene) {
  // A scene change gathers the stage's loose objects into the old scene's
  // group and discards it; the field must not go with it.
  auto scene = engine::newGroup(&engine.stage());
  scene->insert(engine.stage().shared(layer()));
  scene->removeSelf();
  frame();
  ASSERT_NE(layer(), nullptr);
  EXPECT_EQ(layer()->numChildren(), 1u);
  engine.injectTap(400, 300);
  frame();
  EXPECT_TRUE(field->hasFocus());
}

TEST_F(TextFieldTest, ARemovedFieldLeavesTheStageAndTheKeyboard) {
  field->setFocus(true);
  frame();
  field->removeSelf();
  frame();
  EXPECT_EQ(layer(), nullptr);
  typeText("z");
  press("enter");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(events.size(), 1u);  // Began; nothing after the removal
}

}  // namespace
