// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The advertising network's kit as the rotation sees it: start with an
// application key, say whether an advertisement of a type is ready, show one,
// start loading one.
//
// The real kits are services of the phone platforms; a desktop has none. The
// kit built here is a stand-in: it shows nothing and downloads nothing. It keeps
// a readiness flag per advertisement type (a load makes its type ready at once,
// a show uses it up) and records every request it was given, in order, so that
// what the rotation asked of the network can be read back.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace online {

// What a network reports about its advertisements ("loaded", "closed", ...).
struct AdEvent {
  std::string name;
  std::string type;
};
using AdEventHandler = std::function<void(const AdEvent&)>;

class AdNetworkKit {
 public:
  virtual ~AdNetworkKit() = default;
  virtual void start(const std::string& appKey, bool testMode, AdEventHandler handler) = 0;
  virtual bool isReady(const std::string& type) = 0;
  virtual void show(const std::string& type) = 0;
  virtual void load(const std::string& type) = 0;
};

// One request the stand-in kit was given.
struct AdRequest {
  std::string operation;  // "start", "isReady", "show", "load"
  std::string argument;   // the key for "start", else the advertisement type
  friend bool operator==(const AdRequest&, const AdRequest&) = default;
};

class DesktopAdKit : public AdNetworkKit {
 public:
  void start(const std::string& appKey, bool testMode, AdEventHandler handler) override;
  bool isReady(const std::string& type) override;
  void show(const std::string& type) override;
  void load(const std::string& type) override;

  // Makes a type ready or not, as if the network had (not) delivered one.
  void setReady(const std::string& type, bool ready) { ready_[type] = ready; }

  const std::vector<AdRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  bool started() const { return started_; }
  const std::optional<bool>& testMode() const { return testMode_; }

 private:
  std::vector<AdRequest> requests_;
  std::map<std::string, bool> ready_;
  bool started_ = false;
  std::optional<bool> testMode_;
  AdEventHandler handler_;
};

}  // namespace online
