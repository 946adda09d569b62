// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/error_logger.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/system_text.h"
#include "online/error_screenshot.h"
#include "online/support/loopback_server.h"
#include "protocol/form_encoding.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using online::ErrorLogger;
using online_test::LoopbackServer;
using Actions = std::vector<std::string>;

// Neither reply carries the plain send_error_reports member: launches on Linux, the default here,
// follow the Android switch.
constexpr const char* kReportsOn = R"({"error":0,"send_error_reports_android":1})";
constexpr const char* kReportsAndScreenshotsOn =
    R"({"error":0,"send_error_reports_android":1,"send_error_screenshots":1})";

// Hands out a frame of the engine's window size, in a pattern a JPEG keeps.
class FrameRenderer : public engine::Renderer {
 public:
  explicit FrameRenderer(const engine::Engine& engine) : engine_(engine) {}
  void render(const engine::Group&) override { ++renders; }
  engine::CapturedImage capture() override {
    // Noted at the moment of capture, so a test that has set renders to 0 can tell whether a draw
    // came first.
    drawnBeforeCapture = renders > 0;
    engine::CapturedImage image;
    image.width = engine_.content().pixelWidth;
    image.height = engine_.content().pixelHeight;
    image.rgba.resize(size_t(image.width) * image.height * 4);
    // Every fourth byte is alpha and stays opaque. The other three hold the pixel's index cut to
    // eight bits: bytes 4 to 6 are 1, byte 7 is 255, and pixel 256 starts again at 0.
    for (size_t i = 0; i < image.rgba.size(); ++i)
      image.rgba[i] = uint8_t(i % 4 == 3 ? 255 : i / 4);
    ++captures;
    return image;
  }
  bool saveCapture(const std::string&, double) override { return false; }
  int captures = 0;
  int renders = 0;
  bool drawnBeforeCapture = false;

 private:
  const engine::Engine& engine_;
};

// Binary mode keeps the bytes as they are on disk, since the result is compared with an upload
// byte for byte.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ErrorLoggerTest : public testing::Test {
 protected:
  void TearDown() override {
    // The logger goes first because its context points at the engine. The engine then goes while
    // the renderer it points to is still alive; left to member order, the renderer would be
    // destroyed before it.
    logger_.reset();
    engine_.reset();
  }

  // A launch on a window of this size: the logger loaded and the status
  // request answered with `status`.
  void launch(const std::string& status, engine::Platform platform = engine::Platform::Linux,
              int pixelWidth = 1366, int pixelHeight = 768) {
    server_.answer("getErrorStatus", status);
    engine_ = std::make_unique<engine::Engine>(engine::Engine::ClockMode::Manual, pixelWidth,
                                               pixelHeight);
    renderer_ = std::make_unique<FrameRenderer>(*engine_);
    engine_->renderer = renderer_.get();
    engine_->setFatalHandler(
        [this](const engine::UnhandledError& error) { fatal_.push_back(error.message); });
    engine::DeviceOverrides overrides;
    overrides.platform = platform;
    overrides.model = "Test board";
    overrides.appName = "Brindlewick HD";
    overrides.appVersion = "1.6.5";
    device_.emplace(overrides);
    ctx_.services.engine = engine_.get();
    ctx_.services.device = &*device_;
    ctx_.services.lang = "ru";
    ctx_.services.device_id = "0a1b2c3d";
    ctx_.services.temporaryDir = dir_.path().string();
    logger_ = std::make_unique<ErrorLogger>(ctx_, server_.url());
    logger_->setCrashReports(&crash_);
    logger_->load();
    ASSERT_TRUE(online_test::pumpUntil(*engine_, [&] { return server_.count() >= 1; }));
    online_test::pumpFor(*engine_, 100ms);  // the reply handled
  }

  void raise(const std::string& message) {
    // Thrown inside guarded(), the exception takes the engine's path for unhandled errors instead
    // of escaping into the test.
    engine_->guarded([&] { throw std::runtime_error(message); });
  }

  bool waitForRequests(size_t count) {
    return online_test::pumpUntil(*engine_, [&] { return server_.count() >= count; });
  }

  // The report's JSON text as the server received it.
  std::string reportJson() const {
    // The first logError request is the one read. If there is none the empty result fails to parse
    // as JSON, so a missing report cannot pass for an empty one.
    for (const auto& request : server_.received()) {
      if (request.action == "logError") return online_test::formField(request.body, "json").value();
    }
    return {};
  }

  brind_test::TempDir dir_;
  LoopbackServer server_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::optional<engine::DeviceInfo> device_;
  app::AppContext ctx_;
  online::CrashReports crash_;
  std::vector<std::string> fatal_;
  std::unique_ptr<ErrorLogger> logger_;
};

