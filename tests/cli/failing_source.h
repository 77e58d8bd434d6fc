#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>

#include "cli/byte_stream.h"

namespace tbeam::test {

// Hands out its text, then fails with EIO.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string text) : text_(std::move(text)) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    if (text_.empty()) {
      return -1;
    }
    const std::size_t count = std::min(size, text_.size());
    text_.copy(buffer, count);
    text_.erase(0, count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::error_code error() const override { return std::make_error_code(std::errc::io_error); }

 private:
  std::string text_;
};

}  // namespace tbeam::test
