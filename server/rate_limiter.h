// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A per-address request-rate limit: a token bucket for each client address,
// refilled at `perSecond` up to `burst`. It is the one thing a server keeps in
// memory, and only to refuse floods; each copy behind a load balancer limits
// what reaches it.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // perSecond 0 switches the limit off.
  RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}

  bool allow(const std::string& address, Clock::time_point now = Clock::now());
  bool enabled() const { return rate_ > 0; }

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void forgetIdle(Clock::time_point now);

  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
