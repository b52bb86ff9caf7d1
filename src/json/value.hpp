#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varlo::json {

class Value;
struct Member;
using Array = std::vector<Value>;

// A generic JSON object. Members are unique by key and kept in byte order of their keys, which is
// the order in which they are written.
class Object {
 public:
  // Members are a vector of a type not yet complete here: everything that needs them whole is
  // defined after Member, which clang requires.
  Object();
  ~Object();
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Adds the member, or gives the member with that key the new value.
  void set(std::string key, Value value);
  template <class Pred>
  void eraseIf(Pred pred);

  const std::vector<Member>& members() const { return members_; }
  std::size_t size() const;
  bool empty() const;

  friend bool operator==(const Object& a, const Object& b);

 private:
  friend class Parser;
  // The `count` members at `members`, in the order they were read, moved into an object; among
  // equal keys the later one stands. `order` is scratch space, kept between calls.
  static Object fromReadOrder(Member* members, std::size_t count,
                              std::vector<std::uint32_t>& order);

  std::vector<Member> members_;
};

// One generic JSON value; numbers are held as doubles. A default-made value is null.
class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  bool asBool() const { return std::get<bool>(v_); }
  double asNumber() const { return std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const Array& asArray() const { return std::get<Array>(v_); }
  Array& asArray() { return std::get<Array>(v_); }
  const Object& asObject() const { return std::get<Object>(v_); }
  Object& asObject() { return std::get<Object>(v_); }

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member& a, const Member& b) = default;
};

inline Object::Object() = default;
inline Object::~Object() = default;
inline Object::Object(const Object&) = default;
inline Object::Object(Object&&) noexcept = default;
inline Object& Object::operator=(const Object&) = default;
inline Object& Object::operator=(Object&&) noexcept = default;

inline std::size_t Object::size() const {
  return members_.size();
}
inline bool Object::empty() const {
  return members_.empty();
}

template <class Pred>
void Object::eraseIf(Pred pred) {
  std::erase_if(members_, [&](const Member& m) { return pred(m.key, m.value); });
}

}  // namespace varlo::json
