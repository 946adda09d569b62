// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/promo_code_window.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <optional>
#include <string>
#include <vector>

#include "boards/support/board_context.h"
#include "engine/device_info.h"
#include "engine/sdl/native_ui.h"
#include "engine/utf8.h"
#include "online/support/loopback_server.h"
#include "protocol/endpoints.h"
#include "protocol/request_signing.h"
#include "tinkerloom/text_layout.h"

namespace {

using online_test::formField;
using online_test::LoopbackServer;

// The language code has to stand alone or end at a dash or underscore, so "rus" is not taken for
// Russian. Whatever is not Russian, the empty locale included, gives English.
TEST(PromoCodeText, LanguageComesFromTheLocaleAlone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ru", "ru"},    {"ru-RU", "ru"}, {"ru_UA", "ru"}, {"en", "en"},
      {"de-DE", "en"}, {"", "en"},      {"rus", "en"}};
  for (const auto& [locale, lang] : cases) EXPECT_EQ(menu::promoLanguage(locale), lang) << locale;
}

TEST(PromoCodeText, CountsAndCapitalisesUtf8Characters) {
  struct Case {
    std::string text, upper;
    std::size_t length;
  };
  const std::vector<Case> cases = {{"abc", "ABC", 3},
                                   {"абвгд", "АБВГД", 5},
                                   {"ёжик", "ЁЖИК", 4},
                                   {"a&b=c", "A&B=C", 5},
                                   {"Zz9", "ZZ9", 3},
                                   {"é÷ß", "É÷ß", 3},
                                   {"\xff"
                                    "a",
                                    "\xff"
                                    "A",
                                    2},  // a stray byte counts as one and stays as it is
                                   {"", "", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(menu::utf8Upper(c.text), c.upper) << c.text;
    EXPECT_EQ(engine::utf8::length(c.text), c.length) << c.text;
  }
}

// The module on a hand-built context with the headless text field, asking a
// loopback server; the wall clock ticks one second per reading, so a second
// reading while building a request would show.
class PromoCodeWindowTest : public testing::Test {
 protected:
  static constexpr int64_t kStart = 1'700'000'000;
  static constexpr double kPressMs = 300;

  explicit PromoCodeWindowTest(const std::string& locale = "en") {
    engine.ui = &ui;
    engine::DeviceOverrides overrides;
    overrides.language = locale;
    device.emplace(overrides);
    ctx.services.device = &*device;
    ctx.services.device_id_network = "net-device-7";
    ctx.services.appID = "brind";
    engine.setWallClock([this] { return kStart + readings++; });
    server.answer("checkCode", "1");
  }
  ~PromoCodeWindowTest() override {
    // The button keeps its module, and the module its field, which needs the ui.
    while (engine.stage().numChildren() > 0) engine.stage().child(0)->removeSelf();
    module.reset();
    engine.ui = nullptr;
  }

  protocol::ServiceKeys keys() const {
    protocol::ServiceKeys k;
    k.requestSignPrefix = "prefix01";
    k.requestSignInfix = "infix02";
    k.requestSignHmacKey = "hmackey-number3";
    k.enhashPrefix = "pre456789";
    k.enhashInfix = "infix67890";
    k.enhashHmacKey = "hmac-key-12345";
    return k;
  }

  // Opens the window at the screen's centre and lets the fade-in finish.
  void open(bool waitForFade = true) {
    module = menu::RedeemCodes::create(ctx, {serverUrl, keys()});
    auto window = module->showPopup();
    engine.stage().insert(window);
    window->x = ctx.layout.center_x;
    window->y = ctx.layout.center_y;
    if (waitForFade) engine.advance(menu::RedeemCodes::kFadeMs + 50);
  }

  // Searches the window depth first, starting at its root when no group is given. Returns null
  // before a window exists as well as for an unknown name. The pointer is borrowed and does not
  // outlast a redraw that removes the object.
  engine::DisplayObject* find(const std::string& name, engine::Group* in = nullptr) const {
    if (!in) in = module->window();
    if (!in) return nullptr;
    for (const auto& child : in->children()) {
      if (child->name == name) return child.get();
      if (auto* group = dynamic_cast<engine::Group*>(child.get())) {
        if (auto* found = find(name, group)) return found;
      }
    }
    return nullptr;
  }
  // Looks at the window's direct children only, unlike find(), and counts duplicates, which find()
  // would hide.
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& child : module->window()->children()) n += child->name == name;
    return n;
  }
  // Returns with the press already over, so whatever the button does has been started. Tests that
  // need to look into the press inject the tap themselves.
  void tap(const std::string& name) {
    auto* object = find(name);
    ASSERT_NE(object, nullptr) << name;
    const auto b = object->contentBounds();
    engine.injectTap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    engine.advance(kPressMs + 50);  // a button acts when its press is over
  }
  // Text reaches the field only while it has the focus, which the tap on the entry area gives. The
  // pause after it lets the entry line take over the field's content.
  void typeCode(const std::string& text) {
    tap("promo-entry-area");
    engine.advance(50);
    engine.injectText(text);
    engine.advance(50);
  }
  // Where the caption's block has its vertical middle, and its first word's colour.
  void expectCaptionAt(double y, const char* hex) const {
    auto* group = dynamic_cast<engine::Group*>(find("promo-caption"));
    ASSERT_NE(group, nullptr);
    EXPECT_DOUBLE_EQ(group->x, -184);
    const auto bounds = group->localBounds();
    // The group's y is not the middle of its text, so the middle of its local bounds is added to
    // get a position in the window.
    EXPECT_NEAR(group->y + (bounds.yMin + bounds.yMax) / 2, y, 0.01);
    const tinkerloom::Word* word = nullptr;
    for (const auto& child : group->children()) {
      // Keeps the first word only; the remaining children are passed over.
      if (!word) word = dynamic_cast<const tinkerloom::Word*>(child.get());
    }
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->fill, tinkerloom::parseHexColor(hex));
  }
  std::string entry() const { return module->entryLine()->text(); }
  // The caption's words joined by single spaces.
  std::string caption() const {
    auto* group = dynamic_cast<engine::Group*>(find("promo-caption"));
    std::string joined;
    if (!group) return joined;
    for (const auto& child : group->children()) {
      auto* word = dynamic_cast<tinkerloom::Word*>(child.get());
      if (word) joined += (joined.empty() ? "" : " ") + word->text();
    }
    return joined;
  }
  // The narrowest gap between two neighbouring words on one line of the caption.
  double narrowestWordGap() const {
    auto* group = dynamic_cast<engine::Group*>(find("promo-caption"));
    if (!group) return 0;
    // A caption with no two words on one line leaves this huge value, which passes any minimum. A
    // missing caption returned 0 above and so fails it.
    double narrowest = 1e9;
    const tinkerloom::Word* before = nullptr;
    for (const auto& child : group->children()) {
      auto* word = dynamic_cast<const tinkerloom::Word*>(child.get());
      if (!word) continue;
      // Only words at the same height are neighbours. Across a line break the difference would
      // compare the end of one line with the start of the next.
      if (before && before->y == word->y) {
        narrowest = std::min(narrowest, word->x - (before->x + before->width()));
      }
      before = word;
    }
    return narrowest;
  }
  // REDEEM, then frames until the server has seen `requests` in all and
  // their replies had time to arrive.
  void redeem(std::size_t requests = 1) {
    tap("promo-redeem");
    ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return server.count() >= requests; }));
    online_test::pumpFor(engine, std::chrono::milliseconds(150));
  }

  // The order of these members matters: ctx and engine refer into board, ui is built on engine,
  // and serverUrl is taken from server, so each has to follow what it uses.
  boards_test::BoardContext board;
  app::AppContext& ctx = board.ctx;
  engine::Engine& engine = board.engine;
  engine::HeadlessNativeUi ui{engine};
  std::optional<engine::DeviceInfo> device;
  int64_t readings = 0;
  LoopbackServer server;
  std::string serverUrl = server.url();
  std::shared_ptr<menu::RedeemCodes> module;
};

