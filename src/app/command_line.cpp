// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <charconv>
#include <functional>
#include <map>

namespace app {

namespace {

// True only when the whole text is one number that fits T. Empty text, a leading space or plus
// sign and an overflow make from_chars report an error; "12x" parses as 12 but stops before the
// end, so the second test refuses it. In that last case `value` has already been written.
template <typename T>
bool parseWhole(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The largest side a frame may have: the largest texture common renderers
// offer, and a frame of 16384 × 16384 pixels (1 GiB) is still one a machine
// can hold. A window larger than that could not be drawn into anyway.
constexpr int kLargestWindowSide = 16384;

// Records nest a few levels deep (a duel's boards of entries of categories);
// far deeper is no record of the game, and copying it would run out of stack.
constexpr size_t kDeepestParams = 64;

// Splits at the first "x": "1024x768" has it at index 4, giving "1024" and "768". "1x2x3" fails
// because "2x3" is no whole number. The outputs are written only after both sides have passed, so
// a refused text leaves the earlier size as it was.
bool parseWindow(std::string_view text, int& width, int& height) {
  const size_t cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!parseWhole(text.substr(0, cross), w) || !parseWhole(text.substr(cross + 1), h)) return false;
  if (w <= 0 || h <= 0 || w > kLargestWindowSide || h > kLargestWindowSide) return false;
  width = w;
  height = h;
  return true;
}

// Applies one option's value; returns what is wrong with it, or nothing.
using ValueOption = std::function<std::optional<std::string>(CommandLine&, std::string_view)>;

// The table is built at the first call and shared afterwards. Its keys are views of string
// literals, which live as long as the program, so they cannot dangle.
const std::map<std::string_view, ValueOption>& valueOptions() {
  static const std::map<std::string_view, ValueOption> options{
      {"--data-dir",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         if (v.empty()) return "needs a folder";
         cl.locations.dataDir = std::string(v);
         return std::nullopt;
       }},
      {"--resources",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         if (v.empty()) return "needs a folder";
         cl.locations.resourceDir = std::string(v);
         // The folder is needed in two records, the location overrides and the platform options,
         // and both must name the same one.
         cl.platform.resourceDir = std::string(v);
         return std::nullopt;
       }},
      {"--platform",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         auto platform = engine::parsePlatform(v);
         if (!platform) return "needs one of Linux, iOS, Android, Win, Mac";
         cl.device.platform = *platform;
         return std::nullopt;
       }},
      {"--language",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         cl.device.language = std::string(v);
         return std::nullopt;
       }},
      {"--country",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         cl.device.country = std::string(v);
         return std::nullopt;
       }},
      {"--seed",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         if (!parseWhole(v, cl.platform.seed)) return "needs a whole number";
         return std::nullopt;
       }},
      {"--epoch",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         // Parsed into a local first, so that "12x" leaves the stored epoch untouched.
         int64_t seconds = 0;
         if (!parseWhole(v, seconds)) return "needs whole seconds";
         cl.platform.epoch = seconds;
         return std::nullopt;
       }},
      {"--window",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         if (!parseWindow(v, cl.platform.pixelWidth, cl.platform.pixelHeight)) {
           return "needs WxH in pixels, each side from 1 to " + std::to_string(kLargestWindowSide);
         }
         // Set only once a size has been accepted, so a malformed --window does not count as a
         // given size.
         cl.platform.sizeGiven = true;
         return std::nullopt;
       }},
      {"--style",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         int64_t style = 0;
         if (!parseWhole(v, style) || style < 1 || style > 15) return "needs a style from 1 to 15";
         cl.style = style;
         return std::nullopt;
       }},
      {"--scene",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         if (v.empty()) return "needs a scene name";
         cl.scene = std::string(v);
         return std::nullopt;
       }},
      {"--params",
       [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
         // The parser itself keeps no stack of calls, so it measures the depth safely.
         bool tooDeep = false;
         // Returning false discards the value at hand. Once the limit is passed the flag stays
         // set, so whatever follows is discarded too and no deep value is built up.
         auto measure = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
           if (static_cast<size_t>(depth) > kDeepestParams) tooDeep = true;
           return !tooDeep;
         };
         // The last argument turns exceptions off: malformed text yields a discarded value, which
         // is no object and so gets the same message as a number or an array.
         auto params = nlohmann::json::parse(v, measure, false);
         // Tested before is_object(), because a record that nests too deep is itself discarded and
         // would otherwise be reported as no object.
         if (tooDeep) return "nests deeper than " + std::to_string(kDeepestParams) + " levels";
         if (!params.is_object()) return "needs a JSON object";
         cl.params = std::move(params);
         return std::nullopt;
       }},
  };
  return options;
}

}  // namespace

