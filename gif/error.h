// An error as a value, for what can fail in gif/ and recorder/ (and their
// callers): none while all is well, else one line saying what failed and
// why. [[nodiscard]]: a call that can fail is looked at. No Qt.
#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace gif {

class [[nodiscard]] Error {
 public:
  Error() = default;  // none
  explicit Error(std::string message) : message_(std::move(message)) {}

  bool ok() const { return message_.empty(); }
  // The line; empty where there is no error.
  const std::string& message() const { return message_; }

  friend std::ostream& operator<<(std::ostream& out, const Error& e) { return out << e.message_; }

 private:
  std::string message_;
};

}  // namespace gif
