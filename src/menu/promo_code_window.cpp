// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/promo_code_window.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "app/key_router.h"
#include "engine/system_text.h"
#include "engine/utf8.h"
#include "tinkerloom/effects.h"
#include "tinkerloom/text_layout.h"
#include "widgets/modal_backdrop.h"

namespace menu {

namespace {

constexpr const char* kCaptionFont = "Phosphate";
constexpr const char* kEntryFont = "PTSansCaptionBold";
constexpr const char* kHintColor = "897F75";
constexpr const char* kTypingColor = "474342";
constexpr const char* kRedeemColor = "EBDBC4";

constexpr double kCouponW = 432, kCouponH = 631, kCouponY = 13;
constexpr double kCaptionWidth = 370, kCaptionLeft = -184;
// The heavy capitals sit tight, so the words of a caption stand a fifth of
// the letter size apart: with a gap of a few units "ENTER PROMO" read as one word.
constexpr double kCaptionWordGap = 0.2;
constexpr double kEntrySize = 59, kEntryY = 31;
constexpr double kEntryAreaW = 400, kEntryAreaH = 150, kEntryAreaY = 25;
constexpr double kRedeemY = 175, kRedeemW = 270, kRedeemH = 109, kRedeemSize = 39;
// The caption stays inside the wooden face's rim; a long word is set smaller.
constexpr double kRedeemTextW = 226;
constexpr double kCloseX = 180, kCloseY = -284, kCloseSize = 68;
constexpr double kMarkY = -74, kMarkSize = 149;
constexpr double kButtonW = 160, kButtonH = 164;
constexpr double kFieldX = -3000, kFieldY = -100;
constexpr double kCaretW = 4, kCaretH = 54, kCaretGap = 4;
constexpr double kNoConnectionY = 265, kNoConnectionSize = 26;

using Table = std::map<std::string, std::string, std::less<>>;

const Table& table(const std::string& lang) {
  static const Table ru = {
      {"enter_promocode", "ВВЕДИТЕ ПРОМОКОД"},
      {"redeem", "АКТИВИРОВАТЬ"},
      {"promocode_redeemed", "ПРОМОКОД УСПЕШНО АКТИВИРОВАН!"},
      {"wrong_promocode", "НЕВЕРНЫЙ ПРОМОКОД"},
      {"no_connection", "Нет соединения, попробуйте позже"},
  };
  static const Table en = {
      {"enter_promocode", "ENTER PROMO CODE"},
      {"redeem", "REDEEM"},
      {"promocode_redeemed", "PROMO CODE REDEEMED!"},
      {"wrong_promocode", "WRONG PROMO CODE"},
      {"no_connection", "No connection, try again later"},
  };
  return lang == "ru" ? ru : en;
}

// Works by fixed distances between small and capital letters, so only alphabets laid out that way
// are covered. ß and ÿ fall outside the ranges and stay as they are; ё, 0x451, becomes 0x401.
char32_t upper(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;  // à..þ, not ÷
  if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;              // а..я
  if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;              // ѐ..џ, ё among them
  return cp;
}

// A touch that ends on the button while its lock is false starts the press
// effect on `pressed` (the button itself, or the group it shares with its
// caption); the press hands back "completed" when it is over, and only then
// does the button act. Every phase is consumed, and no button here clicks.
void onPress(engine::Engine& engine, engine::DisplayObject& button,
             std::function<engine::ObjectPtr()> pressed, std::function<void()> act) {
  button.addTouchListener([&engine, &button, pressed = std::move(pressed),
                           act = std::move(act)](engine::TouchEvent& event) {
    using Phase = engine::TouchEvent::Phase;
    if (event.phase == Phase::Ended && tinkerloom::lockFlag(button) == false) {
      tinkerloom::push(engine, pressed());
    } else if (event.phase == Phase::Completed) {
      act();
    }
    return true;
  });
}

// The button's own object, for the press effect.
std::function<engine::ObjectPtr()> itself(engine::DisplayObject& button) {
  // The shared pointer is made at the moment of the press. Storing one in the listener would make
  // the button own itself.
  return [&button] { return button.shared_from_this(); };
}

}  // namespace

// Cuts the code at the first "-" or "_", so "ru_RU" gives "ru"; without a separator the whole
// string is compared. The comparison is case-sensitive: "RU" gives "en".
std::string promoLanguage(std::string_view localeLanguage) {
  const auto code = localeLanguage.substr(0, localeLanguage.find_first_of("-_"));
  return code == "ru" ? "ru" : "en";
}

// For an unknown key the result refers to the caller's own string, so that string must live as
// long as the reference is used. The member text() returns a copy and avoids the question.
const std::string& promoText(const std::string& lang, const std::string& key) {
  const Table& texts = table(lang);
  auto it = texts.find(key);
  return it != texts.end() ? it->second : key;
}

std::string utf8Upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  engine::utf8::forEachCharacter(text, [&](std::string_view bytes, std::optional<char32_t> cp) {
    const char32_t up = cp ? upper(*cp) : 0;
    if (cp && up != *cp) {
      engine::utf8::append(out, up);
    } else {
      out.append(bytes);  // malformed bytes pass unchanged
    }
  });
  return out;
}

