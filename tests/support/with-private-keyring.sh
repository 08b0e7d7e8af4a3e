#!/bin/sh
# Runs a command in a D-Bus session of its own, as a desktop session is, but one that starts no
# service by itself: no Secret Service is there until the command starts one (PrivateKeyring
# runs a gnome-keyring-daemon with a keyring of its own), and no keyring prompt can come up, so
# that asking the keyring to unlock is answered as a cancelled prompt. HOME and the XDG folders
# are fresh and private, so that the user's own keyring is never touched.
set -eu
if [ -z "${KELVORA_PRIVATE_KEYRING:-}" ]; then
    config=$(mktemp "${TMPDIR:-/tmp}/kelvora-bus-XXXXXX")
    cat >"$config" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    status=0
    KELVORA_PRIVATE_KEYRING=1 dbus-run-session --config-file="$config" -- "$0" "$@" || status=$?
    rm -f "$config"
    exit "$status"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
"$@"
