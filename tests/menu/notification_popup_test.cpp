// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/notification_popup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "app/scene_manager.h"
#include "menu/scene_registration.h"
#include "menu/support/menu_fixture.h"
#include "online/push_service.h"
#include "support/display_search.h"
#include "tinkerloom/display_extensions.h"

namespace {

// The waits below are built from these two durations, some to within 50 ms, so they have to agree
// with the popup's own press and fade.
constexpr double kPressMs = 300;
constexpr double kFadeMs = 200;

// The menu's context on an iPhone with one game played, a push service that
// counts registrations, and a token upload that counts its calls.
class NotificationPopupTest : public testing::Test, protected menu_test::MenuFixture {
 protected:
  NotificationPopupTest() {
    ctx.services.platformName = "iOS";
    settings().setSetting("played_games", 1);
  }

  menu::NotificationServices services(bool pushLoaded = true) {
    return {pushLoaded ? &push : nullptr, [this] { ++uploads; }};
  }
  std::shared_ptr<engine::Group> show(bool pushLoaded = true) {
    popup = menu::allowNotifications(ctx, services(pushLoaded));
    return popup;
  }
  engine::DisplayObject& part(const std::string& name) const {
    auto* found = popup ? brind_test::findBelow(*popup, name) : nullptr;
    if (!found) throw std::logic_error("the popup shows no " + name);
    return *found;
  }
  void tapPart(const std::string& name) {
    const auto bounds = part(name).contentBounds();
    press((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2, 0, 0, 0);
  }
  // No row at all, as on a device that was never asked.
  void forgetAnswer() {
    ASSERT_EQ(sqlite3_exec(settings().db_storage(),
                           "DELETE FROM settings WHERE var = 'allow_notifications_request'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  int64_t answer() { return settings().getSetting(menu::kNotificationsAnswered).asNumber(); }
  void deliverEvent(const std::string& type = "remoteRegistration") { push.deliver({type}); }

  online::PushService push;
  int uploads = 0;
  std::shared_ptr<engine::Group> popup;
};

TEST_F(NotificationPopupTest, ShowsOnlyOnIosUntilAnswered) {
  struct Case {
    const char* platform;
    std::optional<int> stored;
    bool shown;
  };
  const std::vector<Case> cases = {{"iOS", std::nullopt, true},
                                   {"iOS", 0, true},
                                   {"iOS", 2, true},
                                   {"iOS", 1, false},
                                   {"Android", std::nullopt, false},
                                   {"Android", 0, false},
                                   {"Linux", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + (c.stored ? std::to_string(*c.stored) : "none"));
    ctx.services.platformName = c.platform;
    forgetAnswer();
    if (c.stored) settings().setSetting(menu::kNotificationsAnswered, *c.stored);
    auto shown = menu::allowNotifications(ctx, services());
    EXPECT_EQ(shown != nullptr, c.shown);
    if (shown) {
      EXPECT_EQ(shown->parent(), &engine.stage());
      shown->removeSelf();
    }
  }
}

TEST_F(NotificationPopupTest, FadesInOverTheMenuAndDimsTheWholeScreen) {
  show();
  ASSERT_TRUE(popup);
  EXPECT_DOUBLE_EQ(popup->alpha, 0);
  wait(kFadeMs / 2);
  EXPECT_GT(popup->alpha, 0);
  EXPECT_LT(popup->alpha, 1);
  wait(kFadeMs);
  EXPECT_DOUBLE_EQ(popup->alpha, 1);

  const auto bounds = part("notification-backdrop").contentBounds();
  EXPECT_DOUBLE_EQ(bounds.xMin, 0);
  EXPECT_DOUBLE_EQ(bounds.yMin, 0);
  EXPECT_DOUBLE_EQ(bounds.xMax, ctx.layout.width);
  EXPECT_DOUBLE_EQ(bounds.yMax, ctx.layout.height);
  const auto panel = part("notification-panel").contentBounds();
  EXPECT_DOUBLE_EQ((panel.xMin + panel.xMax) / 2, ctx.layout.center_x + 1);
  EXPECT_DOUBLE_EQ((panel.yMin + panel.yMax) / 2, ctx.layout.center_y + 4);
}

TEST_F(NotificationPopupTest, ListsItemsOneFourAndFiveAlignedBesideTheirBullets) {
  show();
  const std::vector<std::string> expected = {"Daily rewards", "Game events", "Promotions"};
  double previousY = -1e9;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    auto& item = dynamic_cast<tinkerloom::Text&>(part("notification-item-" + std::to_string(i)));
    EXPECT_EQ(item.text(), expected[i - 1]);
    const auto text = item.contentBounds();
    const auto bullet = part("notification-bullet-" + std::to_string(i)).contentBounds();
    // Bullets stand 47 apart, the first 65 above the list panel's centre.
    const double bulletY = (bullet.yMin + bullet.yMax) / 2;
    // For the three bullets the bracket gives 65, 18 and -29, so they lie at popup y - 40, + 7 and
    // + 54, which is 47 apart.
    EXPECT_NEAR(bulletY, popup->y + 25 - (112 - 47 * i), 1e-9);
    EXPECT_GT(bulletY, previousY);
    previousY = bulletY;
    EXPECT_NEAR(text.xMin, (bullet.xMin + bullet.xMax) / 2 + 28, 1e-9);
    EXPECT_NEAR((text.yMin + text.yMax) / 2, bulletY - 4, 1e-9);
  }
  // Item four of the texts appears as the second line here; the lines are numbered as shown, so a
  // fourth must not exist.
  EXPECT_THROW(part("notification-item-4"), std::logic_error);
  EXPECT_EQ(dynamic_cast<tinkerloom::Text&>(part("notification-heading")).text(), "KNOW WHEN:");
  EXPECT_EQ(dynamic_cast<tinkerloom::Text&>(part("notification-sure-label")).text(), "SURE!");
}

TEST_F(NotificationPopupTest, EitherAnswerEndsTheQuestionForGood) {
  struct Case {
    const char* button;
    bool pushLoaded;
    int registrations;
    int uploadsAtEvent;
  };
  const std::vector<Case> cases = {{"notification-sure-picture", true, 1, 1},
                                   {"notification-sure-picture", false, 0, 0},
                                   {"notification-close", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.pushLoaded ? " with push" : " without push"));
    forgetAnswer();
    online::PushService fresh;
    // The service counts registrations over its whole life, so each case starts with a fresh one.
    push = std::move(fresh);
    uploads = 0;
    show(c.pushLoaded);
    wait(kFadeMs);

    tapPart(c.button);
    // Stops 50 ms before the press ends, then completes it, to pin the moment at which the answer
    // is written.
    wait(kPressMs - 50);
    EXPECT_EQ(answer(), 0) << "the answer waits for the end of the press";
    wait(50);
    EXPECT_EQ(answer(), 1);
    EXPECT_EQ(push.registrations(), c.registrations);

    EXPECT_EQ(uploads, 0) << "the token goes only once the service reports back";
    // Two events of different types follow each other, and together they may cause one upload at
    // most. In the cases without a registration they cause none.
    deliverEvent("remote");
    deliverEvent();
    EXPECT_EQ(uploads, c.uploadsAtEvent) << "one upload, at the first event";

    // The parts are still there when the answer is stored and go with the fade that follows. The
    // group itself stays on the stage, empty, until it is removed below.
    EXPECT_GT(popup->numChildren(), 0);
    wait(kFadeMs);
    EXPECT_EQ(popup->numChildren(), 0);
    EXPECT_EQ(menu::allowNotifications(ctx, services()), nullptr) << "never asked again";
    popup->removeSelf();
  }
}

TEST_F(NotificationPopupTest, EscapeAnswersAsTheCloseButtonAndEnterPressesTheChosenButton) {
  const struct {
    // One tab chooses SURE, which registers; a second moves on to the close button, which does
    // not.
    std::vector<std::string> keys;
    int registrations;
  } cases[] = {{{"escape"}, 0}, {{"back"}, 0}, {{"tab", "enter"}, 1}, {{"tab", "tab", "enter"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.back() + " after " + std::to_string(c.keys.size() - 1) + " keys");
    forgetAnswer();
    online::PushService fresh;
    push = std::move(fresh);
    show();
    wait(kFadeMs);
    for (const auto& key : c.keys) {
      engine.injectKey(key);
      // Each key gets a frame of its own, so that enter finds the choice the tab before it has
      // made.
      engine.runFrame();
    }
    wait(kPressMs + 20);
    EXPECT_EQ(answer(), 1) << "answered through the press effect";
    EXPECT_EQ(push.registrations(), c.registrations);
    wait(kFadeMs);
    EXPECT_EQ(popup->numChildren(), 0);
    popup->removeSelf();
  }
}

// The second tap falls 100 ms into a press of 300 ms. If it counted, there would be two
// registrations.
TEST_F(NotificationPopupTest, ASecondTapWithinThePressActsOnce) {
  show();
  wait(kFadeMs);
  tapPart("notification-sure-picture");
  wait(100);
  tapPart("notification-sure-picture");
  wait(kPressMs + kFadeMs);
  EXPECT_EQ(push.registrations(), 1);
  deliverEvent();
  EXPECT_EQ(uploads, 1);
}

TEST_F(NotificationPopupTest, TheUploadOutlivesThePopupAndTheMenu) {
  open();
  show();
  wait(kFadeMs);
  tapPart("notification-sure-picture");
  wait(kPressMs + kFadeMs);
  // Everything that could hold the callback on the popup's side goes first: the group leaves the
  // stage, its last reference here is dropped and the menu is removed. The event that arrives
  // afterwards still has to find the callback.
  popup->removeSelf();
  popup.reset();
  scene().root()->removeSelf();
  deliverEvent();
  EXPECT_EQ(uploads, 1);
}

TEST_F(NotificationPopupTest, TheBackdropKeepsTouchesFromTheMenu) {
  int settingsOpened = 0;
  hooks.showSettings = [&](menu::MenuScene&) { ++settingsOpened; };
  open();
  tap("settings");
  wait(kPressMs);
  // Proves that the tap hits the settings button at all; otherwise the unchanged count at the end
  // would say nothing about the backdrop.
  ASSERT_EQ(settingsOpened, 1) << "the menu's button answers without the popup";
  show();
  wait(kFadeMs * 2);
  tap("settings");
  wait(kPressMs);
  EXPECT_EQ(settingsOpened, 1) << "the settings window opened beneath the popup";
}

TEST_F(NotificationPopupTest, TheRegisteredMenuOffersThePopupOnceAGameWasPlayed) {
  for (int played : {0, 1, 3}) {
    SCOPED_TRACE(played);
    settings().setSetting("played_games", played);
    app::SceneRegistry registry;
    menu::registerScenes(registry);
    auto module = (*registry.find("menu"))(ctx);
    auto root = module->newScene(nullptr);
    engine.stage().insert(root);
    auto* shown = brind_test::findBelow(engine.stage(), "notification-popup");
    EXPECT_EQ(shown != nullptr, played >= 1);
    if (shown) shown->removeSelf();
    root->removeSelf();
  }
}

}  // namespace
