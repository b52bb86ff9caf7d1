# Shared by the scripts: install the Debian packages that are missing, and nothing else.

# need_packages PACKAGE... installs with apt-get whichever of the packages is not installed yet.
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What building Varlo and its tests needs on Debian 12.
build_packages=(
  ca-certificates cmake g++ make pkgconf procps
  googletest libgtest-dev libgmock-dev
  libcurl4-openssl-dev libutf8proc-dev libcpp-httplib-dev libssl-dev openssl
  nlohmann-json3-dev
)

# What building the fuzz targets adds: clang with libFuzzer and the sanitizer runtimes.
fuzz_packages=(clang-14 libclang-rt-14-dev)

# What cross-building the Windows program and running its tests under Wine needs; tmux is the
# terminal on which the console tests type.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 openssl tmux)

# What making the Windows release zip needs (scripts/release): the cross-compiler, CMake with CPack,
# and googletest's sources, which the Windows build's test programs are configured from.
release_packages=(ca-certificates cmake make googletest g++-mingw-w64-x86-64-posix)
