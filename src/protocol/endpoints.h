// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The paths on the maker's server that the game posts to, each after the
// server's scheme and host. The server answers on exactly these.
namespace protocol {

// Registration, country, push token and the reminder notifications.
inline constexpr char kGatewayPath[] = "/brindlewick/gateway.php";
// Whether to report errors, and the reports themselves.
inline constexpr char kErrorGatewayPath[] = "/quorrin/gateway.php";
// A report's screenshot, the JPEG as the raw body.
inline constexpr char kErrorScreenshotPath[] = "/quorrin/uploader_error.php";
// The advertisement sequence.
inline constexpr char kAdSequencePath[] = "/marquell.php";
// Promotional codes.
inline constexpr char kRedemptionPath[] = "/vostrel/redeem_gateway.php";

}  // namespace protocol
