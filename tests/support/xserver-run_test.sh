#!/bin/sh
# The window tests' X server launcher: the command's status, a display it
# can use, an error (not a wait) when the server cannot start, nothing left
# behind, and no lost start when the launcher itself is held up while the
# server comes up (what made xvfb-run wait for ever on a loaded machine).
set -u
run="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

TMPDIR="$tmp" timeout 60 "$run" -- sh -c 'xdpyinfo >/dev/null || exit 9; exit 3'
[ $? -eq 3 ] || fail "the command's status (3) with a usable display"

TMPDIR="$tmp" timeout 60 "$run" -no-such-option -- true 2>"$tmp/err"
status=$?
[ $status -eq 1 ] || fail "a server that cannot start ends the launcher with 1, not $status"
grep -q "Xvfb did not start" "$tmp/err" || fail "a server that cannot start is said"

[ -z "$(ls "$tmp" | grep xserver-run)" ] || fail "the launcher's folder is removed"

# The launcher held up (stopped) as soon as its server exists, while the
# server comes up, then let go: the command runs. The server the launcher
# starts stops the launcher itself before it becomes the real server, so
# the hold always lands there; stopped, the launcher cannot end before it
# is let go (a hold from here raced the launcher, which could have run the
# command and ended by then).
mkdir "$tmp/held" || exit 1
cat >"$tmp/held/Xvfb" <<EOF
#!/bin/sh
kill -STOP \$PPID && echo \$PPID >"$tmp/launcher"
exec $(command -v Xvfb) "\$@"
EOF
chmod +x "$tmp/held/Xvfb"
TMPDIR="$tmp" PATH="$tmp/held:$PATH" timeout 60 "$run" -- sh -c 'xdpyinfo >/dev/null && echo ran' >"$tmp/out" &
timed=$!
for _ in $(seq 300); do
  [ -s "$tmp/launcher" ] && break
  sleep 0.1
done
if [ -s "$tmp/launcher" ]; then
  sleep 2
  kill -CONT "$(cat "$tmp/launcher")"
else
  fail "the launcher starts its server"
fi
wait $timed
[ "$(cat "$tmp/out")" = ran ] || fail "a launcher held up while its server starts still runs the command"

# A server that misses the first SIGTERM (it came just before the server
# went to sleep, which it then does until its next timer) is still ended.
mkdir "$tmp/deaf" || exit 1
cat >"$tmp/deaf/Xvfb" <<'EOF'
#!/bin/sh
terms=0
trap 'terms=$((terms + 1)); [ $terms -ge 2 ] && exit 0' TERM
echo 99 >&3
exec 3>&-
while :; do
  sleep 1 >/dev/null 2>&1 &
  wait $!
done
EOF
chmod +x "$tmp/deaf/Xvfb"
TMPDIR="$tmp" PATH="$tmp/deaf:$PATH" timeout 30 "$run" -- true
status=$?
[ $status -eq 0 ] || fail "a server that missed the first SIGTERM is ended, the launcher answers 0, not $status"

exit $failed
