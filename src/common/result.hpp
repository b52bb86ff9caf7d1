#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace varlo {

// What kind of failure an error is, where a caller acts on the kind; most are `other`.
enum class ErrorKind {
  other,
  // The connection was refused, or closed or reset before any reply (in the TLS handshake too):
  // nothing serves it yet.
  connectionRefused,
};

// An error travels as its text, and its kind; each layer wraps the cause in a message of its own
// and keeps the cause's kind.
class Error {
 public:
  explicit Error(std::string text, ErrorKind kind = ErrorKind::other)
      : text_(std::move(text)), kind_(kind) {}
  const std::string& text() const { return text_; }
  ErrorKind kind() const { return kind_; }

 private:
  std::string text_;
  ErrorKind kind_;
};

// Puts `arg` in place of the first "%s" of `format`; a format without "%s" stays as it is.
inline std::string fill(std::string_view format, std::string_view arg) {
  std::string out(format);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

// The cause wrapped in a layer's message, such as "Error performing GetGameSession request: %s".
inline Error wrap(std::string_view format, const Error& cause) {
  return Error(fill(format, cause.text()), cause.kind());
}

// A value, or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// The outcome of an operation that gives no value.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace varlo
