#!/usr/bin/env bash
# Runs the player headless under address-space and thread limits, on the demo
# game and on stress games our builder writes, and lists every run that ended
# by a signal (an abort, a crash) or did not end in time, and every run that
# waited at a report (headless, a report should not wait; the check answers
# it with a close, as a player would, and the run goes on to its end). The
# player must end any run on its own, with a status of its own (0-4), however
# little memory or how few threads it gets.
#
# Runs that ended with status 1 (a failed start) are listed with the line
# that says why.
#
# A run that ends by a signal leaves a core, which gdb reads: the list shows
# the top frames of the thread that took the signal and names whose fault it
# was. Past the signal and abort frames of the C and C++ runtimes, the first
# frame decides: one of the player's own, or an uncaught exception
# ("terminate called"), is ours; one in another shared library (the font
# configuration library, the MIDI synthesizer, GLib, which abort when their
# own allocation fails under the limit) is that library's. Fails if a run
# did not end, or ended by a signal that was ours or whose stack could not
# be had, or could not run as meant (a thread-limit run whose user cannot
# reach the player or its game).
#
#   bash tools/run-limits.sh [--keep]
#
# Settings, from the environment:
#   LIMITS_MEGABYTES  address-space limits in MB (default 150 175 ... 800)
#   LIMITS_THREADS    thread limits, as `ulimit -u` (default 1 ... 8)
#   LIMITS_GAMES      games (default: demo text-pictures save-loop)
#   LIMITS_SECONDS    time a run may take before it is stopped (default 60)
#   LIMITS_JOBS       address-space runs at a time (default 1); thread-limit
#                     runs always go one at a time
#   LIMITS_USER       the user (a name or a number) of the thread-limit runs
#                     when started as root, as a thread limit does not bind
#                     root (default: the first user id from 64000 up that no
#                     account names and no process runs as; no account is
#                     made)
#   LIMITS_KEEP=1     as --keep: keep the work folder (each run's output,
#                     error log and stacks) rather than remove it at the end
#   TMPDIR            where the work folder is made (default /tmp; /tmp
#                     when the thread-limit runs' user cannot enter it)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root="$PWD"

megabytes="${LIMITS_MEGABYTES:-$(seq -s ' ' 150 25 800)}"
threads="${LIMITS_THREADS:-$(seq -s ' ' 1 8)}"
games="${LIMITS_GAMES:-demo text-pictures save-loop}"
seconds="${LIMITS_SECONDS:-60}"
jobs="${LIMITS_JOBS:-1}"
user="${LIMITS_USER:-}"
keep="${LIMITS_KEEP:-0}"
[ "${1:-}" = --keep ] && keep=1

# Stacks come from cores: the kernel must write them into the crashed
# run's folder, and gdb reads them.
core_pattern="$(cat /proc/sys/kernel/core_pattern 2>/dev/null)"
case "$core_pattern" in
  "" | "|"* | */*)
    echo "run-limits: cores go to '$core_pattern', not to the run's folder, so a run that ends by a signal" >&2
    echo "  cannot be traced and fails the check; as root, 'sysctl kernel.core_pattern=core' lets them be written" >&2
    ;;
esac
core_prefix="${core_pattern%%%*}"
if ! command -v gdb >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "run-limits: installing gdb, which reads the stacks of runs that end by a signal"
  "${sudo_cmd[@]}" apt-get update -qq || exit 1
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gdb >/dev/null || exit 1
fi

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build build -j "${LIMITS_BUILD_JOBS:-2}" --target Game make_demo_game make_stress_game || exit 1

# The thread-limit runs change to an ordinary user when started as root.
# The limit counts every process of that user, so by default the user is
# one nothing else runs as: a bare user id, with no account behind it.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if [ -z "$user" ]; then
    busy=" $(awk '/^Uid:/ {print $2}' /proc/[0-9]*/status 2>/dev/null | sort -un | tr '\n' ' ') "
    user=64000
    while getent passwd "$user" >/dev/null || getent group "$user" >/dev/null || [[ "$busy" == *" $user "* ]]; do
      user=$((user + 1))
    done
  fi
  if [[ "$user" =~ ^[0-9]+$ ]]; then group="$user"; else group="$(id -g "$user")" || exit 1; fi
  as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
fi
# Thread-limit runs that could not run as meant (the user cannot reach the
# player or its game) are counted, and fail the check: they tested nothing.
untestable=""
if [ -n "$threads" ] && [ "${#as_user[@]}" -gt 0 ] && ! "${as_user[@]}" test -x "$root/build/Game"; then
  echo "run-limits: $user cannot run $root/build/Game, so no thread limit is tried" >&2
  untestable="$threads"
  threads=""
fi

