#include "lolclient/event_socket.hpp"

#include "json/json.hpp"

namespace varlo::lolclient {
namespace {

constexpr double kEventMessage = 8;

std::optional<ClientEvent::Type> eventType(std::string_view text) {
  if (text == "Create") return ClientEvent::Type::Create;
  if (text == "Update") return ClientEvent::Type::Update;
  if (text == "Delete") return ClientEvent::Type::Delete;
  return std::nullopt;
}

const std::string* stringMember(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value && value->kind() == json::Value::Kind::String ? &value->asString() : nullptr;
}

}  // namespace

std::string SubscribeMessage(std::string_view topic) {
  json::Writer writer;
  writer.raw("[5,");
  writer.text(topic);
  writer.raw(']');
  auto text = writer.finish();
  return text ? std::move(*text) : std::string();
}

std::optional<ClientEvent> ParseEventMessage(std::string_view message) {
  auto parsed = json::parse(message, json::ReadMode::Strict);
  if (!parsed || parsed->kind() != json::Value::Kind::Array) return std::nullopt;
  const json::Array& parts = parsed->asArray();
  if (parts.size() != 3 || parts[0].kind() != json::Value::Kind::Number ||
      parts[0].asNumber() != kEventMessage || parts[1].kind() != json::Value::Kind::String ||
      parts[2].kind() != json::Value::Kind::Object) {
    return std::nullopt;
  }
  const json::Object& payload = parts[2].asObject();
  const std::string* type = stringMember(payload, "eventType");
  const std::string* uri = stringMember(payload, "uri");
  if (!type || !uri) return std::nullopt;
  auto known = eventType(*type);
  if (!known) return std::nullopt;
  return ClientEvent{parts[1].asString(), *uri, *known};
}

EventSocket::EventSocket(std::unique_ptr<platform::WebSocket> socket)
    : socket_(std::move(socket)), reader_([this] { read(); }) {}

EventSocket::~EventSocket() {
  socket_->close();
  reader_.join();
}

void EventSocket::read() {
  for (;;) {
    auto message = socket_->receive();
    std::lock_guard lock(mutex_);
    if (!message || !*message) {
      closedBecause_ =
          message ? std::string("the client closed the event socket") : message.error().text();
      changed_.notify_all();
      return;
    }
    auto event = ParseEventMessage(**message);
    if (!event) continue;
    if (pending_.size() == kMaxPendingEvents) pending_.pop_front();
    pending_.push_back(std::move(*event));
    changed_.notify_all();
  }
}

EventWait EventSocket::Wait(std::chrono::milliseconds timeout, const platform::StopSignal& stop) {
  {
    std::lock_guard lock(mutex_);
    stopRaised_ = false;  // this wait's signal alone counts
  }
  // The wake takes this socket's lock under the signal's: the signal is never asked for while
  // this lock is held.
  auto watch = stop.watch([this] {
    std::lock_guard lock(mutex_);
    stopRaised_ = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  auto ended = [this] { return !pending_.empty() || stopRaised_ || closedBecause_.has_value(); };
  if (timeout == std::chrono::milliseconds::max()) {
    changed_.wait(lock, ended);
  } else {
    changed_.wait_for(lock, timeout, ended);
  }
  EventWait result;
  if (stopRaised_) {
    result.outcome = EventWait::Outcome::stopped;
  } else if (!pending_.empty()) {
    result.outcome = EventWait::Outcome::events;
    result.events.assign(std::make_move_iterator(pending_.begin()),
                         std::make_move_iterator(pending_.end()));
    pending_.clear();
  } else if (closedBecause_) {
    result.outcome = EventWait::Outcome::closed;
  }
  return result;
}

bool EventSocket::Closed() const {
  std::lock_guard lock(mutex_);
  return closedBecause_.has_value();
}

std::string EventSocket::ClosedBecause() const {
  std::lock_guard lock(mutex_);
  return closedBecause_.value_or(std::string());
}

}  // namespace varlo::lolclient
