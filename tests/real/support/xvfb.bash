# Shared by the real-window scripts and the benchmarks: a private Xvfb for the script, polling waits,
# background programs that are stopped when the script ends, and readable failures.
# Source it; then call start_xvfb. Needs Xvfb and xdpyinfo (packages xvfb, x11-utils).

# In memory where the machine has it: a capture or a screenshot written to a busy disk can stall.
gq_work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
gq_pids=()
gq_servers=0

gq_cleanup() {
  local pid
  for pid in "${gq_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${gq_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$gq_work"
}
trap gq_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds; false on timeout.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.1
  done
}

# start_xvfb [WIDTHxHEIGHTxDEPTH]: starts Xvfb on a display number it picks itself and exports DISPLAY.
# GQ_XVFB_DEPTH, when set, replaces the depth (the tests run at 16 as well as 24).
start_xvfb() {
  local screen=${1:-1600x1200x24}
  if [ -n "${GQ_XVFB_DEPTH:-}" ]; then
    screen="${screen%x*}x$GQ_XVFB_DEPTH"
  fi
  # Each server its own file, so that a script may start more than one.
  local number_file="$gq_work/display.$((++gq_servers))"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >"$gq_work/xvfb.log" 2>&1 &
  gq_xvfb_pid=$!
  gq_pids+=($gq_xvfb_pid)
  wait_for 30 test -s "$number_file" || fail "Xvfb did not start: $(cat "$gq_work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$number_file")"
  wait_for 30 xdpyinfo_quiet || fail "Xvfb on $DISPLAY does not answer"
}

xdpyinfo_quiet() {
  xdpyinfo >/dev/null 2>&1
}

# start_background NAME COMMAND...: runs the command with its output in $gq_work/NAME.out and .err;
# its process id is left in gq_last_pid.
start_background() {
  local name=$1
  shift
  "$@" >"$gq_work/$name.out" 2>"$gq_work/$name.err" &
  gq_last_pid=$!
  gq_pids+=($gq_last_pid)
}

# wait_exit PID SECONDS: waits for the process to end and leaves its exit code in gq_exit_code.
wait_exit() {
  local pid=$1 seconds=$2
  if ! wait_for "$seconds" process_gone "$pid"; then
    fail "process $pid did not end within $seconds s"
  fi
  gq_exit_code=0
  wait "$pid" || gq_exit_code=$?
}

process_gone() {
  ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null
}
