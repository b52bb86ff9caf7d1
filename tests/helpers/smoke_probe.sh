#!/bin/sh
# A stand-in for the program that says what Varlo says but never sends the client anything: the
# smoke test (scripts/ci/smoke-test) must find that no key bindings arrived. With
# VARLO_SMOKE_PROBE=token it also shows the client's token, read from the client's command line,
# which the smoke test must find first.
if pgrep LeagueClientUx >/dev/null; then
  echo "Varlo is running. Enter a champion name to save current keybindings for that champion."
  if [ "${VARLO_SMOKE_PROBE:-}" = token ]; then
    ps -A -o args | sed -n 's/.*--remoting-auth-token=\([^ ]*\).*/\1/p'
  fi
else
  echo "Please open the League of Legends client"
fi
exec sleep 600
