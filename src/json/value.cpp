/*
 * Keeps an object's members in one vector, sorted by the bytes of their keys and with no key
 * twice. Lookups and single changes find their place by binary search, while members read in bulk
 * are sorted once and lose their earlier duplicates. Equality can therefore compare the vectors
 * pairwise, whatever order the members were added in.
 */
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

Object Object::fromReadOrder(Member* members, std::size_t count,
                             std::vector<std::uint32_t>& order) {
  // Ordered by key through their positions, so that each member moves only once.
  order.resize(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  auto byKey = [&](std::uint32_t a, std::uint32_t b) { return members[a].key < members[b].key; };
  if (count <= 32) {
    for (std::size_t i = 1; i < count; ++i) {
      const std::uint32_t moving = order[i];
      std::size_t hole = i;
      for (; hole > 0 && byKey(moving, order[hole - 1]); --hole) order[hole] = order[hole - 1];
      order[hole] = moving;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), byKey);
  }
  Object object;
  object.members_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Member& member = members[order[i]];
    // Both sorts are stable, so equal keys stay in read order and the last of a run wins: keys b,
    // a, b give order 1, 0, 2, and the b at 0 is skipped for the one at 2. The next key is still
    // intact here, because a member is moved only in its own turn.
    if (i + 1 < count && members[order[i + 1]].key == member.key) continue;
    object.members_.push_back(std::move(member));
  }
  return object;
}

bool operator==(const Object& a, const Object& b) {
  return a.members_ == b.members_;
}

bool operator==(const Value& a, const Value& b) {
  return a.v_ == b.v_;
}

}  // namespace varlo::json
