// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/form_encoding.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
  std::string text;
  std::string escaped;
};

TEST(FormEncoding, EscapesEverythingButTheUnreservedCharacters) {
  const EscapeCase cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&=+?/#%", "%26%3D%2B%3F%2F%23%25"},
      {"{\"pt\":1,\"t\":86400}", "%7B%22pt%22%3A1%2C%22t%22%3A86400%7D"},
      {"line\r\nbreak", "line%0D%0Abreak"},
      {std::string("nul\0byte", 8), "nul%00byte"},
      // Cyrillic: every byte of the UTF-8 form, in capitals.
      {"Ёж", "%D0%81%D0%B6"},
      {"русский", "%D1%80%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9"},
  };
  for (const auto& c : cases) EXPECT_EQ(protocol::formEscape(c.text), c.escaped) << c.text;
}

// The bodies the game sent were escaped by libcurl; the servers read exactly
// those bytes, so every byte value still has to come out the same.
TEST(FormEncoding, EscapesEveryByteAsLibcurlDid) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    char* expected = curl_easy_escape(nullptr, &c, 1);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(protocol::formEscape(std::string(1, c)), expected) << "byte " << byte;
    curl_free(expected);
  }
}

TEST(FormEncoding, JoinsEscapedKeysAndValuesInTheGivenOrder) {
  EXPECT_EQ(protocol::formEncode({}), "");
  EXPECT_EQ(
      protocol::formEncode(
          {{"action", "getNewID"}, {"playerName", "Pixel 7 #143300"}, {"deviceID", "ab&c=d"}}),
      "action=getNewID&playerName=Pixel%207%20%23143300&deviceID=ab%26c%3Dd");
  EXPECT_EQ(protocol::formEncode({{"a key", "имя"}, {"empty", ""}}),
            "a%20key=%D0%B8%D0%BC%D1%8F&empty=");
}

}  // namespace
