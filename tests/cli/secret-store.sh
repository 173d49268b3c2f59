#!/usr/bin/env bash
# Runs the secret-store contract, and "Forget Paired iPads…" of the Settings window,
# against the Secret Service, in a throwaway D-Bus session with a fresh gnome-keyring in a
# temporary HOME: never the user's keyring.
set -euo pipefail
build=$(dirname "$DEVTOOL")
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then echo "skipped: $tool is missing"; exit 0; fi
done

home=$(mktemp -d /tmp/kestrune-keyring.XXXXXX)
trap 'rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home" 2>/dev/null; } || true' EXIT
mkdir -m 700 -p "$home/run"

HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config \
  dbus-run-session -- bash -c '
    set -euo pipefail
    # The password unlocks (and first creates) the login keyring without a prompt.
    printf "kestrune-test" | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null
    KESTRUNE_TEST_SECRET_SERVICE=1 "$1/test_platform" --gtest_filter="SecretStore.SecretService*" \
      --gtest_brief=1 | tee "$HOME/out"
    grep -q "1 test" "$HOME/out" && ! grep -q SKIPPED "$HOME/out"
    KESTRUNE_TEST_SECRET_SERVICE=1 "$1/test_app" --gtest_filter="ForgetAgainstKeyring.*" \
      --gtest_brief=1 | tee "$HOME/out"
    grep -q "1 test" "$HOME/out" && ! grep -q SKIPPED "$HOME/out"
  ' bash "$build"
