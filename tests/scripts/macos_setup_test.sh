#!/usr/bin/env bash
# scripts/ci/macos-setup against a stand-in Homebrew on a runner image that carries some of the
# formulas already, and another formula's pkg-config, with which pkgconf conflicts as it did on
# the runners: only the missing formulas are asked for, and the setup succeeds.
set -euo pipefail
setup=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/brew" <<'BREW'
#!/usr/bin/env bash
case "$1" in
  list) [ "$3" = googletest ] || [ "$3" = openssl@3 ] ;;
  install)
    shift
    echo "$*" >>"$(dirname "$0")/../installed"
    for formula in "$@"; do
      if [ "$formula" = pkgconf ]; then
        echo "Error: Cannot install pkgconf because conflicting formulae are installed." >&2
        echo "  pkg-config@0.29.2: because both install \`pkg-config\` binaries" >&2
        exit 1
      fi
    done ;;
  *) exit 1 ;;
esac
BREW
printf '#!/bin/sh\necho 0.29.2\n' >"$scratch/bin/pkg-config"
chmod +x "$scratch/bin/brew" "$scratch/bin/pkg-config"
PATH=$scratch/bin:/usr/bin:/bin "$setup"
installed=$(cat "$scratch/installed" 2>/dev/null || true)
if [ "$installed" != "utf8proc cpp-httplib nlohmann-json" ]; then
  echo "asked Homebrew to install: $installed" >&2
  exit 1
fi
