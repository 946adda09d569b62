// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/write_ahead_log.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace app {
namespace {

// The log's layout: a 32-byte header (magic, format version, page size,
// checkpoint sequence, two salts, two checksum words) and frames of a 24-byte
// header (page number, database size after a commit or 0, the two salts,
// two checksum words) followed by one page. The checksums run on from the
// header through every frame, over 32-bit words read in the byte order the
// magic names.
constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr uint32_t kMagicLittle = 0x377f0682, kMagicBig = 0x377f0683;
constexpr uint32_t kFormatVersion = 3007000;

uint32_t bigEndian(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t littleEndian(const unsigned char* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

struct Checksum {
  uint32_t s0 = 0, s1 = 0;
  bool operator==(const Checksum&) const = default;
};

// The log's running checksum over `size` bytes (a multiple of 8).
Checksum runOn(Checksum sum, const unsigned char* data, size_t size, bool big) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint32_t x0 = big ? bigEndian(data + i) : littleEndian(data + i);
    const uint32_t x1 = big ? bigEndian(data + i + 4) : littleEndian(data + i + 4);
    sum.s0 += x0 + sum.s1;
    sum.s1 += x1 + sum.s0;
  }
  return sum;
}

Checksum stored(const unsigned char* at) {
  return {bigEndian(at), bigEndian(at + 4)};
}

std::vector<unsigned char> readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool validPageSize(uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

}  // namespace

bool isDamagedLog(const std::filesystem::path& log) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(log, ec)) return false;
  const std::vector<unsigned char> bytes = readAll(log);
  if (bytes.empty()) return false;
  if (bytes.size() < kHeaderSize) return true;

  const unsigned char* header = bytes.data();
  const uint32_t magic = bigEndian(header);
  if (magic != kMagicLittle && magic != kMagicBig) return true;
  const bool big = magic == kMagicBig;
  const uint32_t pageSize = bigEndian(header + 8);
  if (bigEndian(header + 4) != kFormatVersion || !validPageSize(pageSize)) {
    return true;
  }
  const Checksum headerSum = runOn({}, header, 24, big);
  if (headerSum != stored(header + 24)) return true;
  const uint32_t salt1 = bigEndian(header + 16), salt2 = bigEndian(header + 20);

  // Frames of this run carry the header's salts; frames with others are left
  // from an earlier run of the log, written over in part, and count for nothing.
  const size_t frameSize = kFrameHeaderSize + pageSize;
  bool broken = false;
  for (size_t at = kHeaderSize; at + frameSize <= bytes.size(); at += frameSize) {
    const unsigned char* frame = bytes.data() + at;
    // Each frame's checksum runs on from the one its predecessor stores, so
    // a frame can be checked on its own, past a damaged one; up to the first
    // that fails, the stored ones are the log's running checksum.
    const Checksum before = at == kHeaderSize ? headerSum : stored(frame - frameSize + 16);
    const Checksum sum =
        runOn(runOn(before, frame, 8, big), frame + kFrameHeaderSize, pageSize, big);
    const bool thisRun = bigEndian(frame + 8) == salt1 && bigEndian(frame + 12) == salt2;
    const bool checks = thisRun && bigEndian(frame) != 0 && sum == stored(frame + 16);
    if (checks && broken) return true;
    if (!checks) broken = true;
  }
  return false;
}

}  // namespace app
