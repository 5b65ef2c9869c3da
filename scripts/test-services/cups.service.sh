# Sourced by with-services. Starts a private CUPS daemon for the printing
# tests: its own configuration, spool and log folders under one temporary
# folder, listening only on a domain socket there, with two raw queues whose
# devices are socket://127.0.0.1:<port> of a small sink. The sink stores every
# job it receives, byte for byte, as a file in the queue's own folder.
#
# Exports for the tests:
#   CUPS_SERVER                   the daemon's socket (read by libcups)
#   CUPS_SERVERROOT               an empty client folder, so the machine's own
#                                 client.conf and lpoptions do not interfere
#   NORVELLE_CUPS_SINK_DIR        <dir>/<queue name>/*.job, one file per job
#   NORVELLE_CUPS_DEFAULT_QUEUE   the daemon's default queue
#   NORVELLE_CUPS_SECOND_QUEUE    another queue
# When the daemon cannot be started nothing is exported, a line says why, and
# the tests that need it skip.

norvelle_cups_sink_program='
import os, socket, sys, threading

root, ready_path, names = sys.argv[1], sys.argv[2], sys.argv[3:]

def serve(server, folder):
    count = 0
    while True:
        conn, _ = server.accept()
        chunks = []
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                chunks.append(data)
        if not chunks:
            continue
        count += 1
        # Written aside and renamed, so a reader never sees half a job.
        name = "%06d.job" % count
        hidden = os.path.join(folder, "." + name)
        with open(hidden, "wb") as out:
            out.write(b"".join(chunks))
        os.rename(hidden, os.path.join(folder, name))

lines = []
threads = []
for name in names:
    folder = os.path.join(root, name)
    os.makedirs(folder, exist_ok=True)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    lines.append("%s %d\n" % (name, server.getsockname()[1]))
    thread = threading.Thread(target=serve, args=(server, folder), daemon=True)
    thread.start()
    threads.append(thread)

with open(ready_path + ".tmp", "w") as ready:
    ready.writelines(lines)
os.rename(ready_path + ".tmp", ready_path)
for thread in threads:
    thread.join()
'

norvelle_cups_start() {
    local default_queue=norvelle-receipts second_queue=norvelle-kitchen
    local sbin_path="$PATH:/usr/sbin:/sbin" tool
    for tool in cupsd lpadmin lpstat python3; do
        PATH="$sbin_path" command -v "$tool" >/dev/null 2>&1 || { echo "cups.service: $tool is not installed"; return 1; }
    done
    local cupsd_bin lpadmin_bin
    cupsd_bin="$(PATH="$sbin_path" command -v cupsd)"
    lpadmin_bin="$(PATH="$sbin_path" command -v lpadmin)"

    local dir
    dir="$(mktemp -d "${TMPDIR:-/tmp}/norvelle-cups.XXXXXX")" || return 1
    on_exit "rm -rf '$dir'"
    # The daemon's children run as lp and must reach the spool and TempDir.
    chmod 755 "$dir" || return 1
    mkdir -p "$dir/conf" "$dir/client" "$dir/spool" "$dir/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/sink" ||
        return 1

    local run_as=""
    if [ "$(id -u)" -eq 0 ]; then
        # cupsd runs no job as root.
        run_as=$'User lp\nGroup lp'
        chown lp "$dir/tmp" || return 1
        chmod 1777 "$dir/tmp" || return 1
    fi

    cat >"$dir/conf/cups-files.conf" <<EOF
$run_as
SystemGroup root
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
Printcap $dir/state/printcap
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
EOF

    cat >"$dir/conf/cupsd.conf" <<EOF
LogLevel warn
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
ErrorPolicy abort-job
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

    python3 -c "$norvelle_cups_sink_program" "$dir/sink" "$dir/sink.ready" "$default_queue" "$second_queue" \
        >"$dir/log/sink.log" 2>&1 &
    local sink_pid=$!
    on_exit "kill $sink_pid 2>/dev/null; wait $sink_pid 2>/dev/null"

    "$cupsd_bin" -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    local cupsd_pid=$!
    on_exit "kill $cupsd_pid 2>/dev/null; wait $cupsd_pid 2>/dev/null"

    local tries=0
    until [ -s "$dir/sink.ready" ] && lpstat -h "$dir/cups.sock" -r >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$cupsd_pid" 2>/dev/null || ! kill -0 "$sink_pid" 2>/dev/null; then
            echo "cups.service: the private daemon or its sink did not start"
            cat "$dir/log/cupsd.out" "$dir/log/error_log" "$dir/log/sink.log" 2>/dev/null | tail -n 20
            return 1
        fi
        sleep 0.1
    done

    local name port
    while read -r name port; do
        "$lpadmin_bin" -h "$dir/cups.sock" -p "$name" -v "socket://127.0.0.1:$port" -E \
            >>"$dir/log/lpadmin.log" 2>&1 ||
            { echo "cups.service: cannot add the queue $name"; cat "$dir/log/lpadmin.log"; return 1; }
    done <"$dir/sink.ready"
    "$lpadmin_bin" -h "$dir/cups.sock" -d "$default_queue" >>"$dir/log/lpadmin.log" 2>&1 ||
        { echo "cups.service: cannot set the default queue"; return 1; }

    # The machine's own choice of default printer must not leak into the tests.
    unset PRINTER LPDEST
    export CUPS_SERVER="$dir/cups.sock"
    export CUPS_SERVERROOT="$dir/client"
    export NORVELLE_CUPS_SINK_DIR="$dir/sink"
    export NORVELLE_CUPS_DEFAULT_QUEUE="$default_queue"
    export NORVELLE_CUPS_SECOND_QUEUE="$second_queue"
}

if ! norvelle_cups_start; then
    echo "cups.service: no private CUPS daemon; the tests that print will skip"
fi
unset -f norvelle_cups_start
unset norvelle_cups_sink_program