TEST_F(ErrorLoggerTest, TheStatusRequestNamesTheGame) {
  launch(kReportsOn);
  const auto request = server_.received().at(0);
  EXPECT_EQ(request.path, "/quorrin/gateway.php");
  // The space in the app name goes out as %20, not as the plus sign that form encoding also
  // allows.
  EXPECT_EQ(request.body, "action=getErrorStatus&game_name=Brindlewick%20HD");
  EXPECT_EQ(request.header("User-Agent"), "Quorrin Network Agent/1.00");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.header("Accept-Language"), "en-US");
}

struct StatusCase {
  const char* name;
  const char* status;
  engine::Platform platform;
  bool reporting, screenshots;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusTest : public ErrorLoggerTest, public testing::WithParamInterface<StatusCase> {};

// Reporting on means the next unhandled error is dealt with (no fatal course)
// and reported; off, it takes the engine's default course and nothing is sent.
TEST_P(StatusTest, TheServerSwitchesReportsOnAndOff) {
  const StatusCase& c = GetParam();
  launch(c.status, c.platform);
  EXPECT_EQ(logger_->reportingOn(), c.reporting);
  EXPECT_EQ(logger_->screenshotsOn(), c.screenshots);
  // The error is the same for every case, so the difference in outcome comes from the status reply
  // and the platform alone.
  raise("boom");
  if (c.reporting) {
    EXPECT_TRUE(fatal_.empty());
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(server_.actions(), (Actions{"getErrorStatus", "logError"}));
  } else {
    EXPECT_EQ(fatal_, std::vector<std::string>{"boom"});
    // There is no request to wait for, so the engine runs for a fixed time in which a stray report
    // would show. The single request counted is the status request.
    online_test::pumpFor(*engine_, 100ms);
    EXPECT_EQ(server_.count(), 1u);
  }
}

// The error member must be present and zero: ErrorOne and NoErrorMember stay off although both
// report switches are 1. iOS reads send_error_reports, while Android and Linux read the Android
// member. The screenshot switch is read apart from the report switch, so it can be on while
// reporting is off. A reply that is not a JSON object leaves both off.
INSTANTIATE_TEST_SUITE_P(
    Replies, StatusTest,
    testing::Values(
        StatusCase{"On", kReportsOn, engine::Platform::Linux, true, false},
        StatusCase{"OnWithScreenshots", kReportsAndScreenshotsOn, engine::Platform::Linux, true,
                   true},
        StatusCase{"TextsCountAsNumbers",
                   R"({"error":"0","send_error_reports_android":"1","send_error_screenshots":"1"})",
                   engine::Platform::Linux, true, true},
        StatusCase{"ErrorOne",
                   R"({"error":1,"send_error_reports":1,"send_error_reports_android":1})",
                   engine::Platform::Linux, false, false},
        StatusCase{"NoErrorMember", R"({"send_error_reports":1,"send_error_reports_android":1})",
                   engine::Platform::Linux, false, false},
        StatusCase{"AndroidReadsItsOwnSwitch",
                   R"({"error":0,"send_error_reports":1,"send_error_reports_android":0})",
                   engine::Platform::Android, false, false},
        StatusCase{"IosReadsTheOther",
                   R"({"error":0,"send_error_reports":1,"send_error_reports_android":0})",
                   engine::Platform::IOS, true, false},
        StatusCase{"IosIgnoresTheAndroidSwitch",
                   R"({"error":0,"send_error_reports":0,"send_error_reports_android":1})",
                   engine::Platform::IOS, false, false},
        StatusCase{"ScreenshotsAloneReportNothing", R"({"error":0,"send_error_screenshots":1})",
                   engine::Platform::Linux, false, true},
        StatusCase{"NotJson", "Service unavailable", engine::Platform::Linux, false, false},
        StatusCase{"NotAnObject", "[0,1,1]", engine::Platform::Linux, false, false},
        StatusCase{"Empty", "", engine::Platform::Linux, false, false}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(ErrorLoggerTest, ABrokenStatusReplyLeavesReportsOff) {
  server_.breakReply("getErrorStatus");
  engine_ = std::make_unique<engine::Engine>();
  engine_->setFatalHandler(
      [this](const engine::UnhandledError& e) { fatal_.push_back(e.message); });
  ctx_.services.engine = engine_.get();
  logger_ = std::make_unique<ErrorLogger>(ctx_, server_.url());
  logger_->load();
  ASSERT_TRUE(waitForRequests(1));
  online_test::pumpFor(*engine_, 100ms);
  raise("boom");
  EXPECT_FALSE(logger_->reportingOn());
  EXPECT_EQ(fatal_.size(), 1u);
}

TEST_F(ErrorLoggerTest, TheReportDescribesTheErrorTheDeviceAndTheStack) {
  launch(kReportsOn);
  logger_->errorLogVars()["scene"] = "menu";
  engine_->advance(1000);
  raise("bad & worse");
  ASSERT_TRUE(waitForRequests(2));

  const auto request = server_.received().at(1);
  EXPECT_EQ(request.path, "/quorrin/gateway.php");
  EXPECT_EQ(request.header("User-Agent"), "Quorrin Network Agent/1.00");
  const std::string json = reportJson();
  EXPECT_EQ(request.body, "action=logError&userid=0&json=" + protocol::formEscape(json));
  EXPECT_EQ(json.find('&'), std::string::npos);

  const auto report = nlohmann::ordered_json::parse(json);
  std::vector<std::string> members;
  for (const auto& [key, value] : report.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"errorMessage", "debugMessage", "fullTraceback",
                                               "environmentVars", "lang", "device_id",
                                               "device_name", "app_name", "app_version"}));
  EXPECT_EQ(report["errorMessage"], "bad amp; worse");
  EXPECT_TRUE(report["debugMessage"].is_string());
  EXPECT_FALSE(report["debugMessage"].get<std::string>().empty());
  EXPECT_EQ(report["lang"], "ru");
  EXPECT_EQ(report["device_id"], "0a1b2c3d");
  EXPECT_EQ(report["device_name"], "Test board");
  EXPECT_EQ(report["app_name"], "Brindlewick HD");
  EXPECT_EQ(report["app_version"], "1.6.5");
  EXPECT_EQ(report["environmentVars"]["scene"], "menu");
  EXPECT_GE(report["environmentVars"]["timeFromAppStart"].get<double>(), 1000);

  // From the handler's caller outwards: the engine's error path, not the logger.
  const auto& frames = report["fullTraceback"];
  ASSERT_TRUE(frames.is_array());
  ASSERT_FALSE(frames.empty());
  bool reachesTheEngine = false;
  for (const auto& frame : frames) {
    EXPECT_EQ(frame.get<std::string>().find("ErrorLogger"), std::string::npos) << frame;
    if (frame.get<std::string>().find("engine::Engine::") != std::string::npos) {
      reachesTheEngine = true;
    }
  }
  EXPECT_TRUE(reachesTheEngine);
}

TEST_F(ErrorLoggerTest, ATextThatIsNotUtf8IsStillReported) {
  launch(kReportsOn);
  // The byte 0xFF cannot occur in UTF-8, and nlohmann's dump() throws on such text by default, so
  // a report built without care for it would be lost.
  raise("bad byte \xff here");
  ASSERT_TRUE(waitForRequests(2));
  const auto report = nlohmann::json::parse(reportJson());
  // rfind() from position 0 can match only at the start, so this is a prefix test. What becomes of
  // the bad byte is left open.
  EXPECT_EQ(report["errorMessage"].get<std::string>().rfind("bad byte ", 0), 0u);
}

TEST_F(ErrorLoggerTest, OnlyTheFirstErrorOfALaunchIsReported) {
  launch(kReportsOn);
  raise("first");
  // Nothing is pumped between the two errors, so the logger has to step aside as soon as it has
  // handled the first, not when the server replies.
  raise("second");
  ASSERT_TRUE(waitForRequests(2));
  online_test::pumpFor(*engine_, 150ms);
  EXPECT_EQ(server_.actions(), (Actions{"getErrorStatus", "logError"}));
  EXPECT_EQ(nlohmann::json::parse(reportJson())["errorMessage"], "first");
  EXPECT_EQ(fatal_, std::vector<std::string>{"second"});  // the default course
}

TEST_F(ErrorLoggerTest, TheCrashServiceRecordsTheErrorWhereItIsPresent) {
  launch(kReportsOn, engine::Platform::Android);
  raise("boom");
  // Read straight after raise() with no pumping, so the record must be made while the error is
  // being handled and cannot depend on the report's reply.
  ASSERT_EQ(crash_.recorded().size(), 1u);
  const auto& record = crash_.recorded()[0];
  EXPECT_EQ(record.message, "boom");
  EXPECT_EQ(record.code, 0);
  ASSERT_EQ(record.frames.size(), 1u);
  EXPECT_EQ(record.frames[0].className, "boom");
  EXPECT_EQ(record.frames[0].method, "");
  EXPECT_EQ(record.frames[0].file, "errorLogger");
  EXPECT_EQ(record.frames[0].line, 0);
}

// A headless run draws only when a picture is asked for: the screenshot is
// one, so the current screen is drawn for it rather than an empty frame taken.
TEST_F(ErrorLoggerTest, AHeadlessRunDrawsTheScreenForTheScreenshot) {
  launch(kReportsAndScreenshotsOn);
  engine_->renderEveryFrame = false;
  // Frames drawn during launch() would otherwise count, and the check would pass without a draw
  // for the picture.
  renderer_->renders = 0;
  raise("boom");
  // The picture is taken within raise() itself, so it shows the screen as it was when the error
  // happened.
  EXPECT_EQ(renderer_->captures, 1);
  EXPECT_TRUE(renderer_->drawnBeforeCapture);
}

struct ScreenCase {
  // The window's size in pixels, then the size in pixels expected of the saved JPEG.
  int pixelWidth, pixelHeight;
  int savedWidth, savedHeight;
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.pixelWidth << 'x' << c.pixelHeight;
}

class ScreenshotTest : public ErrorLoggerTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenshotTest, IsSavedNoWiderThan1024UnitsAndUploadedAfterTheReportsReply) {
  const ScreenCase& c = GetParam();
  launch(kReportsAndScreenshotsOn, engine::Platform::Linux, c.pixelWidth, c.pixelHeight);
  server_.answer("logError", "77");
  raise("boom");
  EXPECT_EQ(renderer_->captures, 1);
  ASSERT_TRUE(waitForRequests(2));
  const double reportArrived = engine_->now();
  ASSERT_TRUE(waitForRequests(3));
  EXPECT_GE(engine_->now(), reportArrived + ErrorLogger::kUploadDelayMs);