TEST_F(PromoCodeWindowTest, OpensAsTheCouponFormWithItsPartsInPlace) {
  open();
  struct Case {
    const char* name;
    double x, y, w, h;
  };
  const double W = ctx.layout.width, H = ctx.layout.height;
  const std::vector<Case> cases = {{"promo-backdrop", 0, 0, 2 * W, 2 * H},
                                   {"coupon-bg1", 0, 13, 432, 631},
                                   {"promo-entry-area", 0, 25, 400, 150},
                                   {"promo-redeem", 0, 175, 270, 109},
                                   {"promo-close", 180, -284, 68, 68}};
  for (const auto& c : cases) {
    auto* object = find(c.name);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_DOUBLE_EQ(object->x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(object->y, c.y) << c.name;
    EXPECT_NEAR(object->width(), c.w, 0.5) << c.name;
    EXPECT_NEAR(object->height(), c.h, 0.5) << c.name;
  }
  EXPECT_EQ(caption(), "ENTER PROMO CODE");
  expectCaptionAt(-150, "2D6154");
  // A word space, not the few units that ran ENTER and PROMO together.
  EXPECT_GE(narrowestWordGap(), 49 / 6.0) << "ENTER and PROMO run together";
  EXPECT_EQ(entry(), "ZZZZZ");
  EXPECT_EQ(module->entryLine()->fill, tinkerloom::parseHexColor("897F75"));
  EXPECT_TRUE(module->textField()->hasFocus()) << "the field has the keyboard on opening";
  EXPECT_EQ(dynamic_cast<engine::Image&>(*find("coupon-bg1")).file(),
            "modules/redeem-codes/coupon-bg1.png");
  ASSERT_NE(module->textField(), nullptr);
  EXPECT_FALSE(module->textField()->isVisible);
  EXPECT_DOUBLE_EQ(module->window()->alpha, 1);
  EXPECT_EQ(find("promo-fade-shield"), nullptr) << "the fade-in shield leaves with the fade";
}

class PromoCodeLanguageTest : public PromoCodeWindowTest,
                              public testing::WithParamInterface<std::string> {
 protected:
  PromoCodeLanguageTest() : PromoCodeWindowTest(GetParam()) {}
};

TEST_P(PromoCodeLanguageTest, TheRedeemCaptionStaysOnItsButton) {
  open();
  auto& button = dynamic_cast<engine::Group&>(*find("promo-redeem"));
  ASSERT_EQ(button.numChildren(), 2u);
  const auto face = button.child(0)->contentBounds();
  const auto caption = button.child(1)->contentBounds();
  EXPECT_GT(caption.xMin, face.xMin + 20) << GetParam();
  EXPECT_LT(caption.xMax, face.xMax - 20) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Languages, PromoCodeLanguageTest, testing::Values("en", "ru"));

// The first tap starts 100 ms into the fade. The long wait after it gives a wrongly accepted touch
// time to close the window, so the count of 1 proves that it was swallowed and not just slow. The
// second tap shows that the same button works later.
TEST_F(PromoCodeWindowTest, TouchesDuringTheFadeInAreSwallowedEvenOnTheCloseButton) {
  open(false);
  engine.advance(100);
  EXPECT_LT(module->window()->alpha, 1);
  tap("promo-close");
  engine.advance(400);
  EXPECT_EQ(count("promo-close"), 1) << "a touch in the fade-in closed the window";
  tap("promo-close");
  engine.advance(400);
  EXPECT_EQ(module->window()->numChildren(), 0u) << "the close button works after the fade-in";
  EXPECT_EQ(module->textField(), nullptr) << "the hidden field goes with the window";
}

TEST_F(PromoCodeWindowTest, EscapeClosesTheWindowWhileTheFieldKeepsItsOwnKeys) {
  open();
  typeCode("hr");
  for (const char* key : {"backspace", "h", "r", "p", "space"}) {
    engine.injectKey(key);
    engine.advance(20);
  }
  // Of HR, backspace takes the R. The injected h, r, p and space are key presses without text, so
  // they add nothing, and none of them may act as a shortcut of the window.
  EXPECT_EQ(entry(), "H") << "letters that are keys elsewhere stay the field's";
  EXPECT_GT(module->window()->numChildren(), 0u);
  engine.injectKey("escape");
  // Escape goes through the close button's press effect and then the fade-out, so both have to
  // pass before the window is empty.
  engine.advance(kPressMs + menu::RedeemCodes::kFadeMs + 100);
  EXPECT_EQ(module->window()->numChildren(), 0u);
  EXPECT_EQ(module->textField(), nullptr);
}

TEST_F(PromoCodeWindowTest, TypingShowsCapitalsAndRefusesASixthCharacter) {
  open();
  ASSERT_TRUE(module->textField()->hasFocus()) << "the keyboard is the code's from the start";
  engine.injectText("abc");
  engine.advance(50);
  EXPECT_EQ(entry(), "ABC") << "letters typed before any tap on the line count";
  EXPECT_EQ(module->entryLine()->fill, tinkerloom::parseHexColor("474342"));
  for (int i = 0; i < 3; ++i) engine.injectKey("backspace");
  engine.advance(50);
  EXPECT_EQ(entry(), "ZZZZZ") << "an emptied line shows the hint again";
  EXPECT_EQ(module->entryLine()->fill, tinkerloom::parseHexColor("897F75"));

  tap("promo-entry-area");
  engine.advance(50);
  ASSERT_TRUE(module->textField()->hasFocus()) << "touching the entry line keeps the keyboard";
  engine.injectText("abc");
  engine.advance(50);
  EXPECT_EQ(entry(), "ABC");
  for (const char* typed : {"д", "e", "f"}) {
    engine.injectText(typed);
    engine.advance(50);
  }
  EXPECT_EQ(entry(), "ABCДE") << "five characters, one of them two bytes long";
  EXPECT_EQ(module->textField()->text(), "ABCДE") << "the sixth character is refused";

  engine.injectKey("enter");
  engine.advance(50);
  EXPECT_FALSE(module->textField()->hasFocus()) << "submitting closes the keyboard";
  ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return server.count() >= 1; }))
      << "Enter in the field redeems the code";
  EXPECT_EQ(formField(server.received().back().body, "code"), "ABCДE");
}

