#!/bin/sh
# Runs a command inside a private D-Bus session whose Secret Service is a freshly unlocked
# gnome-keyring-daemon with its own empty home, so that tests never touch the user's keyring.
set -eu
if [ -z "${KELVORA_SECRET_SERVICE_TEST:-}" ]; then
    KELVORA_SECRET_SERVICE_TEST=1 exec dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'kelvora-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
gnome-keyring-daemon --start --components=secrets >/dev/null
"$@"
