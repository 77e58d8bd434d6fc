#!/usr/bin/env bash
# Starts the real program under Xvfb in a fresh folder holding a default.txt, edits
# the flange width from the keyboard, presses RUN with the keyboard and checks what
# the program stored. Runs once in the C locale and once in a comma-decimal locale.
set -euo pipefail

program=$(realpath "$1")
for tool in Xvfb xdotool localedef; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is missing (scripts/setup-deps)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "end_to_end: $*"
  [ -f "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log"
  exit 1
}

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
}

make_comma_locale() {
  mkdir -p "$work/locale"
  localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null ||
    fail "could not build the de_DE.UTF-8 locale (package locales)"
  local sample
  sample=$(env LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 /usr/bin/printf '%.1f' 1.5)
  [ "$sample" = "1,5" ] || fail "the de_DE locale does not write a decimal comma ($sample)"
}

# run_case NAME ENV... : one session of the program in its own folder.
run_case() {
  local name=$1
  shift
  local folder="$work/$name"
  mkdir -p "$folder"
  printf '750,120,300,60,402,540,982\r\n400,25\r\n' >"$folder/default.txt"

  (cd "$folder" && exec env QT_QPA_PLATFORM=xcb "$@" "$program") >"$work/program.log" 2>&1 &
  program_pid=$!

  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^T beam with double rebar') ||
    fail "$name: no window appeared"
  window=$(echo "$window" | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep 0.3

  # Focus starts in the flange width; replace it, then Tab nine times to RUN.
  xdotool key --delay 40 ctrl+a BackSpace
  xdotool type --delay 40 '812.5'
  for _ in $(seq 9); do xdotool key --delay 40 Tab; done
  xdotool key --delay 40 space

  local expected
  expected=$(printf '812.5,120,300,60,402,540,982\r\n400,25\r\n' | od -c)
  for _ in $(seq 100); do
    [ "$(od -c <"$folder/default.txt")" = "$expected" ] && break
    sleep 0.1
  done
  [ "$(od -c <"$folder/default.txt")" = "$expected" ] ||
    fail "$name: default.txt holds $(od -c <"$folder/default.txt")"
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  echo "end_to_end: $name passed"
}

start_display
make_comma_locale
run_case c-locale LC_ALL=C
run_case comma-locale LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8