  ASSERT_TRUE(logger_->screenshot());
  const auto file = *logger_->screenshot();
  EXPECT_EQ(file.parent_path(), dir_.path());
  const std::string prefix =
      std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight) + "_";
  EXPECT_EQ(file.filename().string().rfind(prefix, 0), 0u) << file;
  EXPECT_EQ(file.extension(), ".jpg");
  SDL_Surface* saved = IMG_Load(engine::utf8FromPath(file).c_str());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->w, c.savedWidth);
  EXPECT_EQ(saved->h, c.savedHeight);
  SDL_FreeSurface(saved);

  const auto upload = server_.received().at(2);
  EXPECT_EQ(upload.path, "/quorrin/uploader_error.php");
  EXPECT_EQ(upload.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(upload.header("id"), "77");
  EXPECT_EQ(upload.header("action"), "upload_image");
  EXPECT_EQ(upload.body, readFile(file));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenshotTest,
                         testing::Values(ScreenCase{1366, 768, 1024, 576},  // 16:9, shrunk
                                         ScreenCase{2732, 1536, 2048,
                                                    1151},  // 2x: 1366 units, 1536 × 1024/1366
                                         ScreenCase{1024, 768, 1024, 768}),  // 4:3 keeps its size
                         testing::PrintToStringParamName());

