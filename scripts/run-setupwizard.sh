#!/usr/bin/env bash
# The main job's demo (scripts/phone.sh run): the setup program on a virtual
# 800 x 480 display, against a sample root, a loopback redirect service and
# provisioning server and the provisioning stand-in, walked through three
# flows by its soft keys F1-F4. Every page shown is saved as a PNG:
#   demo-screens/redirect-on/      redirect service on: query, 302, common file
#                                  404, per-phone file 200, provisioning, result
#   demo-screens/redirect-off/     status pages, network pages with a dialog,
#                                  auto-provision page, checking, updating, result
#   demo-screens/network-changed/  a network setting saved, reboot, the program
#                                  started again (the next boot): updating, result
# plus the X display itself at the end of each flow (display-end.png) and the
# program's trace (setupwizard.log; traces never carry a password).
#   run-setupwizard.sh <build folder>
# Only 127.0.0.1 is used; the processes started here (the display, the
# server, the program and the provisioning stand-in it starts) are stopped
# by their process ids at the end.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$HERE/build}"
OUT="$HERE/demo-screens"
PROGRAM="$BUILD/setupwizard/setupwizard"
SAMPLE_ROOT="$BUILD/setupwizard/setupwizard_sample_root"
PENTROW="$BUILD/platform/pentrow/Pentrow.exx"
for f in "$PROGRAM" "$SAMPLE_ROOT" "$PENTROW"; do
  [ -x "$f" ] || { echo "== missing $f (scripts/phone.sh run builds it)" >&2; exit 1; }
done
for t in Xvfb xdotool import python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "== missing $t (scripts/phone.sh run installs it)" >&2; exit 1; }
done

