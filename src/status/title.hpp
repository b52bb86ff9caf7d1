#pragma once

#include <string>
#include <string_view>

namespace varlo::status {

// A player keeps Varlo's console window minimized beside the game client, so its title, the text
// of its taskbar button, tells what Varlo is doing: "Varlo <version> - <state>".

inline constexpr std::string_view kWaitingForClient = "waiting for the League of Legends client";
inline constexpr std::string_view kCannotReadClient = "cannot read the League of Legends client";
inline constexpr std::string_view kReady = "ready";

// The whole title for `state`.
std::string TitleText(std::string_view state);

// Shows `state` in the window's title (see platform::setWindowTitle), unless it is shown already.
// Any thread.
void Show(std::string_view state);

// The state shown last; empty before the first.
std::string Shown();

}  // namespace varlo::status