# The work folder must be one the thread-limit runs' user can reach: a
# TMPDIR only its owner may enter is left for the system's /tmp.
work="$(mktemp -d "${TMPDIR:-/tmp}/kova-limits.XXXXXX")" || exit 1
chmod 755 "$work"
if [ -n "$threads" ] && [ "${#as_user[@]}" -gt 0 ] && ! "${as_user[@]}" test -x "$work"; then
  rmdir "$work"
  echo "run-limits: $user cannot enter ${TMPDIR:-/tmp}; the work folder is made in /tmp" >&2
  work="$(mktemp -d /tmp/kova-limits.XXXXXX)" || exit 1
  chmod 755 "$work"
fi
# An interrupted check stops its runs (timeout passes the SIGTERM on to
# the player) before it removes their folders.
finish() {
  local job
  for job in $(jobs -p); do kill "$job" 2>/dev/null; done
  cat "$work"/runs/*.pid 2>/dev/null | while read -r pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  sleep 1
  if [ "$keep" = 1 ]; then echo "run-limits: work folder kept: $work"; else rm -rf "$work"; fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$work/games" "$work/runs"
for game in $games; do
  if [ "$game" = demo ]; then
    ./build/make_demo_game "$work/games/$game" >/dev/null || exit 1
  else
    ./build/make_stress_game "$work/games/$game" "$game" >/dev/null || exit 1
  fi
done

# Reads a core (gdb -batch -x stack.py <program> <core>): prints whose the
# fault was ("whose: ours", "whose: <library>" or "whose: unknown"), the top
# frames of the thread that took the signal, a line "--", then every
# thread's stack.
cat >"$work/stack.py" <<'EOF'
import os, re
import gdb

# The runtimes a fault passes through on its way to the signal (raise,
# abort, malloc_printerr, memcpy): the frame that decides lies below them.
runtime = re.compile(r"^(libc|libm|libstdc\+\+|libgcc_s|ld-linux.*|linux-vdso)\.so")

def describe(number, frame):
    pc = frame.pc()
    name = frame.name() or "??"
    library = gdb.solib_name(pc)
    where = os.path.basename(library) if library else "player"
    sal = frame.find_sal()
    if sal.symtab:
        where += " %s:%d" % (sal.symtab.filename, sal.line)
    return "#%d %s (%s)" % (number, name, where)

frames = []
try:
    frame = gdb.newest_frame()
    while frame is not None and len(frames) < 64:
        frames.append(frame)
        frame = frame.older()
except gdb.error:
    pass

whose, decider = "unknown", len(frames) - 1
for number, frame in enumerate(frames):
    if re.search(r"std::terminate|__terminate|terminate_handler|call_terminate", frame.name() or ""):
        whose, decider = "ours (uncaught exception)", number
        break
for number, frame in enumerate(frames):
    if whose != "unknown":
        break
    library = gdb.solib_name(frame.pc())
    if library is None:
        whose, decider = "ours", number
    elif not runtime.match(os.path.basename(library)):
        whose, decider = os.path.basename(library), number
# Down to a few frames below the one that decided, and on to the first
# frame of the player's own sources when that is near: the caller of a
# library that crashed, or the code around a library inlined into the
# player (a string's copy, say).
shown = decider + 3
for number in range(max(decider, 0), min(len(frames), 16)):
    sal = frames[number].find_sal()
    if gdb.solib_name(frames[number].pc()) is None and (
            sal.symtab is None or not sal.symtab.filename.startswith("/usr/")):
        shown = max(shown, number + 1)
        break
print("whose: " + whose)
for number, frame in enumerate(frames[:shown]):
    print(describe(number, frame))
print("--")
gdb.execute("thread apply all bt 40")
EOF

# One run: <game> <kind: as|threads> <limit>. Writes its line to results.
run_one() {
  local game="$1" kind="$2" limit="$3"
  local name="$game-$kind-$limit"
  local folder="$work/runs/$name"
  rm -rf "$folder"
  cp -r "$work/games/$game" "$folder"
  local limit_command=() run_as=()
  if [ "$kind" = as ]; then
    limit_command=(prlimit --core=unlimited --as=$((limit << 20)))
  else
    chmod -R a+rwX "$folder"
    run_as=("${as_user[@]}")
    limit_command=(prlimit --core=unlimited --nproc="$limit:$limit")
    # A game its user cannot read would end as a failed start, which says
    # nothing of the limit.
    if [ "${#run_as[@]}" -gt 0 ]; then
      local unreadable
      if ! unreadable="$("${run_as[@]}" find "$folder" ! -readable -print -quit 2>&1)" || [ -n "$unreadable" ]; then
        echo "$name untestable 0 - -" >>"$work/results"
        return
      fi
    fi
  fi
  local first_frame=()
  [ "$game" = demo ] && first_frame=(KOVA_EXIT_AFTER_FIRST_FRAME=1)
  local started=$SECONDS
  (cd "$folder" && exec env -u KOVA_EXIT_AFTER_FIRST_FRAME SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "${first_frame[@]}" timeout -k 5 "$seconds" "${run_as[@]}" "${limit_command[@]}" "$root/build/Game") \
      >"$folder.out" 2>&1 </dev/null &
  local pid=$! answered=-
  echo "$pid" >"$folder.pid"
  # A report the run still waits at three seconds after it was logged is
  # answered as a player closing the window would (timeout passes the
  # SIGTERM on), so the end that follows is tried too. A report that ends
  # the game is logged before the player has let go of its threads and
  # memory, which on a busy machine has taken close to a second: a shorter
  # wait counted such a run as one that waited.
  # (The shell's own note of a run that ended by a signal is left out: the
  # list at the end says it.)
  {
    while kill -0 "$pid"; do
      if [ "$answered" = - ] && [ -s "$folder/Game_ErrorLog.txt" ]; then
        sleep 3
        if kill -TERM "$pid"; then answered=answered; fi
      fi
      sleep 0.2
    done
    wait "$pid"
  } 2>/dev/null
  local status=$? took=$((SECONDS - started))
  rm -f "$folder.pid"
  local whose=-
  if [ "$status" -ge 128 ] && [ "$status" != 137 ]; then
    whose=no-core
    local core="" file
    for file in "$folder/$core_prefix"*; do
      [ -f "$file" ] && [ "$(head -c 4 "$file" | tr -d '\0')" = $'\x7fELF' ] && core="$file"
    done
    if [ -n "$core" ]; then
      gdb -nx -batch -q -x "$work/stack.py" "$root/build/Game" "$core" >"$folder.stack" 2>/dev/null
      rm -f "$core"
      whose="$(sed -n 's/^whose: //p' "$folder.stack")"
      [ -n "$whose" ] || whose=unknown
    fi
    grep -q 'terminate called' "$folder.out" && whose="ours (uncaught exception)"
  fi
  echo "$name $status $took $answered $whose" >>"$work/results"
}

for game in $games; do
  for n in $untestable; do echo "$game-threads-$n untestable 0 - -" >>"$work/results"; done
done
pending=0
for game in $games; do
  for mb in $megabytes; do
    run_one "$game" as "$mb" &
    pending=$((pending + 1))
    if [ "$pending" -ge "$jobs" ]; then wait -n; pending=$((pending - 1)); fi
  done
  for n in $threads; do
    # The limit counts every process and thread of the user, so a run
    # beside another would be held to less than its limit: these go alone.
    wait
    pending=0
    run_one "$game" threads "$n"
  done
done
wait

# timeout's own statuses: 124 when it stopped the run with SIGTERM, 137
# when the run did not end on it either.
ours=0 theirs=0 stopped=0 answered=0 total=0 untested=0
while read -r name status took report whose; do
  total=$((total + 1))
  if [ "$status" = untestable ]; then
    untested=$((untested + 1))
    echo "could not run as meant (its user cannot reach the player or the game): $name"
    continue
  fi
  if [ "$report" = answered ]; then
    answered=$((answered + 1))
    echo "waited at a report, closed: $name (status $status): $(head -c 60 "$work/runs/$name/Game_ErrorLog.txt" | tr '\r\n' '  ')"
  fi
  # A start that failed says why in a line of its own (or in its error
  # log): under a limit that is worth a look, as memory or threads that ran
  # out should have said so with 3 or 4.
  if [ "$status" = 1 ]; then
    line="$(grep -m 1 -v '^[[:space:]]*$' "$work/runs/$name.out" 2>/dev/null | head -c 160)"
    [ -n "$line" ] || line="$(head -c 160 "$work/runs/$name/Game_ErrorLog.txt" 2>/dev/null | tr '\r\n' '  ')"
    echo "ended with status 1 (a failed start): $name: ${line:-no line of its own}"
  fi
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    stopped=$((stopped + 1))
    echo "did not end by itself within ${seconds} s: $name (status $status)"
  elif [ "$status" -ge 128 ]; then
    case "$whose" in
      ours*) ours=$((ours + 1)); verdict="OURS, fails the check" ;;
      no-core) ours=$((ours + 1)); verdict="no core was written, fails the check" ;;
      unknown) ours=$((ours + 1)); verdict="no frame to tell whose, fails the check" ;;
      *) theirs=$((theirs + 1)); verdict="inside $whose, not ours" ;;
    esac
    echo "ended by signal $((status - 128)) after ${took} s: $name: $verdict"
    grep -m 3 -E 'terminate called|what\(\)' "$work/runs/$name.out" | sed 's/^/    /'
    [ -f "$work/runs/$name.stack" ] && sed -n '/^whose: /,/^--$/{/^#/p}' "$work/runs/$name.stack" | sed 's/^/    /'
  fi
done < <(sort -V "$work/results")
counts="$(awk '$2 != "untestable" {print $2}' "$work/results" | sort -n | uniq -c | awk '{printf "%s%s x status %s", sep, $1, $2; sep=", "}')"
echo "run-limits: $((total - untested)) runs ($counts); ended by a signal: $ours ours or untold, $theirs inside a system library; $stopped did not end; $answered waited at a report; $untested could not run as meant"
[ "$ours" -eq 0 ] && [ "$stopped" -eq 0 ] && [ "$untested" -eq 0 ]
