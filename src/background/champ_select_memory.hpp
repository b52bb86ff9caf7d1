#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lolclient/champion_summary.hpp"

namespace varlo::background {

// What the watcher keeps of one champion select: the bindings the client accepted, what the player
// was told of them, the lines logged, and the client's champion list where it was needed. The
// session cycle keeps it across its turns and lends it to each turn's watcher, so that a turn
// ending within a champion select (a line the console could not use, a failed request) neither
// sends those bindings again, over a key the player has changed in the client since, nor tells them
// again. It belongs to one client: a turn that finds another one (a client closed and opened again)
// starts afresh.
class ChampSelectMemory {
 public:
  // A turn has found the client at `port` with `token`: what was kept of another client is
  // forgotten. True when it is another client than the last turn's, or the first.
  bool ClientFound(std::string_view port, std::string_view token);
  // Champion select is over: the next one starts afresh.
  void Forget();

  // Whether the bindings that the client last accepted, as sent, are `plain` for `champion`.
  bool Accepted(std::int64_t champion, std::string_view plain) const;
  // The client has accepted `plain` for `champion`.
  void Accept(std::int64_t champion, std::string plain);

  // Whether the player was last told that `champion`'s own bindings (`ownFile`) or the default
  // ones were applied, and not that the client refused them since.
  bool Announced(std::int64_t champion, bool ownFile) const;
  // The player has been told so, and the window's title now says `title`.
  void Announce(std::int64_t champion, bool ownFile, std::string title);
  // The client refused the bindings for `champion`, and the window's title now says `title`, until
  // a patch is accepted and announced again.
  void Refuse(std::int64_t champion, bool ownFile, std::string title);
  // The window title's state for a turn that begins now: what was told last, or else ready.
  std::string Title() const;

  // Records that `line` is logged in this champion select: false when it was already.
  bool MarkLogged(const std::string& line);

  // The client's champion list, as the watcher asked for it to name a champion number that the
  // champion table does not know: asked once per champion select, empty when it could not be had.
  using Summary = std::vector<lolclient::LocalizedChampion>;
  // The list kept in this champion select; none before it was asked for.
  const Summary* ChampionSummary() const { return championSummary_ ? &*championSummary_ : nullptr; }
  void KeepChampionSummary(Summary summary) { championSummary_ = std::move(summary); }

 private:
  struct AcceptedBindings {
    std::int64_t champion = 0;
    std::string plain;
  };
  struct Announcement {
    std::int64_t champion = 0;
    bool ownFile = false;
    std::string title;
    bool refused = false;
  };

  std::optional<AcceptedBindings> accepted_;
  std::optional<Announcement> announced_;
  std::set<std::string> logged_;
  std::optional<Summary> championSummary_;
  // The client this memory belongs to; none before the first turn.
  std::optional<std::pair<std::string, std::string>> client_;
};

}  // namespace varlo::background
