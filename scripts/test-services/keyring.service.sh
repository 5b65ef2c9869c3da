# Sourced by with-services. Starts a private D-Bus session bus and a GNOME
# keyring daemon on it that offers the Secret Service, with its keyrings in a
# temporary folder and the login keyring unlocked with a fixed password. The
# machine's own session bus and keyrings are never touched.
#
# Exports for the tests:
#   DBUS_SESSION_BUS_ADDRESS      the private bus
#   NORVELLE_KEYRING_READY        1 when the Secret Service answers on it
# When the keyring cannot be started, NORVELLE_KEYRING_UNAVAILABLE says why,
# a line says so too, and the keyring test skips; the run goes on.

norvelle_keyring_start() {
    local tool
    for tool in dbus-daemon gnome-keyring-daemon; do
        command -v "$tool" >/dev/null 2>&1 || { norvelle_keyring_why="$tool is not installed"; return 1; }
    done

    local dir
    dir="$(mktemp -d "${TMPDIR:-/tmp}/norvelle-keyring.XXXXXX")" || return 1
    on_exit "rm -rf '$dir'"
    chmod 700 "$dir" || return 1
    mkdir -p "$dir/data" "$dir/runtime" "$dir/config" || return 1
    chmod 700 "$dir/runtime" || return 1

    local bus_info bus_address bus_pid
    bus_info="$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>"$dir/dbus.err")" ||
        { norvelle_keyring_why="the private session bus did not start: $(head -c 300 "$dir/dbus.err")"; return 1; }
    bus_address="$(printf '%s\n' "$bus_info" | sed -n 1p)"
    bus_pid="$(printf '%s\n' "$bus_info" | sed -n 2p)"
    [ -n "$bus_address" ] && [ -n "$bus_pid" ] || { norvelle_keyring_why="the private session bus gave no address"; return 1; }
    on_exit "kill $bus_pid 2>/dev/null"

    # The daemon keeps its keyrings under XDG_DATA_HOME and its control socket
    # under XDG_RUNTIME_DIR; both point into the temporary folder. --unlock
    # reads the login keyring's password from stdin and creates the keyring.
    printf 'norvelle' | DBUS_SESSION_BUS_ADDRESS="$bus_address" XDG_DATA_HOME="$dir/data" \
        XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.out" 2>&1 &
    local keyring_pid=$!
    on_exit "kill $keyring_pid 2>/dev/null; wait $keyring_pid 2>/dev/null"

    # Ready once the daemon owns the Secret Service name on the bus.
    local tries=0
    until DBUS_SESSION_BUS_ADDRESS="$bus_address" dbus-send --session --print-reply \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$keyring_pid" 2>/dev/null; then
            norvelle_keyring_why="the keyring daemon did not offer the Secret Service: $(tail -n 5 "$dir/keyring.out" | tr '\n' ' ')"
            return 1
        fi
        sleep 0.1
    done

    export DBUS_SESSION_BUS_ADDRESS="$bus_address"
    export NORVELLE_KEYRING_READY=1
    unset NORVELLE_KEYRING_UNAVAILABLE
}

norvelle_keyring_why=""
if ! norvelle_keyring_start; then
    export NORVELLE_KEYRING_UNAVAILABLE="${norvelle_keyring_why:-the keyring could not be started}"
    unset NORVELLE_KEYRING_READY
    echo "keyring.service: $NORVELLE_KEYRING_UNAVAILABLE; the keyring test will skip"
fi
unset -f norvelle_keyring_start
unset norvelle_keyring_why