// Where the caret stands: after the code, or before the hint while there is
// none; it blinks while the field has the keyboard and goes when it has not.
TEST_F(PromoCodeWindowTest, TheCaretBlinksWhereTheNextLetterGoes) {
  open();
  auto* caret = module->caret();
  ASSERT_NE(caret, nullptr);
  const auto* line = module->entryLine();
  EXPECT_LT(caret->x, -line->width() / 2) << "before the hint";
  std::vector<bool> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(caret->isVisible);
    engine.advance(menu::RedeemCodes::kCaretBlinkMs);
  }
  EXPECT_NE(seen[0], seen[1]) << "the caret blinks";
  EXPECT_NE(seen[1], seen[2]);
  engine.injectText("ab");
  engine.advance(50);
  EXPECT_GT(caret->x, line->width() / 2) << "after the code";
  EXPECT_TRUE(caret->isVisible) << "typing shows the caret at once";
  module->textField()->setFocus(false);
  engine.advance(2 * menu::RedeemCodes::kCaretBlinkMs);
  EXPECT_FALSE(caret->isVisible) << "no caret without the keyboard";
}

// No reply, or a server that failed, is no verdict on the code: the form
// stays for another try and says why nothing came.
TEST_F(PromoCodeWindowTest, NoConnectionKeepsTheFormAndSaysSo) {
  struct Case {
    const char* name;
    bool refuse;  // nobody listens at the address
    int status;
  };
  const std::vector<Case> cases = {{"refused", true, 0}, {"server error", false, 503}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer failing;
    failing.answer("checkCode", "1", c.status);
    serverUrl = c.refuse ? online_test::refusingUrl() : failing.url();
    open();
    typeCode("abc");
    tap("promo-redeem");
    ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return find("promo-no-connection"); }));
    EXPECT_NE(find("coupon-bg1"), nullptr);
    EXPECT_EQ(entry(), "ABC");
    EXPECT_EQ(count("success-icon") + count("unsuccess-icon"), 0);
    auto* group = dynamic_cast<engine::Group*>(find("promo-no-connection"));
    std::string said;
    for (const auto& child : group->children()) {
      if (auto* word = dynamic_cast<tinkerloom::Word*>(child.get())) {
        said += (said.empty() ? "" : " ") + word->text();
      }
    }
    EXPECT_EQ(said, "No connection, try again later");
    EXPECT_NE(find("promo-redeem"), nullptr) << "REDEEM stays for another try";
    tap("promo-redeem");
    ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return find("promo-no-connection"); }));
    auto& form = dynamic_cast<engine::Group&>(*find("promo-form"));
    EXPECT_EQ(std::count_if(form.children().begin(), form.children().end(),
                            [](const auto& child) { return child->name == "promo-no-connection"; }),
              1)
        << "a second failure says it once";
  }
}

