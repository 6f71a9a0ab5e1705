#!/usr/bin/env bash
# Start-up of the desktop program as a technician sees it, on a virtual display: how long from
# the start until the password dialog is on screen, and from Enter in the password dialog until
# the main window is. Each run starts with a fresh settings folder (no password set yet, so
# Enter accepts the empty one) against the simulated controller.
#
#   bench/startup.sh BUILD_DIR [RUNS]      (needs xvfb-run and xdotool; runs itself under Xvfb)
set -euo pipefail

build=${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}
runs=${2:-5}
window="$build/src/app/tarnovexa"
sim="$build/tools/sim/tarnovexa-sim"
for tool in "$window" "$sim"; do
  [ -x "$tool" ] || { echo "startup: $tool is not built" >&2; exit 1; }
done
if [ -z "${TARNOVEXA_STARTUP_ON_XVFB:-}" ]; then
  exec env TARNOVEXA_STARTUP_ON_XVFB=1 xvfb-run -a -s '-screen 0 1280x900x24' "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  [ -n "${simulator:-}" ] && kill "$simulator" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

link="$work/link"
"$sim" --link "$link" --compartments 9 >"$work/sim.out" 2>&1 &
simulator=$!
for _ in $(seq 100); do
  grep -q '^ready' "$work/sim.out" 2>/dev/null && break
  sleep 0.05
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until a window whose title matches is mapped; prints the time it was first seen.
# xdotool answers in a few milliseconds, which is the resolution of these figures.
seen_at() {
  local title=$1 deadline=$(($(now_ms) + 20000))
  while ! xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    [ "$(now_ms)" -lt "$deadline" ] || { echo "startup: no window '$title'" >&2; cat "$work"/window*.out >&2; return 1; }
  done
  now_ms
}

# After Enter: when the dialog has gone and when the main window is up. The dialog pauses half a
# second as it closes, by design; the main window is built in that pause.
after_enter() {
  local gone=0 deadline=$(($(now_ms) + 20000)) t
  while :; do
    t=$(now_ms)
    [ "$t" -lt "$deadline" ] || { echo "startup: no main window" >&2; cat "$work"/window*.out >&2; return 1; }
    if [ "$gone" -eq 0 ] && ! xdotool search --onlyvisible --name '^Tarnovexa - Password$' >/dev/null 2>&1; then
      gone=$t
    fi
    if xdotool search --onlyvisible --name 'Sondrelix Measurement System' >/dev/null 2>&1; then
      [ "$gone" -ne 0 ] || gone=$t
      echo "$gone $t"
      return 0
    fi
  done
}

printf '%-4s %14s %28s %30s\n' run "dialog (ms)" "main window after Enter (ms)" "main window after dialog (ms)"
for run in $(seq "$runs"); do
  config="$work/config$run"
  data="$work/data$run"
  mkdir -p "$config" "$data"
  started=$(now_ms)
  TARNOVEXA_CONFIG_DIR="$config" TARNOVEXA_DATA_DIR="$data" \
    "$window" --device COM1="$link" >"$work/window$run.out" 2>&1 &
  program=$!
  dialog=$(seen_at '^Tarnovexa - Password$')
  xdotool search --onlyvisible --name '^Tarnovexa - Password$' windowfocus --sync 2>/dev/null || true
  entered=$(now_ms)
  xdotool key Return
  read -r gone main < <(after_enter)
  printf '%-4s %14d %28d %30d\n' "$run" $((dialog - started)) $((main - entered)) $((main - gone))
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
done