std::shared_ptr<RedeemCodes> RedeemCodes::create(app::AppContext& ctx,
                                                 online::RedeemSettings settings) {
  return std::shared_ptr<RedeemCodes>(new RedeemCodes(ctx, std::move(settings)));
}

RedeemCodes::RedeemCodes(app::AppContext& ctx, online::RedeemSettings settings)
    : ctx_(ctx),
      lang_(promoLanguage(ctx.services.device ? ctx.services.device->language() : "")),
      client_(ctx.services, std::move(settings)) {}

RedeemCodes::~RedeemCodes() {
  ctx_.services.engine->cancelTimer(caretTimer_);
  // The platform's field is no display object: it does not leave with the menu.
  if (field_) field_->removeSelf();
}

std::string RedeemCodes::picture(const std::string& name) const {
  // The same rule as the game's own pictures: "@2x" on large screens.
  return std::string(kFolder) + name + ctx_.layout.graphicsX2 + ".png";
}

std::shared_ptr<engine::DisplayObject> RedeemCodes::show() {
  auto button =
      tinkerloom::newImageRect(nullptr, picture("promocode-" + lang_), kButtonW, kButtonH);
  button->anchorY = 0;
  button->name = "promo-code-button";
  // The button keeps the module alive; the window only points back at it.
  auto self = shared_from_this();
  onPress(*ctx_.services.engine, *button, itself(*button), [this, self] {
    auto window = showPopup();
    ctx_.services.engine->stage().insert(window);
    window->x = ctx_.layout.center_x;
    window->y = ctx_.layout.center_y;
  });
  return button;
}

std::shared_ptr<engine::Group> RedeemCodes::showPopup() {
  if (field_) field_->removeSelf();
  window_ = tinkerloom::newGroup();
  window_->name = "promo-code-window";
  auto fadeShield = widgets::addTouchShield(nullptr, ctx_.layout.width, ctx_.layout.height);
  fadeShield->name = "promo-fade-shield";

  auto backdrop =
      tinkerloom::newRect(window_.get(), 0, 0, 2 * ctx_.layout.width, 2 * ctx_.layout.height);
  backdrop->name = "promo-backdrop";
  tinkerloom::setColor(*backdrop, 0, 0, 0);
  backdrop->alpha = 0.8;
  widgets::swallowTouches(*backdrop, widgets::Swallow::Touches);
  makeTextField();

  form_ = tinkerloom::newGroup(window_.get());
  form_->name = "promo-form";
  drawForm();
  addCloseButton();
  window_->insert(fadeShield);
  // The keyboard is the code's from the start: nothing typed before a tap on
  // the line is lost, and the caret shows where it goes.
  if (field_) field_->setFocus(true);

  window_->alpha = 0;
  std::weak_ptr<engine::Rect> shield = fadeShield;
  engine::TweenOptions fadeIn;
  fadeIn.time = kFadeMs;
  fadeIn.onComplete = [shield](engine::DisplayObject&) {
    if (auto s = shield.lock()) s->removeSelf();
  };
  ctx_.services.engine->to(window_, {{"alpha", 1}}, std::move(fadeIn));
  return window_;
}

void RedeemCodes::makeTextField() {
  field_.reset();
  if (!ctx_.services.engine->ui) return;
  field_ = ctx_.services.engine->ui->newTextField(kFieldX, kFieldY, 1, 1);
  field_->isVisible = false;
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  field_->setListener([weak](const engine::TextFieldEvent& event) {
    if (auto self = weak.lock()) self->onFieldEvent(event);
  });
}

void RedeemCodes::onFieldEvent(const engine::TextFieldEvent& event) {
  using Phase = engine::TextFieldEvent::Phase;
  if (!entry_ || !field_) return;
  if (event.phase == Phase::Submitted || event.phase == Phase::Ended) {
    field_->setFocus(false);
    placeCaret();
    // Enter in the field is the form's default button: it redeems the code.
    if (event.phase == Phase::Submitted && redeemFace_) {
      app::pressObject(*ctx_.services.engine, *redeemFace_);
    }
    return;
  }
  const std::string& typed = field_->text();
  if (engine::utf8::length(typed) <= kMaxCodeLength) {
    code_ = utf8Upper(typed);
  } else {
    field_->setText(code_);  // the sixth character is refused
  }
  showCode();
}

