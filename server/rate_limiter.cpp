// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/rate_limiter.h"

#include <algorithm>

namespace server {
namespace {
// Past this many addresses, the full buckets (addresses quiet long enough to
// have refilled) are dropped, so a scan of many addresses cannot grow the map
// without end.
constexpr size_t kForgetAbove = 10000;
}  // namespace

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
  if (!enabled()) return true;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kForgetAbove) forgetIdle(now);
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, seconds) * rate_);
    bucket.last = now;
  }
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void RateLimiter::forgetIdle(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double seconds = std::chrono::duration<double>(now - entry.second.last).count();
    return entry.second.tokens + seconds * rate_ >= burst_;
  });
}

}  // namespace server
