// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/notification_popup.h"

#include <array>
#include <string>
#include <utility>

#include "app/focus_ring.h"
#include "engine/device_info.h"
#include "menu/menu_scene.h"
#include "tinkerloom/display_extensions.h"
#include "tinkerloom/effects.h"
#include "tinkerloom/text_layout.h"
#include "widgets/modal_backdrop.h"

namespace menu {

namespace {

constexpr double kFadeMs = 200;
// The popup's origin is the screen's centre moved by these offsets; addBackdrop() subtracts them
// again. The panel's side comes to 512 * 1.43 = 732.16.
constexpr double kPanelOffsetX = 1, kPanelOffsetY = 4, kPanelSize = 512 * 1.43;
constexpr double kSuitW = 58 * 0.55, kSuitH = 59 * 0.55, kSuitY = -275;
constexpr std::array<const char*, 4> kSuits = {"bubi", "kresti", "chervi", "piki"};
// Paired with kSuits by index, so both arrays must keep the same length and order. The four places
// are 42 apart and symmetrical about the popup's origin.
constexpr std::array<double, 4> kSuitX = {-63, -21, 21, 63};
constexpr double kTitleWidth = 350, kTitleCentreX = 4, kTitleMiddleY = -193;
constexpr double kListW = 461, kListH = 254, kListY = 25;
constexpr double kHeadingSize = 30, kHeadingX = 3, kHeadingAbove = 125;
constexpr double kItemSize = 30.5, kBulletW = 27, kBulletH = 31, kBulletLeft = 170;
constexpr double kItemTextGap = 28, kItemTextRaise = 4;
// Of the five item texts only these are offered, in this order.
constexpr std::array<const char*, 3> kItems = {
    "allow_notifications_item1", "allow_notifications_item4", "allow_notifications_item5"};
constexpr double kSureY = 234, kSureW = 378, kSureH = 138, kSureSize = 32;
constexpr double kCloseX = 229, kCloseY = -295, kCloseSize = 64;

bool isDue(const app::AppContext& ctx) {
  if (ctx.services.platformName != engine::platformName(engine::Platform::IOS)) return false;
  return ctx.services.settings->getSetting(kNotificationsAnswered).asNumber() != 1;
}

void darkShadow(tinkerloom::Text& text, double shift, const std::string& font) {
  tinkerloom::addShadow(text, shift, shift, font, 0, 0, 0, 0.8);
}

// A full-screen dimming that keeps every touch from the menu beneath until
// the question is answered.
void addBackdrop(const app::AppContext& ctx, engine::Group& popup) {
  auto backdrop = tinkerloom::newRect(&popup, -kPanelOffsetX, -kPanelOffsetY, ctx.layout.width,
                                      ctx.layout.height);
  backdrop->name = "notification-backdrop";
  tinkerloom::setHexColor(*backdrop, "011419");
  backdrop->alpha = 0.7;
  widgets::swallowTouches(*backdrop, widgets::Swallow::Touches);
}

void addPanel(const app::AppContext& ctx, engine::Group& popup) {
  auto panel =
      tinkerloom::newImageRect(&popup, ctx.layout.image("about/popup"), kPanelSize, kPanelSize);
  panel->name = "notification-panel";
  for (std::size_t i = 0; i < kSuits.size(); ++i) {
    auto suit = tinkerloom::newImageRect(
        &popup, ctx.layout.image(std::string("masti-") + kSuits[i]), kSuitW, kSuitH);
    suit->x = kSuitX[i];
    suit->y = kSuitY;
    suit->name = std::string("notification-suit-") + kSuits[i];
  }
}

void addTitle(const app::AppContext& ctx, engine::Group& popup) {
  tinkerloom::TextBreakerParams params;
  params.size = 42;
  params.font = ctx.layout.fonts.ptSansCaption;
  params.color = nlohmann::json::array({221, 205, 189});
  params.shadow = nlohmann::json::array({0, 0, 0, 1});
  params.replacecolor = nlohmann::json::array({255, 197, 41});
  params.width = kTitleWidth;
  params.wordspacing = 4;
  params.lineheight = 41;
  params.align = "center";
  params.shadowShiftX = 1.5;
  params.shadowShiftY = 1.5;
  auto title = tinkerloom::newGroup(&popup);
  title->name = "notification-title";
  tinkerloom::textBreaker(ctx.services.text("allow_notifications"), *title, params);
  // The layout starts at its top-left corner; the block is placed by its middle.
  title->x = kTitleCentreX - kTitleWidth / 2;
  title->y = kTitleMiddleY - title->height() / 2;
}

void addList(const app::AppContext& ctx, engine::Group& popup) {
  const std::string& font = ctx.layout.fonts.ptSansCaption;
  auto list = tinkerloom::newImageRect(&popup, ctx.layout.image("about/notification-items-bg"),
                                       kListW, kListH);
  list->y = kListY;
  list->name = "notification-list";

  auto heading = tinkerloom::newText(&popup, ctx.services.text("know_when"), kHeadingX,
                                     kListY - kHeadingAbove, font, kHeadingSize);
  heading->name = "notification-heading";
  tinkerloom::setHexColor(*heading, "FFA600");
  darkShadow(*heading, 3, font);

  for (std::size_t i = 1; i <= kItems.size(); ++i) {
    const double y = kListY - (112 - 47.0 * static_cast<double>(i));
    auto bullet =
        tinkerloom::newImageRect(&popup, ctx.layout.image("about/point"), kBulletW, kBulletH);
    bullet->x = -kBulletLeft;
    bullet->y = y;
    bullet->name = "notification-bullet-" + std::to_string(i);

    auto item =
        tinkerloom::newText(&popup, ctx.services.text(kItems[i - 1]), 0, 0, font, kItemSize);
    item->anchorX = 0;  // placed by its left end
    item->x = -kBulletLeft + kItemTextGap;
    item->y = y - kItemTextRaise;
    item->name = "notification-item-" + std::to_string(i);
    tinkerloom::setHexColor(*item, "D3C098");
    darkShadow(*item, 2, font);
  }
}

// The popup's buttons act on the "completed" phase the press effect hands
// back 300 ms after a touch ended on an unlocked picture; every phase is
// consumed so that nothing reaches the menu.
void onPress(engine::Engine& engine, engine::DisplayObject& picture,
             std::function<engine::ObjectPtr()> pressed, std::function<void()> act) {
  // The listener refers to the picture it is attached to by plain reference. A shared pointer here
  // would make the picture own itself through its own listener and never be freed.
  picture.addTouchListener([&engine, &picture, pressed = std::move(pressed),
                            act = std::move(act)](engine::TouchEvent& event) {
    using Phase = engine::TouchEvent::Phase;
    // A locked picture ignores the end of a touch, so a press already under way is not started a
    // second time. The act waits for Completed and does not run here.
    if (event.phase == Phase::Ended && !tinkerloom::isLocked(picture)) {
      tinkerloom::push(engine, pressed());
    } else if (event.phase == Phase::Completed) {
      act();
    }
    return true;
  });
}

// Fades the group to nothing and then removes its children, the touch-consuming backdrop among
// them. Until the 200 ms are over the backdrop is still there. The group itself stays where it was
// inserted, only empty.
void fadeOutAndEmpty(engine::Engine& engine, const std::shared_ptr<engine::Group>& popup) {
  engine::TweenOptions fadeOut;
  fadeOut.time = kFadeMs;
  // The callback holds the group weakly: the scene may take the popup away during the fade, and
  // then there is nothing left to empty.
  std::weak_ptr<engine::Group> weak = popup;
  fadeOut.onComplete = [weak](engine::DisplayObject&) {
    if (auto group = weak.lock()) {
      while (group->numChildren() > 0) group->child(0)->removeSelf();
    }
  };
  engine.to(popup, {{"alpha", 0}}, std::move(fadeOut));
}

// The token goes to the gateway at the first notification event of any kind,
// which on iOS follows the system's own permission request.
void uploadTokenAtFirstEvent(const NotificationServices& services) {
  online::PushService* push = services.push;
  if (!push) return;
  // The listener needs its own id to remove itself, but addListener() returns that id only after
  // the listener has been built. The shared integer bridges the gap: the listener copies the
  // pointer, and the value is filled in afterwards.
  auto id = std::make_shared<int>(0);
  *id = push->addListener(
      [push, id, update = services.updatePushToken](const online::NotificationEvent&) {
        if (update) update();
        // Removal comes last, since it may destroy this very listener along with what it captured;
        // nothing captured is used after it.
        push->removeListener(*id);
      });
}

void answerSure(app::AppContext& ctx, const NotificationServices& services,
                const std::weak_ptr<engine::Group>& popup) {
  ctx.services.settings->setSetting(kNotificationsAnswered, 1);
  uploadTokenAtFirstEvent(services);
  if (services.push) services.push->registerForPushNotifications(/*useFcm=*/true);
  if (auto group = popup.lock()) fadeOutAndEmpty(*ctx.services.engine, group);
}

void answerClose(app::AppContext& ctx, const std::weak_ptr<engine::Group>& popup) {
  ctx.services.settings->setSetting(kNotificationsAnswered, 1);
  if (auto group = popup.lock()) fadeOutAndEmpty(*ctx.services.engine, group);
}

void addSureButton(app::AppContext& ctx, const std::shared_ptr<engine::Group>& popup,
                   NotificationServices services) {
  auto button = tinkerloom::newGroup(popup.get());
  button->y = kSureY;
  button->name = "notification-sure";
  auto picture =
      tinkerloom::newImageRect(button.get(), ctx.layout.image("about/btn-green"), kSureW, kSureH);
  picture->name = "notification-sure-picture";
  auto label = tinkerloom::newText(button.get(), ctx.services.text("sure") + "!", 0, 0,
                                   ctx.layout.fonts.ptSansCaption, kSureSize);
  label->name = "notification-sure-label";
  tinkerloom::setHexColor(*label, "CEF29B");
  darkShadow(*label, 2, ctx.layout.fonts.ptSansCaption);

  std::weak_ptr<engine::Group> weakButton = button, weakPopup = popup;
  onPress(
      *ctx.services.engine, *picture, [weakButton] { return engine::ObjectPtr(weakButton.lock()); },
      [&ctx, services = std::move(services), weakPopup] { answerSure(ctx, services, weakPopup); });
}

void addCloseButton(app::AppContext& ctx, const std::shared_ptr<engine::Group>& popup) {
  auto close = tinkerloom::newImageRect(popup.get(), ctx.layout.image("about/close-btn"),
                                        kCloseSize, kCloseSize);
  close->x = kCloseX;
  close->y = kCloseY;
  close->name = "notification-close";
  engine::DisplayObject* picture = close.get();
  std::weak_ptr<engine::Group> weakPopup = popup;
  onPress(
      *ctx.services.engine, *close, [picture] { return picture->shared_from_this(); },
      [&ctx, weakPopup] { answerClose(ctx, weakPopup); });
}

// Escape answers as the close button does; Enter presses SURE or the close
// button, whichever the arrows or Tab chose.
void joinKeys(app::AppContext& ctx, engine::Group& popup) {
  // Weak pointers, because the key handling may still ask for its targets after the popup has been
  // emptied or taken away.
  std::weak_ptr<engine::DisplayObject> sure, close;
  for (const auto& child : popup.children()) {
    if (child->name == "notification-close") close = child;
    if (auto* group = dynamic_cast<engine::Group*>(child.get());
        group && child->name == "notification-sure") {
      // The keys have to aim at the picture inside the SURE group, since the touch listener sits
      // on the picture and not on the group.
      sure = group->shared(group->child(0));
    }
  }
  app::joinWindowKeys(
      ctx, popup, popup,
      [sure, close] {
        // Built anew at each call, SURE before the close button. Buttons that no longer exist are
        // left out, so the list may be empty.
        std::vector<engine::ObjectPtr> targets;
        for (const auto& weak : {sure, close}) {
          if (auto button = weak.lock()) targets.push_back(button);
        }
        return targets;
      },
      close);
}

}  // namespace

std::shared_ptr<engine::Group> allowNotifications(app::AppContext& ctx,
                                                  NotificationServices services) {
  if (!isDue(ctx)) return nullptr;
  auto popup = tinkerloom::newGroup();
  popup->name = "notification-popup";
  addBackdrop(ctx, *popup);
  addPanel(ctx, *popup);
  addTitle(ctx, *popup);
  addList(ctx, *popup);
  addSureButton(ctx, popup, std::move(services));
  addCloseButton(ctx, popup);
  joinKeys(ctx, *popup);

  // Above the scene, on the stage: the scene manager takes it away with the scene.
  ctx.services.engine->stage().insert(popup);
  popup->x = ctx.layout.center_x + kPanelOffsetX;
  popup->y = ctx.layout.center_y + kPanelOffsetY;
  popup->alpha = 0;
  engine::TweenOptions fadeIn;
  fadeIn.time = kFadeMs;
  ctx.services.engine->to(popup, {{"alpha", 1}}, std::move(fadeIn));
  return popup;
}

std::function<void(MenuScene&)> notificationHook(OnlineServicesSlot slot) {
  return [slot = std::move(slot)](MenuScene& scene) {
    NotificationServices services;
    auto shared = slot ? slot->lock() : nullptr;
    // Without online services the popup is offered all the same, with a null push; its answer is
    // then only stored.
    if (shared) {
      online::OnlineServices* online = shared.get();
      services.push = online->push();
      // The services live for the whole launch, longer than any listener.
      services.updatePushToken = [online] { online->updatePushToken(); };
    }
    allowNotifications(scene.context(), std::move(services));
  };
}

}  // namespace menu
