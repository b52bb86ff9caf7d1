#!/bin/sh
# A stand-in for the program that says what Varlo says but never sends the client anything: the
# smoke test (scripts/ci/smoke-test) must find that no key bindings arrived.
if pgrep LeagueClientUx >/dev/null; then
  echo "Varlo is running. Enter a champion name to save current keybindings for that champion."
else
  echo "Please open the League of Legends client"
fi
exec sleep 600
