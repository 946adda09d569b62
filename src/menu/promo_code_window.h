// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The promotional-code window: a button for the menu's top right corner that
// opens a coupon with an entry line for a code of up to five characters and a
// REDEEM button. The code goes to the maker's server (online/redemption_client);
// the reply "1" turns the coupon to its success face, anything else to its
// failure face; no reply at all keeps the form and says that there is no
// connection. Nothing on the device changes either way.
//
// The window is self-contained: its own texts in two languages, chosen by the
// locale's language alone, and its own pictures and fonts in
// "modules/redeem-codes/".
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "engine/display.h"
#include "engine/services.h"
#include "engine/timers.h"
#include "online/redemption_client.h"
#include "tinkerloom/display_extensions.h"

namespace menu {

// "ru" for a locale language "ru" (also "ru-RU", "ru_RU"), otherwise "en".
std::string promoLanguage(std::string_view localeLanguage);
// The window's own text table; an unknown key reads as itself.
const std::string& promoText(const std::string& lang, const std::string& key);

// Latin, Latin-1 and Cyrillic letters in capitals; everything else unchanged.
std::string utf8Upper(std::string_view text);

class RedeemCodes : public std::enable_shared_from_this<RedeemCodes> {
 public:
  static constexpr const char* kFolder = "modules/redeem-codes/";
  static constexpr const char* kHint = "ZZZZZ";
  static constexpr std::size_t kMaxCodeLength = 5;
  static constexpr double kFadeMs = 300;
  static constexpr double kCaretBlinkMs = 500;

  using ReplyHandler = std::function<void(const engine::HttpResponse&)>;

  // `ctx` must outlive the module; its engine's ui gives the text field.
  static std::shared_ptr<RedeemCodes> create(app::AppContext& ctx, online::RedeemSettings settings);
  ~RedeemCodes();
  RedeemCodes(const RedeemCodes&) = delete;
  RedeemCodes& operator=(const RedeemCodes&) = delete;

  // The button, 160 by 164, anchored at the middle of its top edge; the
  // caller places it. Opens the window at the screen's centre.
  std::shared_ptr<engine::DisplayObject> show();
  // The window group, already fading in; the caller places its origin.
  std::shared_ptr<engine::Group> showPopup();
  // Sends the redemption request unless the code is empty; the handler gets
  // the reply, or the failure when none came.
  void checkPromoCode(const std::string& code, ReplyHandler onReply);

  const std::string& lang() const { return lang_; }
  // "modules/redeem-codes/" + name + the resolution suffix + ".png".
  std::string picture(const std::string& name) const;

  // The open window's parts, for the automation dump and tests.
  engine::Group* window() const { return window_.get(); }
  engine::TextField* textField() const { return field_.get(); }
  tinkerloom::Text* entryLine() const { return entry_.get(); }
  engine::Rect* caret() const { return caret_.get(); }

 private:
  RedeemCodes(app::AppContext& ctx, online::RedeemSettings settings);
  std::string text(const std::string& key) const { return promoText(lang_, key); }
  void makeTextField();
  void onFieldEvent(const engine::TextFieldEvent& event);
  void drawForm();
  void drawResult(bool accepted);
  void showReply(const engine::HttpResponse& response);
  // The form stays for another try; a line under the code says why nothing came.
  void showNoConnection();
  void showCode();
  void addCaret();
  void blinkCaret();
  void placeCaret();
  void clearForm();
  // The state's coupon picture and its caption, laid out word by word.
  void addCoupon(const std::string& picture, const std::string& key, double size,
                 const nlohmann::json& color, double lineHeight, double y);
  void addRedeemButton();
  void addCloseButton();
  void close();

  app::AppContext& ctx_;
  std::string lang_;
  std::shared_ptr<engine::Group> window_;
  std::shared_ptr<engine::Group> form_;
  std::shared_ptr<tinkerloom::Text> entry_;
  std::string code_;  // what REDEEM sends: the typed code in capitals
  std::shared_ptr<engine::Rect> caret_;
  std::shared_ptr<engine::DisplayObject> redeemFace_;
  std::shared_ptr<engine::DisplayObject> noConnection_;
  engine::TimerHandle caretTimer_{};
  std::shared_ptr<engine::TextField> field_;
  // Last, so that no reply reaches a module being destroyed.
  online::RedemptionClient client_;
};

// Reads the server and signing strings from config/services.ini of the
// resource folder; nothing when they cannot be read.
std::shared_ptr<RedeemCodes> loadRedeemCodes(app::AppContext& ctx);

}  // namespace menu