WORK="$(mktemp -d /tmp/setupwizard-demo.XXXXXX)"
# Qt's runtime folder of its own (mode 0700), inside the work folder.
mkdir -m 700 "$WORK/xdg"
export XDG_RUNTIME_DIR="$WORK/xdg"
XVFB_PID="" SERVER_PID="" APP_PGID=""
cleanup() {
  [ -n "$APP_PGID" ] && kill -- "-$APP_PGID" 2>/dev/null || true
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The virtual display: the first free number from 90 on.
exec 3<> "$WORK/display"
Xvfb -displayfd 3 -screen 0 800x480x24 -nolisten tcp -nolisten unix-abstract >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$WORK/display")"
echo "== virtual display $DISPLAY (800 x 480)"

# The redirect service and provisioning server.
python3 "$HERE/setupwizard/tools/demo_server.py" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^READY ' "$WORK/server.log" 2>/dev/null && break; sleep 0.1; done
PORT="$(sed -n 's/^READY \([0-9]*\)$/\1/p' "$WORK/server.log")"
[ -n "$PORT" ] || { echo "== the demo server did not start" >&2; cat "$WORK/server.log" >&2; exit 1; }
SERVER="http://127.0.0.1:$PORT"
echo "== redirect service and provisioning server at $SERVER"

rm -rf "$OUT"
mkdir -p "$OUT"

# A sample root of its own for a flow: theme, menus, languages, fonts, the
# provisioning stand-in at /boot/bin/Pentrow.exx, configuration.
make_root() {
  local root="$1"; shift
  "$SAMPLE_ROOT" "$root" "$@" >/dev/null
  mkdir -p "$root/phone/resource/fonts" "$root/boot/bin" "$root/tmp"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
     "$root/phone/resource/fonts/" 2>/dev/null || true
  cp "$PENTROW" "$root/boot/bin/Pentrow.exx"
}

LOG="" SHOTS=""
FAILED_FLOWS=()
# Starts the program in a process group of its own.
start_program() {
  local root="$1"
  setsid env PHONE_ROOT="$root" PHONE_TRACE_LEVEL=3 PHONE_DEMO_SHOTS="$SHOTS" QT_QPA_PLATFORM=xcb \
    "$PROGRAM" >>"$LOG" 2>&1 &
  APP_PID=$!
  APP_PGID=$APP_PID
}

# Waits until page $1 has been shown $2 times in all (default 1).
wait_page() {
  local page="$1" count="${2:-1}" n
  for _ in $(seq 300); do
    n="$(grep -cF "[Page] shown: $page" "$LOG" || true)"
    [ "$n" -ge "$count" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  echo "== page $page did not show (see $LOG)" >&2
  return 1
}

# Waits for the result page of a flow: $1 on success, $2 on failure.
wait_result() {
  for _ in $(seq 400); do
    if grep -qF "[Page] shown: $1" "$LOG"; then sleep 0.3; echo "== result: $1"; return 0; fi
    if grep -qF "[Page] shown: $2" "$LOG"; then
      sleep 0.3; echo "== result: $2 (see $LOG)" >&2; FAILED_FLOWS+=("$(basename "$SHOTS")"); return 0
    fi
    sleep 0.1
  done
  echo "== no result page (see $LOG)" >&2
  return 1
}

# Presses a key on the program's window.
press() {
  local win
  win="$(xdotool search --pid "$APP_PID" 2>/dev/null | tail -n 1 || true)"
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key "$1"
  sleep 0.4
}

end_flow() {
  import -window root "$SHOTS/display-end.png"
  kill -- "-$APP_PGID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PGID=""
  echo "== $(basename "$SHOTS"): $(ls "$SHOTS"/*.png | wc -l) pictures in $SHOTS"
}

begin_flow() {
  SHOTS="$OUT/$1"
  mkdir -p "$SHOTS"
  LOG="$SHOTS/setupwizard.log"
  : >"$LOG"
}

# 1. Redirect service on: the flow asks the service, follows its 302, probes
#    the common file (404) and the per-phone file (200), hands the server to
#    the provisioning stand-in and shows the result.
begin_flow redirect-on
make_root "$WORK/redirect-on" RedirectEnable=1 "strServer=$SERVER"
start_program "$WORK/redirect-on"
wait_result zero_redirector_finish zero_redirector_failed
end_flow

# 2. Redirect off (VPN switched on: its status icon in the status bar):
#    status pages, the network pages with the WAN port dialog,
#    the auto-provision page, then checking, updating and the result.
begin_flow redirect-off
make_root "$WORK/redirect-off" RedirectEnable=0 VpnSwitch=1 "AutoProvisionServerURL=$SERVER/prov/"
start_program "$WORK/redirect-off"
wait_page zero_main
press F1; wait_page "OpenPage(zero_status_list.xml)"
press F3; wait_page CDlgStatusGeneral
press F1; wait_page "OpenPage(zero_status_list.xml)" 2
press Down; press Down; press F3; wait_page CDlgStatusNetwork
press F1; wait_page "OpenPage(zero_status_list.xml)" 3
press F1; wait_page zero_main 2
press F4; wait_page "OpenPage(zero_network_list.xml)"
press F3; wait_page CDlgNetworkWANPort
press F1; wait_page "OpenPage(zero_network_list.xml)" 2
press F4; wait_page "OpenPage(auto_provision_list.xml)"
press F3; wait_page CDlgAutoProvision
press F1; wait_page "OpenPage(auto_provision_list.xml)" 2
press F4; wait_result zero_updatefinish zero_updatefail
end_flow

# 3. Network changed: a VLAN setting saved, Next to provisioning reboots;
#    the program started again (the next boot) goes straight to updating.
begin_flow network-changed
make_root "$WORK/network-changed" RedirectEnable=0 "AutoProvisionServerURL=$SERVER/prov/"
start_program "$WORK/network-changed"
wait_page zero_main
press F4; wait_page "OpenPage(zero_network_list.xml)"
press Down; press F3; wait_page CDlgNetwork_VLAN
press Down; press F4; wait_page "OpenPage(zero_network_list.xml)" 2
press F4; wait_page "OpenPage(auto_provision_list.xml)"
press F4; wait_page zero_rebooting
status=0
wait "$APP_PID" || status=$?
APP_PGID=""
if [ "$status" -ne 3 ]; then echo "== the program ended with $status, not 3 (rebooted)" >&2; exit 1; fi
echo "== the device recorded the reboot; the program ended with 3 and starts again"
echo "---- next boot ----" >>"$LOG"
start_program "$WORK/network-changed"
wait_page zero_updating
wait_result zero_updatefinish zero_updatefail
end_flow

echo "== requests the server saw:"
grep '^REQ' "$WORK/server.log" | sed 's/^/   /'
if [ "${#FAILED_FLOWS[@]}" -gt 0 ]; then
  echo "== flows that ended on their failure page: ${FAILED_FLOWS[*]} (pictures in $OUT)" >&2
  exit 1
fi
echo "== every flow ran to its result; the pictures are in $OUT"