struct NoUploadCase {
  const char* name;
  const char* status;
  std::optional<std::string> reportReply;  // nothing: the reply breaks off
};
// How the case is named in the test list and in a failure's message.
void PrintTo(const NoUploadCase& c, std::ostream* os) {
  *os << c.name;
}

class NoUploadTest : public ErrorLoggerTest, public testing::WithParamInterface<NoUploadCase> {};

TEST_P(NoUploadTest, NothingIsUploadedWithoutAnIdOrAWishForScreenshots) {
  const NoUploadCase& c = GetParam();
  launch(c.status);
  // An empty string is a complete reply with nothing in it, so it has to be told apart from an
  // unset one.
  if (c.reportReply) {
    server_.answer("logError", *c.reportReply);
  } else {
    server_.breakReply("logError");
  }
  raise("boom");
  EXPECT_TRUE(fatal_.empty());  // handled all the same
  ASSERT_TRUE(waitForRequests(2));
  online_test::pumpFor(*engine_, 100ms);
  // The pumping before this lets the reply be handled, the jump takes the manual clock past the
  // moment an upload would be due, and the pumping after it gives the upload time to arrive.
  // Without the jump, a missing upload could just mean that the delay had not run out.
  engine_->advance(ErrorLogger::kUploadDelayMs + 100);
  online_test::pumpFor(*engine_, 150ms);
  EXPECT_EQ(server_.actions(), (Actions{"getErrorStatus", "logError"}));
}