// The code in capitals as it is typed; while there is none, the hint in its
// paler colour says how long a code is. The hint is never sent.
void RedeemCodes::showCode() {
  if (!entry_) return;
  tinkerloom::setText(*entry_, code_.empty() ? kHint : code_);
  tinkerloom::setHexColor(*entry_, code_.empty() ? kHintColor : kTypingColor);
  placeCaret();
}

void RedeemCodes::addCaret() {
  caret_ = tinkerloom::newRect(form_.get(), 0, kEntryY, kCaretW, kCaretH);
  caret_->name = "promo-caret";
  tinkerloom::setHexColor(*caret_, kTypingColor);
  placeCaret();
  auto& engine = *ctx_.services.engine;
  engine.cancelTimer(caretTimer_);
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  caretTimer_ = engine.performWithDelay(
      kCaretBlinkMs,
      [weak](const engine::TimerEvent&) {
        if (auto self = weak.lock()) self->blinkCaret();
      },
      0);
}

void RedeemCodes::blinkCaret() {
  if (caret_) caret_->isVisible = field_ && field_->hasFocus() && !caret_->isVisible;
}

// Just after the last letter of the centred code; before the hint while
// there is no code, where the first letter will go.
void RedeemCodes::placeCaret() {
  if (!caret_ || !entry_) return;
  const double halfWidth = entry_->width() / 2 + kCaretGap;
  caret_->x = code_.empty() ? -halfWidth : halfWidth;
  caret_->isVisible = field_ && field_->hasFocus();
}

void RedeemCodes::clearForm() {
  entry_.reset();
  code_.clear();
  redeemFace_.reset();
  caret_.reset();
  noConnection_.reset();
  ctx_.services.engine->cancelTimer(caretTimer_);
  while (form_->numChildren() > 0) form_->child(form_->numChildren() - 1)->removeSelf();
}

void RedeemCodes::addCoupon(const std::string& pictureName, const std::string& key, double size,
                            const nlohmann::json& color, double lineHeight, double y) {
  auto coupon = tinkerloom::newImageRect(form_.get(), picture(pictureName), kCouponW, kCouponH);
  coupon->y = kCouponY;
  coupon->name = pictureName;

  tinkerloom::TextBreakerParams params;
  params.size = size;
  params.font = kCaptionFont;
  params.color = color;
  params.width = kCaptionWidth;
  // For the 49-unit caption this gives a gap of 9.8.
  params.wordspacing = kCaptionWordGap * size;
  params.lineheight = lineHeight;
  params.align = "center";
  params.shadow = nlohmann::json::array({0, 0, 0, 0});
  params.shadowShiftX = 0;
  params.shadowShiftY = 0;
  params.replacecolor = nlohmann::json::array({152, 215, 246});
  auto caption = tinkerloom::newGroup(form_.get());
  caption->name = "promo-caption";
  tinkerloom::textBreaker(text(key), *caption, params);
  // The block's vertical middle sits at the caption's y.
  caption->x = kCaptionLeft;
  // Placed after the layout, as the height depends on how many lines the text takes: with y = -150
  // and a height of 86 the group starts at -193.
  caption->y = y - caption->height() / 2;
}

void RedeemCodes::drawForm() {
  clearForm();
  addCoupon("coupon-bg1", "enter_promocode", 49, {45, 97, 84}, 43, -150);
  entry_ = tinkerloom::newText(form_.get(), kHint, 0, kEntryY, kEntryFont, kEntrySize);
  entry_->name = "promo-entry";
  tinkerloom::setHexColor(*entry_, kHintColor);
  addCaret();

  auto area = widgets::addTouchShield(form_.get(), kEntryAreaW, kEntryAreaH);
  area->y = kEntryAreaY;
  area->name = "promo-entry-area";
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  area->addTouchListener([weak](engine::TouchEvent& event) {
    auto self = weak.lock();
    if (self && self->field_ && event.phase == engine::TouchEvent::Phase::Ended) {
      self->field_->setFocus(true);
    }
    return true;
  });
  addRedeemButton();
}

