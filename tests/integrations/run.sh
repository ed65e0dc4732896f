#!/usr/bin/env bash
# The stream-title test against an icecast2 of its own fed a sine wave as MP3 by
# ffmpeg (Icecast takes title updates for MP3 mounts). Exits 77 (skipped) with a line
# saying why when the server or the source cannot be had.
set -u
qt_tests=$1
for tool in icecast2 ffmpeg curl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libmp3lame || { echo "SKIP: ffmpeg has no MP3 encoder"; exit 77; }
. "$(dirname "$0")/../support/icecast_server.sh"
dir=$(mktemp -d)
trap 'kill ${source_pid:-} ${icecast_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
port=$(free_port) password=src$$pw mount=/scandeck.mp3
start_icecast_server "$dir" "$port" "$password" || { echo "SKIP: icecast2 did not start"; exit 77; }
ffmpeg -hide_banner -loglevel error -re -f lavfi -i sine=frequency=440:sample_rate=22050 -c:a libmp3lame -b:a 32k \
  -content_type audio/mpeg -f mp3 "icecast://source:$password@127.0.0.1:$port$mount" 2>"$dir/log/source" &
source_pid=$!
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/status-json.xsl" | grep -q "$mount" && break; sleep 0.1; done
curl -s "http://127.0.0.1:$port/status-json.xsl" | grep -q "$mount" || { echo "FAIL: no source on $mount"; cat "$dir/log/"*; exit 1; }
SCANDECK_ICECAST_PORT=$port SCANDECK_ICECAST_MOUNT=$mount SCANDECK_ICECAST_PASSWORD=$password \
  SCANDECK_ICECAST_PID=$icecast_pid QT_QPA_PLATFORM=offscreen "$qt_tests" --gtest_filter='IcecastServer.*' ||
  { tail -20 "$dir/log/error.log"; exit 1; }
