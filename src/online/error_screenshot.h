// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screenshot that goes with an error report: the screen as it was when the
// error escaped, no wider than 1024 content units, saved as a JPEG in the
// temporary directory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/services.h"

namespace online {

inline constexpr double kWidestScreenshotUnits = 1024;
inline constexpr double kScreenshotQuality = 0.65;

// 1024 / width for a content area wider than 1024 units, else 1.
double screenshotScale(double contentWidth);

// "<pixel width>x<pixel height>_<year><month><day><hour><minute><second>.jpg"
// in local time, the parts of the time stamp without leading zeros.
std::string screenshotFileName(int pixelWidth, int pixelHeight, int64_t epochSeconds);

// The image scaled by `scale` (below 1 shrinks it; 1 or more keeps it).
engine::CapturedImage scaledCapture(const engine::CapturedImage& image, double scale);

// Writes the image as a JPEG of the given quality (0..1); false when it cannot.
bool saveJpeg(const engine::CapturedImage& image, const std::filesystem::path& file,
              double quality);

}  // namespace online
