#!/usr/bin/env bash
# Runs the stream-title test against an Icecast server of its own: icecast2 on
# 127.0.0.1 with a configuration and logs in a scratch folder, and ffmpeg feeding
# it a sine wave as MP3 (Icecast takes title updates for MP3 mounts). Exits 77
# (skipped) with a line saying why when the server or the source cannot be had.
set -u
qt_tests=$1
for tool in icecast2 ffmpeg curl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (icecast2, ffmpeg, curl)"; exit 77; }
done
ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libmp3lame || { echo "SKIP: ffmpeg has no MP3 encoder"; exit 77; }

dir=$(mktemp -d)
chmod 755 "$dir"
mkdir -p "$dir/log"
cleanup() {
  [ -n "${source_pid:-}" ] && kill "$source_pid" 2>/dev/null
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A free port: the kernel's pick for a socket bound and closed at once.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=src$$pw
mount=/scandeck.mp3
cat >"$dir/icecast.xml" <<CONF
<icecast>
  <limits><clients>10</clients><sources>2</sources></limits>
  <authentication>
    <source-password>$password</source-password>
    <admin-user>admin</admin-user>
    <admin-password>adm$$pw</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>$dir/log</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog><loglevel>3</loglevel></logging>
  <security><chroot>0</chroot></security>
</icecast>
CONF
# Icecast refuses to run as root: drop to nobody when the test is root.
run=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 777 "$dir/log"
  chmod 644 "$dir/icecast.xml"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${run[@]}" icecast2 -c "$dir/icecast.xml" >"$dir/log/stdout" 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/status-json.xsl" && break; sleep 0.1; done
curl -s -o /dev/null "http://127.0.0.1:$port/status-json.xsl" || { echo "SKIP: icecast2 did not start"; cat "$dir/log/"*; exit 77; }

ffmpeg -hide_banner -loglevel error -re -f lavfi -i sine=frequency=440:sample_rate=22050 -c:a libmp3lame -b:a 32k \
  -content_type audio/mpeg -f mp3 "icecast://source:$password@127.0.0.1:$port$mount" 2>"$dir/log/source" &
source_pid=$!
for _ in $(seq 100); do curl -s "http://127.0.0.1:$port/status-json.xsl" | grep -q "$mount" && break; sleep 0.1; done
curl -s "http://127.0.0.1:$port/status-json.xsl" | grep -q "$mount" || { echo "FAIL: the source did not reach $mount"; cat "$dir/log/error.log"; exit 1; }

SCANDECK_ICECAST_PORT=$port SCANDECK_ICECAST_MOUNT=$mount SCANDECK_ICECAST_PASSWORD=$password \
  SCANDECK_ICECAST_PID=$server_pid QT_QPA_PLATFORM=offscreen \
  "$qt_tests" --gtest_filter='IcecastServer.*'
rc=$?
[ $rc -eq 0 ] || tail -20 "$dir/log/error.log"
exit $rc
