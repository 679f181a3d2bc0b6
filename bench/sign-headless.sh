#!/usr/bin/env bash
# A headless live sign as it runs a real matrix: a board of 192 × 16 dots
# (576 pixels wide) at 25 ms a column, 40 frames a second, sent as DDP to a
# receiver on loopback that drops them. After a few seconds to settle, it
# reports the sign's CPU time over the seconds measured, as a share of one
# core and per frame, and at the end its proportional set size (PSS: its own
# memory plus its share of the pages it shares with other processes, which
# moves with what else runs) and its private memory. CPU time and memory are
# read from /proc. Usage: bench/sign-headless.sh [sign program] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

sign=${1:-build-bench/sign/dotticker-sign}
seconds=${2:-30}
[ -x "$sign" ] || { echo "sign-headless: $sign is missing; build it first" >&2; exit 1; }

receiver_pid=
sign_pid=
cleanup() {
    for pid in $sign_pid $receiver_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# A DDP receiver that drops what it gets; it prints the port it took.
port_file=$(mktemp)
python3 -c '
import socket, sys
receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
receiver.bind(("127.0.0.1", 0))
print(receiver.getsockname()[1], flush=True)
while True:
    receiver.recv(65536)
' >"$port_file" &
receiver_pid=$!
for _ in $(seq 50); do
    [ -s "$port_file" ] && break
    sleep 0.1
done
port=$(<"$port_file")
rm -f "$port_file"

# CPU time of a process in clock ticks: user plus system (fields 14 and 15;
# the command name in field 2 is cut off first, as it may hold blanks).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

"$sign" --headless --width 576 --rows 16 --interval 25 --fps 40 --ddp "127.0.0.1:$port" \
    --line "東京 12:34 発 快速 横浜方面" --line "Platform 3: mind the gap" >/dev/null 2>&1 &
sign_pid=$!
sleep 3
kill -0 "$sign_pid" 2>/dev/null || { echo "sign-headless: the sign did not run" >&2; exit 1; }
cpu_start=$(cpu_ticks "$sign_pid")
sleep "$seconds"
cpu_end=$(cpu_ticks "$sign_pid")
pss=$(awk '/^Pss:/ { print $2 }' "/proc/$sign_pid/smaps_rollup")
private=$(awk '/^Private_(Clean|Dirty):/ { sum += $2 } END { print sum }' "/proc/$sign_pid/smaps_rollup")

awk -v ticks=$((cpu_end - cpu_start)) -v hertz="$(getconf CLK_TCK)" -v seconds="$seconds" -v pss="$pss" \
    -v private="$private" -v sign="$sign" '
BEGIN {
    cpu = ticks / hertz
    printf "| %s | %d s | %.2f %% | %.3f ms | %.1f MiB | %.1f MiB |\n", sign, seconds, 100 * cpu / seconds,
           1000 * cpu / (seconds * 40), pss / 1024, private / 1024
}'