void RedeemCodes::addRedeemButton() {
  auto button = tinkerloom::newGroup(form_.get());
  button->y = kRedeemY;
  button->name = "promo-redeem";
  auto face = tinkerloom::newImageRect(button.get(), picture("redeem-btn"), kRedeemW, kRedeemH);
  redeemFace_ = face;
  auto caption = tinkerloom::newText(button.get(), text("redeem"), 0, 0, kEntryFont, kRedeemSize);
  if (caption->width() > kRedeemTextW) {
    caption->setFontSize(kRedeemSize * kRedeemTextW / caption->width());
  }
  tinkerloom::setHexColor(*caption, kRedeemColor);
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  std::weak_ptr<engine::Group> group = button;
  onPress(
      *ctx_.services.engine, *face, [group] { return engine::ObjectPtr(group.lock()); },
      [weak] {
        auto self = weak.lock();
        if (!self || !self->entry_) return;
        self->checkPromoCode(self->code_, [weak](const engine::HttpResponse& response) {
          if (auto again = weak.lock()) again->showReply(response);
        });
      });
}

void RedeemCodes::showReply(const engine::HttpResponse& response) {
  if (!form_ || !window_ || !engine::isOnStage(*form_, ctx_.services.engine->stage())) return;
  switch (online::redemptionOutcome(response)) {
    case online::RedemptionOutcome::Accepted:
      return drawResult(true);
    case online::RedemptionOutcome::Refused:
      return drawResult(false);
    case online::RedemptionOutcome::NoConnection:
      return showNoConnection();
  }
}

void RedeemCodes::showNoConnection() {
  if (!entry_ || noConnection_) return;  // a result face has no form to keep
  tinkerloom::TextBreakerParams params;
  params.size = kNoConnectionSize;
  params.font = kEntryFont;
  params.color = {165, 13, 25};  // the red of the refused coupon
  params.width = kCaptionWidth;
  params.wordspacing = kCaptionWordGap * kNoConnectionSize;
  params.lineheight = kNoConnectionSize * 1.1;
  params.align = "center";
  params.shadow = nlohmann::json::array({0, 0, 0, 0});
  params.shadowShiftX = 0;
  params.shadowShiftY = 0;
  auto line = tinkerloom::newGroup(form_.get());
  line->name = "promo-no-connection";
  tinkerloom::textBreaker(text("no_connection"), *line, params);
  line->x = kCaptionLeft;
  line->y = kNoConnectionY - line->height() / 2;
  noConnection_ = line;
}

void RedeemCodes::drawResult(bool accepted) {
  clearForm();
  if (accepted) {
    addCoupon("coupon-bg2", "promocode_redeemed", 42, {97, 106, 23}, 44, 81);
  } else {
    addCoupon("coupon-bg3", "wrong_promocode", 43, {165, 13, 25}, 44, 58);
  }
  auto mark = tinkerloom::newImageRect(
      window_.get(), picture(accepted ? "success-icon" : "unsuccess-icon"), kMarkSize, kMarkSize);
  mark->y = kMarkY;
  mark->name = accepted ? "success-icon" : "unsuccess-icon";
}

void RedeemCodes::addCloseButton() {
  auto close =
      tinkerloom::newImageRect(window_.get(), picture("close-btn"), kCloseSize, kCloseSize);
  close->x = kCloseX;
  close->y = kCloseY;
  close->name = "promo-close";
  // Escape closes the window; every other key is the entry field's own.
  if (ctx_.services.keys) ctx_.services.keys->closeOnEscape(*close);
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  onPress(*ctx_.services.engine, *close, itself(*close), [weak] {
    if (auto self = weak.lock()) self->close();
  });
}

void RedeemCodes::close() {
  auto window = window_;
  std::weak_ptr<RedeemCodes> weak = weak_from_this();
  engine::TweenOptions fadeOut;
  fadeOut.time = kFadeMs;
  fadeOut.onComplete = [weak, window](engine::DisplayObject&) {
    while (window->numChildren() > 0) window->child(0)->removeSelf();
    auto self = weak.lock();
    if (!self || self->window_ != window) return;
    if (self->field_) self->field_->removeSelf();
    self->field_.reset();
    self->entry_.reset();
    self->caret_.reset();
    self->ctx_.services.engine->cancelTimer(self->caretTimer_);
  };
  ctx_.services.engine->to(window, {{"alpha", 0}}, std::move(fadeOut));
}

void RedeemCodes::checkPromoCode(const std::string& code, ReplyHandler onReply) {
  if (!client_.send(code, std::move(onReply))) return;
  // A new try: the last one's "no connection" no longer holds.
  if (noConnection_) noConnection_->removeSelf();
  noConnection_.reset();
}

std::shared_ptr<RedeemCodes> loadRedeemCodes(app::AppContext& ctx) {
  auto settings = online::loadRedeemSettings(engine::pathFromUtf8(ctx.services.resourceDir));
  if (!settings) return nullptr;  // no server to ask: the menu shows no button
  return RedeemCodes::create(ctx, std::move(*settings));
}

}  // namespace menu