TEST_F(PromoCodeWindowTest, RedeemSendsTheCodeSignedWithTheSameSecondAsItsTimeField) {
  open();
  typeCode("abc");
  readings = 0;
  redeem();
  ASSERT_EQ(server.count(), 1u);
  const auto got = server.received().front();
  EXPECT_EQ(got.path, "/vostrel/redeem_gateway.php");
  EXPECT_EQ(got.header("User-Agent"), "Dididiza Network Agent/1.00");
  EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got.header("Accept-Language"), "en-US");
  EXPECT_EQ(readings, 1) << "the clock is read once per request";
  const std::string t = std::to_string(kStart);
  const std::string expectedHash = protocol::enhashdid(keys(), "net-device-7", "ABC" + t + "brind");
  EXPECT_EQ(got.body, "action=checkCode&hash=" + expectedHash + "&deviceID=net-device-7&t=" + t +
                          "&app=brind&code=ABC");
}

TEST_F(PromoCodeWindowTest, WhatTheEntryLineHoldsDecidesWhatIsSent) {
  struct Case {
    std::optional<std::string> typed;  // nullopt: the entry line never touched
    std::optional<std::string> sent;   // nullopt: nothing sent
  };
  // The hint the empty line shows is not a code.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt}, {"a&b=c", "A&B=C"}, {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.value_or("<untouched>"));
    const std::size_t before = server.count();
    open();
    if (c.typed) typeCode(*c.typed);
    tap("promo-redeem");
    online_test::pumpFor(engine, std::chrono::milliseconds(200));
    if (!c.sent) {
      EXPECT_EQ(server.count(), before) << "an empty code is not sent";
      EXPECT_NE(find("coupon-bg1"), nullptr);
      EXPECT_EQ(entry(), "ZZZZZ");
      continue;
    }
    ASSERT_EQ(server.count(), before + 1);
    const auto body = server.received().back().body;
    EXPECT_EQ(formField(body, "code"), c.sent);
    EXPECT_EQ(formField(body, "app"), "brind") << "nothing else was split off";
    EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 5) << body;
  }
}

