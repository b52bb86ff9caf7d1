#include "json/value.hpp"

#include <algorithm>

namespace varlo::json {

namespace {

bool keyLess(const Member& m, std::string_view key) {
  return std::string_view(m.key) < key;
}

}  // namespace

const Value* Object::find(std::string_view key) const {
  auto at = std::lower_bound(members_.begin(), members_.end(), key, keyLess);
  return at != members_.end() && at->key == key ? &at->value : nullptr;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object&>(*this).find(key));
}

void Object::set(std::string key, Value value) {
  auto at = std::lower_bound(members_.begin(), members_.end(), std::string_view(key), keyLess);
  if (at != members_.end() && at->key == key) {
    at->value = std::move(value);
  } else {
    members_.insert(at, Member{std::move(key), std::move(value)});
  }
}

Object Object::adoptSorted(std::vector<Member> members) {
  Object object;
  object.members_ = std::move(members);
  return object;
}

bool operator==(const Object& a, const Object& b) {
  return a.members_ == b.members_;
}

bool operator==(const Value& a, const Value& b) {
  return a.v_ == b.v_;
}

}  // namespace varlo::json
