#!/usr/bin/env bash
# Runs the player headless under address-space and thread limits, on the demo
# game and on stress games our builder writes, and lists every run that ended
# by a signal (an abort, a crash) or did not end in time, and every run that
# waited at a report (headless, a report should not wait; the check answers
# it with a close, as a player would, and the run goes on to its end). The
# player must end any run on its own, with a status of its own (0-4), however
# little memory or how few threads it gets. Fails if a run ended by a signal
# or did not end.
#
#   bash tools/run-limits.sh
#
# Settings, from the environment:
#   LIMITS_MEGABYTES  address-space limits in MB (default 150 175 ... 800)
#   LIMITS_THREADS    thread limits, as `ulimit -u` (default 1 ... 8)
#   LIMITS_GAMES      games (default: demo text-pictures save-loop)
#   LIMITS_SECONDS    time a run may take before it is stopped (default 60)
#   LIMITS_JOBS       address-space runs at a time (default 1); thread-limit
#                     runs always go one at a time
#   LIMITS_USER       the unprivileged user of the thread-limit runs when
#                     started as root (default kova-limits, made if missing):
#                     a thread limit does not bind root
# Every run's output is kept in the work folder named at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

megabytes="${LIMITS_MEGABYTES:-$(seq -s ' ' 150 25 800)}"
threads="${LIMITS_THREADS:-$(seq -s ' ' 1 8)}"
games="${LIMITS_GAMES:-demo text-pictures save-loop}"
seconds="${LIMITS_SECONDS:-60}"
jobs="${LIMITS_JOBS:-1}"
user="${LIMITS_USER:-kova-limits}"

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build build -j "${LIMITS_BUILD_JOBS:-2}" --target Game make_demo_game make_stress_game || exit 1

work="$(mktemp -d /tmp/kova-limits.XXXXXX)"
chmod 755 "$work"
mkdir -p "$work/games" "$work/runs"
for game in $games; do
  if [ "$game" = demo ]; then
    ./build/make_demo_game "$work/games/$game" >/dev/null || exit 1
  else
    ./build/make_stress_game "$work/games/$game" "$game" >/dev/null || exit 1
  fi
done

# The thread-limit runs change to an ordinary user when started as root.
as_user=()
if [ "$(id -u)" = 0 ]; then
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || exit 1
  fi
  as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)
fi
# The user must reach the player from its folder.
if [ "${#as_user[@]}" -gt 0 ] && ! "${as_user[@]}" test -x "$root/build/Game"; then
  echo "run-limits: $user cannot run $root/build/Game; thread limits are skipped" >&2
  threads=""
fi

# One run: <game> <kind: as|threads> <limit>. Writes its line to results.
run_one() {
  local game="$1" kind="$2" limit="$3"
  local name="$game-$kind-$limit"
  local folder="$work/runs/$name"
  rm -rf "$folder"
  cp -r "$work/games/$game" "$folder"
  local limit_command=() run_as=()
  if [ "$kind" = as ]; then
    limit_command=(prlimit --as=$((limit << 20)))
  else
    chmod -R a+rwX "$folder"
    run_as=("${as_user[@]}")
    limit_command=(prlimit --nproc="$limit:$limit")
  fi
  local first_frame=()
  [ "$game" = demo ] && first_frame=(KOVA_EXIT_AFTER_FIRST_FRAME=1)
  local started=$SECONDS
  (cd "$folder" && exec env -u KOVA_EXIT_AFTER_FIRST_FRAME SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "${first_frame[@]}" timeout -k 5 "$seconds" "${run_as[@]}" "${limit_command[@]}" "$root/build/Game") \
      >"$folder.out" 2>&1 </dev/null &
  local pid=$! answered=-
  # A report the run still waits at a second after it was logged is
  # answered as a player closing the window would (timeout passes the
  # SIGTERM on), so the end that follows is tried too.
  # (The shell's own note of a run that ended by a signal is left out: the
  # list at the end says it.)
  {
    while kill -0 "$pid"; do
      if [ "$answered" = - ] && [ -s "$folder/Game_ErrorLog.txt" ]; then
        sleep 1
        if kill -TERM "$pid"; then answered=answered; fi
      fi
      sleep 0.2
    done
    wait "$pid"
  } 2>/dev/null
  local status=$?
  echo "$name $status $((SECONDS - started)) $answered" >>"$work/results"
}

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
signalled=0 stopped=0 answered=0 total=0
while read -r name status took report; do
  total=$((total + 1))
  if [ "$report" = answered ]; then
    answered=$((answered + 1))
    echo "waited at a report, closed: $name (status $status): $(head -c 60 "$work/runs/$name/Game_ErrorLog.txt" | tr '\r\n' '  ')"
  fi
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    stopped=$((stopped + 1))
    echo "did not end by itself within ${seconds} s: $name (status $status)"
  elif [ "$status" -ge 128 ]; then
    signalled=$((signalled + 1))
    echo "ended by signal $((status - 128)): $name after ${took} s"
    grep -m 3 -i -E 'terminate|abort|what\(\)|Segmentation|error' "$work/runs/$name.out" | sed 's/^/    /'
  fi
done < <(sort -V "$work/results")
counts="$(awk '{print $2}' "$work/results" | sort -n | uniq -c | awk '{printf "%s%s x status %s", sep, $1, $2; sep=", "}')"
echo "run-limits: $total runs ($counts); $signalled ended by a signal, $stopped did not end, $answered waited at a report; output in $work"
[ "$signalled" -eq 0 ] && [ "$stopped" -eq 0 ]
