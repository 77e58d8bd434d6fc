#!/usr/bin/env bash
# Milliseconds from start to the first visible window, for tbeam and for a plain Qt
# window with the same controls, under a private Xvfb.
#   bench/startup_time.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-10}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb

# time_to_window PROGRAM TITLE_REGEX: the median over the runs.
time_to_window() {
  local times=()
  for _ in $(seq "$runs"); do
    local folder
    folder=$(mktemp -d -p "$work")
    printf '750,120,300,60,402,540,982\r\n400,25\r\n' >"$folder/default.txt"
    local start end
    start=$(date +%s%N)
    (cd "$folder" && exec "$1" >/dev/null 2>&1) &
    local pid=$!
    until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do :; done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

echo "plain window: $(time_to_window "$build/bench/plain_window" '^Plain window') ms"
echo "tbeam:        $(time_to_window "$build/ui/tbeam" '^T beam with double rebar') ms"