TEST_F(PromoCodeWindowTest, AMissingApplicationIdentifierIsSentEmpty) {
  ctx.services.appID.clear();
  open();
  typeCode("q1");
  readings = 0;
  redeem();
  const auto body = server.received().back().body;
  EXPECT_EQ(formField(body, "app"), "");
  EXPECT_EQ(formField(body, "hash"),
            protocol::enhashdid(keys(), "net-device-7", "Q1" + std::to_string(kStart)));
}

struct ReplyCase {
  std::string name, locale, reply, caption, mark;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const ReplyCase& c, std::ostream* os) {
  *os << c.name;
}
// The result faces' captions: the accepted one lower and in olive, the refused one in red.
constexpr double kAcceptedY = 81, kRefusedY = 58;

class PromoCodeReplyTest : public PromoCodeWindowTest,
                           public testing::WithParamInterface<ReplyCase> {
 protected:
  // The locale has to reach the base constructor, since the device information is filled there and
  // the window takes its language from it.
  PromoCodeReplyTest() : PromoCodeWindowTest(GetParam().locale) {}
};

TEST_P(PromoCodeReplyTest, TheReplyTurnsTheCouponToItsResultFace) {
  // The game's own language is the other one: the window follows the locale.
  ctx.services.lang = GetParam().locale == "ru" ? "en" : "ru";
  server.answer("checkCode", GetParam().reply);
  open();
  typeCode("abc");
  redeem();
  EXPECT_EQ(caption(), GetParam().caption);
  EXPECT_GE(narrowestWordGap(), 42 / 6.0) << "the words read apart";
  EXPECT_EQ(count(GetParam().mark), 1);
  EXPECT_EQ(find("promo-entry"), nullptr) << "no entry line after the answer";
  EXPECT_EQ(find("promo-redeem"), nullptr) << "no second attempt in the same window";
  const bool accepted = GetParam().mark == "success-icon";
  EXPECT_NE(find(accepted ? "coupon-bg2" : "coupon-bg3"), nullptr);
  expectCaptionAt(accepted ? kAcceptedY : kRefusedY, accepted ? "616A17" : "A50D19");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PromoCodeReplyTest,
    testing::Values(ReplyCase{"EnglishAccepted", "en", "1", "PROMO CODE REDEEMED!", "success-icon"},
                    ReplyCase{"EnglishRefused", "en", "0", "WRONG PROMO CODE", "unsuccess-icon"},
                    ReplyCase{"EnglishEmpty", "en", "", "WRONG PROMO CODE", "unsuccess-icon"},
                    ReplyCase{"RussianAccepted", "ru", "1", "ПРОМОКОД УСПЕШНО АКТИВИРОВАН!",
                              "success-icon"},
                    ReplyCase{"RussianPage", "ru", "<html>error</html>", "НЕВЕРНЫЙ ПРОМОКОД",
                              "unsuccess-icon"}),
    testing::PrintToStringParamName());

