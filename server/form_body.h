// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Form bodies as the game posts them: name=value pairs joined with "&", each
// part percent-escaped ("+" also stands for a space).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

std::string percentDecode(std::string_view text);

class FormBody {
 public:
  explicit FormBody(std::string_view body);
  // The first value of `name`; nothing when the field is absent.
  std::optional<std::string> field(const std::string& name) const;
  std::string value(const std::string& name) const { return field(name).value_or(""); }

 private:
  std::multimap<std::string, std::string> fields_;
};

}  // namespace server
