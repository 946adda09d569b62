// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/admin.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/utf8.h"

namespace server {
namespace {

// Counted in characters, not bytes; the messages in createCode spell out the same limit, so change
// them together.
constexpr size_t kMaxCodeCharacters = 5;

// Accepts only text that is a number from first to last character: "12x", " 12", "+12" and values
// beyond 64 bits give nothing. "-5" passes, so callers check the range themselves.
std::optional<int64_t> wholeNumber(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The game sends codes in capitals; ASCII letters are raised here so that a
// code typed in lower case at the console still matches.
std::optional<std::string> normalisedCode(std::string code) {
  for (char& c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (code.empty() || engine::utf8::length(code) > kMaxCodeCharacters) return std::nullopt;
  return code;
}

std::string date(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// When error is set, parsing stopped there and the other two members hold only what came before
// it.
struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::string error;
};

Parsed parse(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  Parsed p;
  // Starts at 1 because args[0] is the command's own name.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single dash does not make an option, so "-5" arrives as a positional and is left to the
    // handler's range check.
    if (!a.starts_with("--")) {
      p.positional.push_back(a);
      continue;
    }
    if (std::find(known.begin(), known.end(), a) == known.end() || i + 1 >= args.size()) {
      p.error = "unknown option or missing value: " + a;
      return p;
    }
    // Takes the next argument whatever it looks like: "--uses --value" stores "--value" as the
    // uses, which wholeNumber then refuses. A repeated option keeps its last value.
    p.options[a] = args[++i];
  }
  return p;
}

int usageError(std::ostream& err, const std::string& why) {
  err << "brindlewick-server: " << why << '\n';
  return 2;
}

int createCode(Store& store, const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
  const Parsed p = parse(args, {"--value", "--uses", "--expires"});
  if (!p.error.empty()) return usageError(err, p.error);
  if (p.positional.size() != 1) {
    return usageError(err, "usage: create-code CODE --uses N [--value N] [--expires DATE]");
  }
  const auto code = normalisedCode(p.positional[0]);
  if (!code) return usageError(err, "a code is 1 to 5 characters without spaces");
  PromoCode promo;
  promo.code = *code;
  const auto uses =
      p.options.contains("--uses") ? wholeNumber(p.options.at("--uses")) : std::optional<int64_t>();
  if (!uses || *uses < 1)
    return usageError(err, "--uses N: how many redemptions in all, 1 or more");
  promo.total = *uses;
  if (p.options.contains("--value")) {
    const auto value = wholeNumber(p.options.at("--value"));
    if (!value || *value < 0) return usageError(err, "--value N: the coupon's value, 0 or more");
    promo.value = *value;
  }
  if (p.options.contains("--expires")) {
    promo.expires = parseExpiry(p.options.at("--expires"));
    if (!promo.expires) {
      return usageError(err,
                        "--expires: an ISO 8601 date or date-time from the year 1970 to 9999, "
                        "such as 2027-01-31 or 2027-01-31T18:00:00+03:00 (UTC without a zone)");
    }
  }
  if (!store.addPromoCode(promo)) {
    err << "brindlewick-server: the code " << promo.code << " exists already\n";
    return 1;
  }
  out << "created " << promo.code << " (" << promo.total << " redemptions)\n";
  return 0;
}

int listCodes(Store& store, std::ostream& out) {
  out << "code\tvalue\tuses\tredeemed\texpires\n";
  for (const auto& c : store.promoCodes()) {
    out << printable(c.code) << '\t' << c.value << '\t' << c.total << '\t' << c.redeemed << '\t'
        << (c.expires ? date(*c.expires) : "never") << '\n';
  }
  return 0;
}

bool isNetworkName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

int setAds(Store& store, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err) {
  const Parsed p = parse(args, {});
  if (!p.error.empty() || p.positional.empty()) {
    return usageError(err, "usage: set-ads PERIOD_SECONDS [NETWORK...]");
  }
  const auto period = wholeNumber(p.positional[0]);
  if (!period || *period < 0) return usageError(err, "the period is whole seconds, 0 or more");
  // The sequence is a list of strings with the period first: "set-ads 060 abc" stores
  // ["60","abc"], the number being written afresh. With no networks it holds the period alone.
  std::vector<std::string> sequence{std::to_string(*period)};
  for (size_t i = 1; i < p.positional.size(); ++i) {
    if (!isNetworkName(p.positional[i])) {
      return usageError(err, "a network is lower-case letters, digits and _: " + p.positional[i]);
    }
    sequence.push_back(p.positional[i]);
  }
  store.setAdSequence(sequence);
  out << "advertisement sequence: " << nlohmann::json(sequence).dump() << '\n';
  return 0;
}

std::optional<bool> onOff(const std::string& s) {
  if (s == "on") return true;
  if (s == "off") return false;
  return std::nullopt;
}

int setErrorReporting(Store& store, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
  const Parsed p = parse(args, {"--screenshots"});
  std::optional<bool> reports;
  if (p.positional.size() == 1) reports = onOff(p.positional[0]);
  // Leaving the option out means on, not unchanged: "set-error-reporting off" stores reports off
  // and screenshots on.
  std::optional<bool> screenshots = true;
  if (p.options.contains("--screenshots")) screenshots = onOff(p.options.at("--screenshots"));
  if (!p.error.empty() || !reports || !screenshots) {
    return usageError(err, "usage: set-error-reporting on|off [--screenshots on|off]");
  }
  store.setErrorReporting({*reports, *screenshots});
  out << "error reports " << (*reports ? "on" : "off") << ", screenshots "
      << (*screenshots ? "on" : "off") << '\n';
  return 0;
}

int listReports(Store& store, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
  const Parsed p = parse(args, {"--limit"});
  const auto limit = p.options.contains("--limit") ? wholeNumber(p.options.at("--limit")) : 20;
  if (!p.error.empty() || !limit || *limit < 1 || !p.positional.empty()) {
    return usageError(err, "usage: list-reports [--limit N]");
  }
  out << "id\tcreated\tgame\tscreenshot\terror\n";
  for (const auto& r : store.recentErrorReports(static_cast<int>(*limit))) {
    const auto report = nlohmann::json::parse(r.report, nullptr, false);
    std::string message = report.is_object() ? report.value("errorMessage", "") : "";
    if (const auto nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
    out << r.id << '\t' << date(r.created) << '\t' << printable(r.gameName) << '\t'
        << (r.screenshotBytes > 0 ? std::to_string(r.screenshotBytes) + " bytes" : "-") << '\t'
        << printable(message) << '\n';
  }
  return 0;
}

int saveScreenshot(Store& store, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  const Parsed p = parse(args, {});
  const auto id = p.positional.size() == 2 ? wholeNumber(p.positional[0]) : std::nullopt;
  if (!p.error.empty() || !id) return usageError(err, "usage: screenshot REPORT_ID FILE");
  const auto picture = store.screenshot(*id);
  if (!picture) {
    err << "brindlewick-server: report " << *id << " has no screenshot\n";
    return 1;
  }
  std::ofstream file(p.positional[1], std::ios::binary);
  file.write(picture->data(), static_cast<std::streamsize>(picture->size()));
  if (!file.flush()) {
    err << "brindlewick-server: cannot write " << p.positional[1] << '\n';
    return 1;
  }
  out << "screenshot of report " << *id << ": " << picture->size() << " bytes\n";
  return 0;
}

int pruneReports(Store& store, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err) {
  const Parsed p = parse(args, {"--days"});
  const auto days = p.options.contains("--days") ? wholeNumber(p.options.at("--days")) : 90;
  if (!p.error.empty() || !p.positional.empty() || !days || *days < 1 || *days > 36'500) {
    return usageError(err, "usage: prune-reports [--days N] (1 or more; default 90)");
  }
  const int64_t removed = store.pruneErrorReports(*days * 86'400);
  out << "removed " << removed << " error reports of " << *days
      << " days or more, with their screenshots\n";
  return 0;
}

int exportPlayers(Store& store, std::ostream& out) {
  out << "id,device_id,name,country,system,push_token,created\n";
  for (const auto& p : store.players()) {
    // Whether a token is known, not the token itself.
    out << p.id << ',' << csvField(p.deviceId) << ',' << csvField(p.name) << ','
        << csvField(p.country) << ',' << (p.system ? std::to_string(*p.system) : "") << ','
        << (p.pushToken.empty() ? "no" : "yes") << ',' << date(p.created) << '\n';
  }
  return 0;
}

}  // namespace

std::string csvField(const std::string& value) {
  // A cell whose first character after any spaces is one of these is run as
  // a formula by some spreadsheet; a leading apostrophe makes it text.
  const size_t first = value.find_first_not_of(' ');
  const bool formula = first != std::string::npos &&
                       std::string_view("=+-@\t\r").find(value[first]) != std::string_view::npos;
  if (!formula && value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  if (formula) quoted += '\'';
  for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string printable(const std::string& text) {
  std::string shown;
  const auto escaped = [&shown](unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  };
  // A malformed byte (engine/utf8.h: no complete shortest-form character)
  // and the C1 controls (U+0080 to U+009F), which terminals obey too, are
  // shown byte by byte; every other character as it is.
  engine::utf8::forEachCharacter(text, [&](std::string_view bytes, std::optional<char32_t> code) {
    if (!code || (*code >= 0x80 && *code < 0xA0)) {
      for (const char byte : bytes) escaped(static_cast<unsigned char>(byte));
    } else if (*code == '\\') {
      shown += "\\\\";
    } else if (*code == '\n') {
      shown += "\\n";
    } else if (*code == '\t') {
      shown += "\\t";
    } else if (*code < 0x20 || *code == 0x7F) {
      escaped(static_cast<unsigned char>(*code));
    } else {
      shown += bytes;
    }
  });
  return shown;
}

namespace {

// Exactly `count` digits at `at`, as a number; nothing otherwise.
std::optional<int> digits(const std::string& text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

unsigned daysInMonth(int year, int month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "+HH:MM", "-HH:MM" or "Z" at `at`, to the end: the offset east of UTC in seconds.
std::optional<int64_t> zoneOffset(const std::string& text, size_t at) {
  if (at == text.size()) return 0;  // no zone: UTC, as every date here
  if (text[at] == 'Z' && at + 1 == text.size()) return 0;
  if ((text[at] != '+' && text[at] != '-') || text.size() != at + 6 || text[at + 3] != ':') {
    return std::nullopt;
  }
  const auto hours = digits(text, at + 1, 2), minutes = digits(text, at + 4, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int64_t offset = *hours * 3600 + *minutes * 60;
  return text[at] == '-' ? -offset : offset;
}

}  // namespace

std::optional<int64_t> parseExpiry(const std::string& text) {
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
      static_cast<unsigned>(*day) > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  int64_t seconds =
      daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400;
  if (text.size() == 10) return seconds;
  if (text[10] != 'T') return std::nullopt;
  const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2);
  if (!hour || !minute || text.size() < 16 || text[13] != ':' || *hour > 23 || *minute > 59) {
    return std::nullopt;
  }
  seconds += *hour * 3600 + *minute * 60;
  size_t zoneAt = 16;
  if (text.size() > 16 && text[16] == ':') {
    const auto second = digits(text, 17, 2);
    if (!second || *second > 59) return std::nullopt;
    seconds += *second;
    zoneAt = 19;
  }
  const auto offset = zoneOffset(text, zoneAt);
  if (!offset || seconds - *offset < 0) return std::nullopt;
  return seconds - *offset;
}

bool isAdminCommand(const std::string& name) {
  for (const char* known : {"create-code", "list-codes", "set-ads", "set-error-reporting",
                            "list-reports", "screenshot", "prune-reports", "export-players"}) {
    if (name == known) return true;
  }
  return false;
}

int runAdminCommand(Store& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  const std::string& name = args.at(0);
  if (name == "create-code") return createCode(store, args, out, err);
  if (name == "list-codes") return listCodes(store, out);
  if (name == "set-ads") return setAds(store, args, out, err);
  if (name == "set-error-reporting") return setErrorReporting(store, args, out, err);
  if (name == "list-reports") return listReports(store, args, out, err);
  if (name == "screenshot") return saveScreenshot(store, args, out, err);
  if (name == "prune-reports") return pruneReports(store, args, out, err);
  if (name == "export-players") return exportPlayers(store, out);
  return usageError(err, "unknown command: " + name);
}

}  // namespace server