TEST_F(PromoCodeWindowTest, AReplyAfterTheWindowClosedIsIgnored) {
  open();
  typeCode("abc");
  tap("promo-redeem");
  tap("promo-close");
  engine.advance(400);
  ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return server.count() >= 1; }));
  online_test::pumpFor(engine, std::chrono::milliseconds(200));
  EXPECT_EQ(module->window()->numChildren(), 0u);
}

TEST_F(PromoCodeWindowTest, AReplyAfterTheMenuLeftIsIgnored) {
  // The server holds its reply until the menu has gone, however quick the
  // loopback is: a reply that came during the press would otherwise be drawn.
  httplib::Server holding;
  std::promise<void> menuLeft;
  std::shared_future<void> left = menuLeft.get_future().share();
  std::atomic<int> requests{0};
  holding.Post(protocol::kRedemptionPath, [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    left.wait();
    res.set_content("1", "text/plain");
  });
  const int port = holding.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { holding.listen_after_bind(); });
  serverUrl = "http://127.0.0.1:" + std::to_string(port);

  auto menuRoot = tinkerloom::newGroup(&engine.stage());
  open();
  typeCode("abc");
  menuRoot->insert(engine.stage().shared(module->window()));  // as the scene manager adopts it
  tap("promo-redeem");
  menuRoot->removeSelf();
  menuLeft.set_value();
  EXPECT_TRUE(online_test::pumpUntil(engine, [&] { return requests.load() >= 1; }));
  online_test::pumpFor(engine, std::chrono::milliseconds(200));
  EXPECT_NE(find("coupon-bg1"), nullptr);
  EXPECT_EQ(count("success-icon"), 0);
  holding.stop();
  serving.join();
}

TEST_F(PromoCodeWindowTest, RedeemActsWhenItsPressIsOverAndIgnoresTapsDuringIt) {
  open();
  typeCode("abc");
  const auto b = find("promo-redeem")->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  engine.injectTap(x, y);
  engine.advance(100);
  auto* face = dynamic_cast<engine::Group&>(*find("promo-redeem")).child(0);
  EXPECT_TRUE(tinkerloom::isLocked(*face)) << "the pressed button is locked";
  EXPECT_LT(find("promo-redeem")->xScale, 1) << "the button group shrinks as it is pressed";
  engine.injectTap(x, y);
  engine.advance(100);
  ASSERT_TRUE(online_test::pumpUntil(engine, [&] { return server.count() >= 1; }));
  online_test::pumpFor(engine, std::chrono::milliseconds(300));
  EXPECT_EQ(server.count(), 1u) << "a tap during the press sent another request";
}

TEST_F(PromoCodeWindowTest, EveryReplyOfRepeatedPressesRedrawsAndAddsItsMark) {
  // A server slow enough that the second press is over before the first reply.
  httplib::Server slow;
  std::atomic<int> requests{0};
  slow.Post(protocol::kRedemptionPath, [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    res.set_content("1", "text/plain");
  });
  const int port = slow.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { slow.listen_after_bind(); });
  serverUrl = "http://127.0.0.1:" + std::to_string(port);
  open();
  typeCode("abc");
  tap("promo-redeem");
  tap("promo-redeem");
  EXPECT_NE(find("promo-redeem"), nullptr) << "the form stays usable while a request is out";
  EXPECT_TRUE(online_test::pumpUntil(engine, [&] { return count("success-icon") == 2; }));
  EXPECT_EQ(requests.load(), 2);
  EXPECT_EQ(caption(), "PROMO CODE REDEEMED!");
  slow.stop();
  serving.join();
}

TEST_F(PromoCodeWindowTest, TheButtonOpensTheWindowAtTheScreensCentre) {
  module = menu::RedeemCodes::create(ctx, {serverUrl, keys()});
  auto button = module->show();
  engine.stage().insert(button);
  button->x = 900;
  button->y = 0;
  EXPECT_EQ(dynamic_cast<engine::Image&>(*button).file(), "modules/redeem-codes/promocode-en.png");
  EXPECT_NEAR(button->width(), 160, 0.5);
  EXPECT_NEAR(button->height(), 164, 0.5);
  EXPECT_DOUBLE_EQ(button->anchorY, 0);
  engine.injectTap(900, 80);
  engine.advance(400);
  ASSERT_NE(module->window(), nullptr);
  EXPECT_EQ(module->window()->parent(), &engine.stage());
  EXPECT_DOUBLE_EQ(module->window()->x, ctx.layout.center_x);
  EXPECT_DOUBLE_EQ(module->window()->y, ctx.layout.center_y);
}

}  // namespace