// Options apply in the order given, so a repeated one overwrites the earlier value. A bad option
// does not stop the loop: the ones after it still take effect, and the caller has to look at
// `error`.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  auto fail = [&cl](std::string_view option, std::string_view what) {
    // Later complaints are dropped, so the message names the first thing that went wrong.
    if (cl.error.empty()) cl.error = std::string(option) + ": " + std::string(what);
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i], name = arg;
    std::optional<std::string_view> joined;
    // Only the first "=" splits, so a value may contain more of them: --data-dir=a=b gives the
    // folder "a=b". Text without the leading dashes is left whole and ends as an unknown option.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      joined = arg.substr(eq + 1);
    }
    const bool isFlag =
        name == "--headless" || name == "--driver" || name == "--help" || name == "--check-redraw";
    if (isFlag && joined) {
      fail(name, "takes no value");
    } else if (name == "--headless") {
      cl.platform.headless = true;
    } else if (name == "--driver") {
      cl.platform.driver = cl.platform.headless = true;
    } else if (name == "--check-redraw") {
      cl.platform.checkRedraw = cl.platform.headless = true;
    } else if (name == "--help") {
      cl.help = true;
    } else if (auto option = valueOptions().find(name); option != valueOptions().end()) {
      std::optional<std::string_view> value = joined;
      // The next argument is taken whatever it looks like, which lets a negative --epoch through
      // but also makes "--seed --help" read "--help" as the seed. With "--seed=" the value is
      // present though empty, so nothing further is consumed.
      if (!value && i + 1 < argc) value = argv[++i];
      if (!value) {
        fail(name, "needs a value");
      } else if (auto problem = option->second(cl, *value)) {
        fail(name, *problem);
      }
    } else {
      fail(arg, "unknown option");
    }
  }
  // Checked after the loop so that --params may come before --scene. Even an empty object counts
  // as given, since only null means there was no record.
  if (!cl.params.is_null() && !cl.scene) fail("--params", "needs --scene");
  return cl;
}

std::string usage(std::string_view program) {
  return "usage: " + std::string(program) +
         " [--headless] [--driver] [--check-redraw] [--data-dir DIR] [--resources DIR]\n"
         "       [--platform NAME] [--language CODE] [--country CODE] [--seed N]\n"
         "       [--epoch SECONDS] [--window WxH] [--style N] [--scene NAME [--params JSON]]\n"
         "       [--help]\n"
         "  --headless       no window: manual clock, off-screen drawing, no sound\n"
         "  --driver         automation commands on standard input (implies --headless)\n"
         "  --check-redraw   headless: draw every frame where it changed and compare it\n"
         "                   with a whole redraw six times a second (reported on stderr)\n"
         "  --data-dir DIR   settings and caches in DIR instead of the player's folders\n"
         "  --resources DIR  pictures, sounds, fonts, words.db and config/ from DIR\n"
         "  --platform NAME  behave as on Linux, iOS, Android, Win or Mac\n"
         "  --language CODE  the interface language (ru, en-GB, ...)\n"
         "  --country CODE   the locale's country (RU, ...)\n"
         "  --seed N         random numbers from seed N\n"
         "  --epoch SECONDS  the wall clock starts at SECONDS\n"
         "  --window WxH     the window's size in pixels (else the size it was left at,\n"
         "                   or the largest 16:9 one the screen has room for)\n"
         "  --style N        store background style N (1-15) as the settings window does\n"
         "  --scene NAME     go to NAME instead of the menu after the intro\n"
         "  --params JSON    the parameter record for --scene\n"
         "  --help           print these options and exit\n";
}

}  // namespace app