// ScreenshotsOff has a usable id, so only the switch holds the upload back. The other cases want
// screenshots and fail on the id: zero, text, empty or never received.
INSTANTIATE_TEST_SUITE_P(
    Replies, NoUploadTest,
    testing::Values(NoUploadCase{"IdZero", kReportsAndScreenshotsOn, "0"},
                    NoUploadCase{"NotANumber", kReportsAndScreenshotsOn, "filed"},
                    NoUploadCase{"Empty", kReportsAndScreenshotsOn, ""},
                    NoUploadCase{"ReportFailed", kReportsAndScreenshotsOn, std::nullopt},
                    NoUploadCase{"ScreenshotsOff", kReportsOn, "77"}),
    [](const testing::TestParamInfo<NoUploadCase>& info) { return std::string(info.param.name); });

TEST(ScreenshotFileName, IsThePixelSizeAndTheLocalTimeWithoutLeadingZeros) {
  // The name uses local time, so the zone is fixed to make the expected digits the same on every
  // machine. tzset() makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  // The parts run together without padding: 2026, 1, 5, 3, 4, 9 become 202615349. The length
  // therefore varies, and names do not sort by time.
  EXPECT_EQ(online::screenshotFileName(1366, 768, 1767582249),  // 2026-01-05 03:04:09
            "1366x768_202615349.jpg");
  EXPECT_EQ(online::screenshotFileName(2048, 1536, 1798024830),  // 2026-12-23 11:20:30
            "2048x1536_20261223112030.jpg");
}

}  // namespace
