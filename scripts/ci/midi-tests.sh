#!/usr/bin/env bash
# The MIDI outputs end to end, on a machine without a sound card:
#   jack   on a JACK server of its own with the dummy driver: RtMidi's JACK output, found by
#          name in the program's device list, sends to jack_midi_dump, and the bytes that
#          arrive must be exactly those sent, the reset included; and the built-in synthesizer,
#          with no ALSA device and no PulseAudio to play on, falls back to JACK and connects
#          itself to the system's playback ports.
#   synth  the built-in synthesizer renders into WAV files that sox measures: a C major chord
#          must sound, a program change alone must not.
#   play   vorelin-cli play of a CKF section of the demo style on a JACK server, into
#          jack-midi-record, which notes when each message arrives: every message that vorelin-cli
#          audition lists arrives in order, within VORELIN_PLAY_TOLERANCE_MS (default 25) of the
#          player's schedule, then the reset after the closing pause; a SIGINT or a SIGHUP in the
#          middle of a play with --repeat ends it with the reset and exit status 130 or 129; and a
#          destination port or a server that goes away during a play fails it ("ERROR PLAYING"),
#          right after the port opened too.
#   keyboard  vorelin-cli keyboard, send and receive through a JACK server of its own (synchronous,
#          VORELIN_KEYBOARD_PERIOD (default 64) frames a period: see start_keyboard_server) to
#          jack-keyboard-stand-in, the transfer tests' keyboard stand-in as a JACK client: the model
#          name it is given comes back; a user rhythm it is loaded with comes back identical; real
#          AC7 files of 12 elements (those ac7-info counts 12 elements in, in the AC7 folder beside
#          the styles or --ac7), each sent with --verify to the next user rhythm, are stored byte
#          for byte and come back identical through receive. All 110 take six and a half minutes,
#          so by default 24 of them, evenly spread by size from the smallest to the largest (6,365
#          to 39,550 bytes; VORELIN_KEYBOARD_FILES=N another count, 0 all): a minute and a half in
#          all. A send of the demo style, and of the first real style, stores what convert
#          --format ac7 writes of it. SIGINT in the middle of a send of the largest file ends it
#          with exit status 130, ESS and EBS after the last packet, and the user rhythm not stored
#          whole (receive refuses what it holds); a stand-in that stops answering after 5 packets
#          fails the send with exit status 1 and a message, the session ended the same way. It
#          prints the files sent, the bytes compared and the milliseconds per KB of send --verify.
# Two more are run by hand, not by ctest, for faults too rare for a short run to see:
#   interrupts  VORELIN_PLAYS (default 3000) plays, each stopped by SIGINT a random 0.2-0.7 s in, on
#          servers at VORELIN_JACK_PERIOD (default 16) frames a period, VORELIN_PLAY_JOBS (default 4)
#          at a time, each on a server of its own: every one must end with exit status 130 and nothing
#          on stderr; the crashes (SIGSEGV) and other failures are counted.
#   early-loss  VORELIN_PLAYS (default 40) plays whose destination leaves within 50 ms of the moment
#          the play connects to it: every one must fail with "ERROR PLAYING" and exit status 1.
# Usage: scripts/ci/midi-tests.sh [--build DIR | --program PATH | --cli PATH --demo PATH --checker PATH
#                              --recorder PATH --stand-in PATH] [--styles DIR] [--ac7 DIR]
#                              [jack] [synth] [play] [keyboard] [interrupts] [early-loss]
# With no test named it runs the first four. Alone it builds the programs the tests run (midi-check;
# vorelin-cli, make-demo-style, play-check, jack-midi-record and jack-keyboard-stand-in) in DIR
# (build/ unless told); ctest runs each test with the paths of the programs it needs. The styles are
# those of scripts/lib/common.sh unless --styles names others, the AC7 files those beside them. A
# test is skipped (exit 0, "skipped: ...") only when the tool it needs (jackd, sox) is not installed
# (scripts/install-deps.sh installs them), and the keyboard test's real files when their folder is
# not there.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

build_dir=build
program=
cli=
demo=
checker=
recorder=
stand_in=
ac7_dir=
tests=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --build) build_dir=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --demo) demo=$2; shift 2 ;;
    --checker) checker=$2; shift 2 ;;
    --recorder) recorder=$2; shift 2 ;;
    --stand-in) stand_in=$2; shift 2 ;;
    --styles) styles_dir=$2; shift 2 ;;
    --ac7) ac7_dir=$2; shift 2 ;;
    jack | synth | play | keyboard | interrupts | early-loss) tests+=("$1"); shift ;;
    *)
        echo "usage: scripts/ci/midi-tests.sh [--build DIR | --program PATH | --cli PATH --demo PATH" \
            "--checker PATH --recorder PATH --stand-in PATH] [--styles DIR] [--ac7 DIR] [jack] [synth]" \
            "[play] [keyboard] [interrupts] [early-loss]" >&2
        exit 2
        ;;
    esac
done
[[ ${#tests[@]} -gt 0 ]] || tests=(jack synth play keyboard)
ac7_dir=$(realpath -m "${ac7_dir:-$styles_dir/../ac7}")

if [[ -z "$program$cli$demo$checker$recorder$stand_in" ]]; then
    step "Building the programs the tests run in $build_dir/"
    [[ -f "$build_dir/CMakeCache.txt" ]] || configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build_dir" -j "$jobs" --target midi-check vorelin-cli make-demo-style play-check \
        jack-midi-record jack-keyboard-stand-in vorelin-synth vorelin-ports
    # The audio plugins are in the build folder, not beside midi-check, as ctest says too.
    export VORELIN_PLUGIN_DIR=${VORELIN_PLUGIN_DIR:-$(realpath "$build_dir")}
    program=$build_dir/tests/midi/midi-check
    cli=$build_dir/vorelin-cli
    demo=$build_dir/make-demo-style
    checker=$build_dir/tests/midi/play-check
    recorder=$build_dir/tests/midi/jack-midi-record
    stand_in=$build_dir/tests/midi/jack-keyboard-stand-in
fi

# The libraries' own leaks, where midi-check is built with LeakSanitizer.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/midi/lsan.supp}
export JACK_NO_START_SERVER=1

work=$(mktemp -d "${TMPDIR:-/tmp}/vorelin-midi.XXXXXX")
jackd_pid=
jack_server= # the name of the server this run started, its own
dump_pid=
recorder_pid=
play_pid= # a play with --repeat never ends by itself
stand_in_pid=
send_pid= # a send stopped in the middle
# jack_midi_dump leaves its client cleanly on SIGINT; on SIGTERM the server spends seconds
# waiting for it before it can stop. Once it took a SIGINT that came right after it started and
# waited on for events all the same, and the run with it: what has not ended 10 s after the
# signal is killed.
stop() {
    local signal=$1 pid=$2
    [[ -n "$pid" ]] || return 0
    kill "-$signal" "$pid" 2>/dev/null || true
    wait_until 10 eval "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
# Stops this run's server, and removes the semaphores of the clients that were still there when
# it stopped, which no one else removes; the name is this run's own, so no other run's go.
stop_server() {
    stop TERM "$jackd_pid"
    jackd_pid=
    [[ -z "$jack_server" ]] || rm -f /dev/shm/jack_sem.*_"$jack_server"_*
}

job_pids= # the interrupts test's jobs, each with a server of its own
cleanup() {
    # shellcheck disable=SC2086 # a list of numbers
    [[ -z "$job_pids" ]] || { kill -TERM $job_pids 2>/dev/null; wait $job_pids 2>/dev/null; } || true
    stop KILL "$play_pid"
    stop KILL "$send_pid"
    stop INT "$stand_in_pid"
    stop INT "$recorder_pid"
    stop INT "$dump_pid"
    stop_server
    [[ -n "${VORELIN_KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
# A signal ends the run through cleanup once the command running returns: untrapped, a SIGINT that
# the script alone gets is forgotten when that command ends well, and a SIGTERM leaves it running.
trap 'exit 130' INT
trap 'exit 143' TERM

passed=0
failed=0
skipped=0
pass() { echo "passed: $*"; passed=$((passed + 1)); }
fail() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }
skip() { echo "skipped: $*"; skipped=$((skipped + 1)); }

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false on timeout.
wait_until() {
    local tries=$(($1 * 10))
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [[ $tries -gt 0 ]] || return 1
        sleep 0.1
    done
}

has_port() { jack_lsp | grep -qx "$1"; }
# lines_at_least FILE N: whether jack_midi_dump or jack-midi-record has written N events into FILE.
lines_at_least() { [[ $(grep -c '^ *[0-9]*:' "$1") -ge $2 ]]; }
dump_lines_at_least() { lines_at_least "$work/dump.txt" "$1"; }

# The bytes of each event jack_midi_dump printed ("   0: 90 3c 64 note on ..."), one event a line.
dumped_bytes() {
    awk '/^ *[0-9]+:/ {
        line = ""
        for (i = 2; i <= NF && $i ~ /^[0-9a-f][0-9a-f]$/; i++) line = line (line == "" ? "" : " ") $i
        print line
    }' "$work/dump.txt"
}

# What midi-check send puts out: note on, note off, volume, then the reset on all 16 channels.
expected_bytes() {
    printf '90 3c 64\n80 3c 00\nb0 07 5a\n'
    local channel
    for channel in {0..15}; do
        printf 'b%x 7b 00\nb%x 78 00\nb%x 79 00\n' "$channel" "$channel" "$channel"
    done
}

# A period of 512 frames (10.7 ms at 48 kHz), the time between two deliveries of MIDI: shorter
# periods wake late more often on a busy machine, and JACK drops the MIDI of a period that does.
# The play's lateness is measured to within a period: VORELIN_JACK_PERIOD=64 (1.3 ms) measures it
# finer, on a quiet machine.
rate=48000
period=${VORELIN_JACK_PERIOD:-512}
jack_sync= # non-empty: the server waits for every client each period (-S)
jackd_log=$work/jackd.log
start_server() {
    jack_server=vorelin-midi-$BASHPID-$RANDOM # each job of a run starts one too
    export JACK_DEFAULT_SERVER=$jack_server
    jackd --no-realtime ${jack_sync:+-S} -n "$jack_server" -d dummy -r "$rate" -p "$period" >"$jackd_log" 2>&1 &
    jackd_pid=$!
    if ! wait_until 10 jack_lsp; then
        cat "$jackd_log" >&2
        return 1
    fi
}

start_jack() {
    [[ -n "$jackd_pid" ]] || start_server || return 1
    jack_midi_dump >"$work/dump.txt" 2>"$work/dump.err" &
    dump_pid=$!
    wait_until 10 has_port midi-monitor:input
}

# start_recorder FILE: a new jack-midi-record writing into FILE, in place of the one running.
record_port=vorelin-record:input
start_recorder() {
    stop INT "$recorder_pid"
    recorder_pid=
    wait_until 10 eval "! has_port $record_port" || return 1
    "$recorder" "$1" 2>"$1.err" &
    recorder_pid=$!
    wait_until 10 has_port "$record_port"
}

have_jack_tools() {
    local tool
    for tool in jackd jack_midi_dump jack_lsp; do
        if ! command -v "$tool" >/dev/null; then
            skip "$1: $tool is not installed (package jackd2)"
            return 1
        fi
    done
}

test_jack() {
    have_jack_tools jack || return 0
    if ! start_jack; then
        fail "jack: the JACK server or jack_midi_dump did not start"
        return
    fi
    local expected
    expected=$(expected_bytes)
    if ! "$program" send midi-monitor:input >"$work/send.out" 2>"$work/send.err"; then
        cat "$work/send.out" "$work/send.err" >&2
        fail "jack: midi-check send failed"
        return
    fi
    if [[ -s "$work/send.err" ]]; then
        cat "$work/send.err" >&2
        fail "jack: something printed on stderr while sending"
        return
    fi
    wait_until 5 dump_lines_at_least "$(wc -l <<<"$expected")" || true
    if ! diff <(echo "$expected") <(dumped_bytes) >"$work/diff.txt"; then
        echo "expected < > received by jack_midi_dump:" >&2
        cat "$work/diff.txt" >&2
        fail "jack: the bytes received differ from those sent"
        return
    fi
    pass "jack: $(wc -l <<<"$expected") messages arrived as sent ($(head -n 1 "$work/send.out"))"
    test_synth_on_jack
    test_jack_closes
}

# A port closed while JACK calls its client every third of a millisecond: RtMidi's client frees
# its message queue before it stops those calls, which crashed the program one close in a few
# when the port was deleted at once. On a server of its own, stopped after.
test_jack_closes() {
    local times=30 usual_period=$period
    stop INT "$dump_pid"
    dump_pid=
    stop_server
    period=16
    if ! start_jack; then
        period=$usual_period
        fail "jack: no JACK server at 16 frames a period"
        return
    fi
    if ! "$program" send midi-monitor:input "$times" >"$work/closes.out" 2>"$work/closes.err"; then
        cat "$work/closes.out" "$work/closes.err" >&2
        fail "jack: $times opens and closes of a port at 16 frames a period did not all end well"
    else
        pass "jack: $times opens and closes of a port at 16 frames a period"
    fi
    stop INT "$dump_pid"
    dump_pid=
    stop_server
    period=$usual_period
}

# Whether a port of the synthesizer's JACK client is connected to a playback port.
synth_connected() {
    jack_lsp -c | awk '/^VORELIN:/ { own = 1; next } /^[^ \t]/ { own = 0 }
        own && /system:playback_/ { found = 1 } END { exit !found }'
}

# As on a machine without a sound card, whatever this one has: ALSA without a default device and
# no PulseAudio or PipeWire server to reach.
test_synth_on_jack() {
    : >"$work/empty-alsa.conf"
    ALSA_CONFIG_PATH=$work/empty-alsa.conf PULSE_SERVER=unix:$work/no-pulse PIPEWIRE_REMOTE=$work/no-pipewire \
        "$program" sound 1500 >"$work/sound.out" 2>"$work/sound.err" &
    local pid=$! connected=no status=0
    wait_until 5 synth_connected && connected=yes
    wait "$pid" || status=$?
    if [[ $status -ne 0 || -s "$work/sound.err" || $connected != yes ]] ||
        ! grep -qx 'audio driver: jack' "$work/sound.out"; then
        cat "$work/sound.out" "$work/sound.err" >&2
        fail "jack: the synthesizer did not play on JACK (exit $status, connected: $connected)"
        return
    fi
    pass "jack: the synthesizer fell back to JACK and connected itself to system:playback"
}

# rms WAV: the RMS amplitude sox measures.
rms() { sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }

# render NAME KIND TEST: renders and prints the RMS; TEST is an awk condition on r.
check_render() {
    local name=$1 kind=$2 condition=$3 wav=$work/$1.wav value
    if ! "$program" render "$wav" "$kind" >"$work/$name.out" 2>&1; then
        cat "$work/$name.out" >&2
        fail "synth: midi-check render $kind failed"
        return
    fi
    value=$(rms "$wav")
    if [[ -z "$value" ]] || ! awk -v r="$value" "BEGIN { exit !($condition) }"; then
        fail "synth: $kind: RMS amplitude '${value}' where $condition was expected ($(cat "$work/$name.out"))"
        return
    fi
    pass "synth: $kind: RMS amplitude $value ($condition; $(cat "$work/$name.out"))"
}

test_synth() {
    if ! command -v sox >/dev/null; then
        skip "synth: sox is not installed (package sox)"
        return
    fi
    check_render chord chord "r > 0.003"
    check_render silence program "r < 0.0005"
}

# The demo style and its CKF file, and what audition says one pass of section SECTION sends.
# audition_of SECTION JSON
audition_of() {
    "$cli" audition "$work/Demo.ckf" --section "$1" --json >"$2"
}

# play_section SECTION RECORD: plays one pass of a CKF section of the demo into a new recording.
play_section() {
    local section=$1 record=$2 status=0
    start_recorder "$record" || return 1
    "$cli" play "$work/Demo.ckf" --section "$section" --port "$record_port" \
        >"$work/play.out" 2>"$work/play.err" || status=$?
    if [[ $status -ne 0 || -s "$work/play.err" ]]; then
        cat "$work/play.out" "$work/play.err" >&2
        fail "play: vorelin-cli play --section '$section' exited with $status"
        return 1
    fi
}

# have_recorder TEST: whether jack-midi-record was built; says the test is skipped if not.
have_recorder() {
    [[ -n "$recorder" && -x "$recorder" ]] && return 0
    skip "$1: jack-midi-record was not built (it needs the JACK development files, libjack-jackd2-dev)"
    return 1
}

# make_demo TEST: the demo style and its CKF file, once.
make_demo() {
    [[ ! -f "$work/Demo.ckf" ]] || return 0
    "$demo" "$work/Demo.sty" && "$cli" convert -o "$work/Demo.ckf" "$work/Demo.sty" >/dev/null && return 0
    fail "$1: the demo style could not be made and converted"
    return 1
}

test_play() {
    have_jack_tools play && have_recorder play || return 0
    if [[ -z "$jackd_pid" ]] && ! start_server; then
        fail "play: the JACK server did not start"
        return
    fi
    make_demo play || return
    local tolerance=${VORELIN_PLAY_TOLERANCE_MS:-25} section="Intro A" expected result
    audition_of "$section" "$work/intro.json" && expected=$("$checker" count "$work/intro.json") || {
        fail "play: vorelin-cli audition failed"
        return
    }
    play_section "$section" "$work/play-record.txt" || return
    wait_until 5 lines_at_least "$work/play-record.txt" "$expected" || true
    if ! result=$("$checker" schedule "$work/intro.json" "$work/play-record.txt" 1000000 "$tolerance"); then
        fail "play: '$section' did not arrive as auditioned"
    else
        pass "play: '$section': $result ($(tail -n 1 "$work/play.out"))"
    fi
    test_play_interrupted INT 130
    test_play_interrupted HUP 129
    test_play_port_lost recorder
    play_lost_early 5 play
    test_play_port_lost server # the last: no server is left
}

# start_repeated_play SECTION RECORD NAME: a new jack-midi-record writing into RECORD, and a play
# of SECTION with --repeat into it, play_pid, its output into $work/NAME.out and $work/NAME.err.
start_repeated_play() {
    start_recorder "$2" || {
        fail "play: jack-midi-record did not start"
        return 1
    }
    "$cli" play "$work/Demo.ckf" --section "$1" --repeat --port "$record_port" \
        >"$work/$3.out" 2>"$work/$3.err" &
    play_pid=$!
}

# end_play SIGNAL: stops the play started, where it has not ended by itself.
end_play() {
    stop "$1" "$play_pid"
    play_pid=
}

# A signal while --repeat plays "Main A" (8 s a pass) a second time: SIGINT as Ctrl-C, SIGHUP as a
# terminal that is closed. Either ends the play with the reset, and the status of the signal.
# test_play_interrupted SIGNAL STATUS
test_play_interrupted() {
    local signal=$1 expected_status=$2
    local section="Main A" tolerance=${VORELIN_PLAY_TOLERANCE_MS:-25} pass_messages pid status=0 before result
    audition_of "$section" "$work/main.json" && pass_messages=$(($("$checker" count "$work/main.json") - 48)) || {
        fail "play: vorelin-cli audition failed"
        return
    }
    start_repeated_play "$section" "$work/stop-record.txt" stop || return
    pid=$play_pid
    if ! wait_until 20 lines_at_least "$work/stop-record.txt" $((pass_messages + 20)); then
        end_play INT
        fail "play: the second pass of '$section' did not begin"
        return
    fi
    before=$(grep -c '^ *[0-9]*:' "$work/stop-record.txt")
    kill "-$signal" "$pid"
    # The pending message, the closing pause and the reset take well under 5 s.
    if ! wait_until 5 eval "! kill -0 $pid"; then
        end_play KILL
        fail "play: $signal did not end the play with --repeat"
        return
    fi
    wait "$pid" || status=$?
    play_pid=
    wait_until 5 lines_at_least "$work/stop-record.txt" $((before + 49)) || true
    if [[ $status -ne $expected_status || -s "$work/stop.err" ]]; then
        cat "$work/stop.out" "$work/stop.err" >&2
        fail "play: $signal during --repeat gave exit status $status, expected $expected_status"
    elif ! result=$("$checker" interrupted "$work/main.json" "$work/stop-record.txt" 1000000 "$tolerance"); then
        fail "play: $signal during --repeat did not end with the reset"
    else
        pass "play: $signal during --repeat of '$section': $result, exit status $expected_status"
    fi
}

# The port a play sends to goes away while --repeat plays: the destination's client leaves, or the
# JACK server stops. The next message fails: "ERROR PLAYING", exit status 1, within a few seconds.
# test_play_port_lost WHAT (recorder | server)
test_play_port_lost() {
    local what=$1 pid status=0
    start_repeated_play "Main A" "$work/lost-record.txt" lost || return
    pid=$play_pid
    if ! wait_until 20 lines_at_least "$work/lost-record.txt" 60; then
        end_play KILL
        fail "play: the play on $record_port did not begin"
        return
    fi
    if [[ $what == server ]]; then
        # Stopped as a user stops it. A server killed outright keeps its place in JACK's registry
        # of servers, which holds only a few: enough of them and no JACK server starts.
        kill -TERM "$jackd_pid" 2>/dev/null || true
    else
        stop INT "$recorder_pid"
        recorder_pid=
    fi
    if ! wait_until 5 eval "! kill -0 $pid"; then
        end_play KILL
        fail "play: the play went on after the $what went away"
        return
    fi
    wait "$pid" || status=$?
    play_pid=
    if [[ $what == server ]]; then
        stop INT "$recorder_pid"
        recorder_pid=
        stop_server
    fi
    if [[ $status -ne 1 ]] || ! grep -qx 'vorelin-cli: ERROR PLAYING' "$work/lost.err"; then
        cat "$work/lost.out" "$work/lost.err" >&2
        fail "play: a play whose $what went away gave exit status $status"
    else
        pass "play: the $what went away during a play: ERROR PLAYING, exit status 1"
    fi
}

# play_lost_early TIMES TEST: plays whose destination, a jack-midi-record told to leave a random
# 0-50 ms after the play connects to it, goes away while the play starts; each must fail as a
# destination lost later does. On the server running.
play_lost_early() {
    local times=$1 test=$2 time status failures=0 delay
    for ((time = 1; time <= times; time++)); do
        delay=$((RANDOM % 51))
        stop INT "$recorder_pid"
        recorder_pid=
        wait_until 10 eval "! has_port $record_port" || true
        "$recorder" "$work/early-record.txt" "$delay" 2>"$work/early-record.err" &
        recorder_pid=$!
        if ! wait_until 10 has_port "$record_port"; then
            fail "$test: jack-midi-record did not start"
            return
        fi
        status=0
        timeout 10 "$cli" play "$work/Demo.ckf" --section "Main A" --repeat --port "$record_port" \
            >"$work/early.out" 2>"$work/early.err" || status=$?
        if [[ $status -ne 1 ]] || ! grep -qx 'vorelin-cli: ERROR PLAYING' "$work/early.err"; then
            failures=$((failures + 1))
            echo "$test: destination gone $delay ms after the connection: exit status $status" \
                "($([[ $status -eq 124 ]] && echo "still playing after 10 s" || tr '\n' ' ' <"$work/early.err"))" >&2
        fi
    done
    stop INT "$recorder_pid"
    recorder_pid=
    if [[ $failures -ne 0 ]]; then
        fail "$test: $failures of $times plays whose destination left 0-50 ms after the connection were not failed"
    else
        pass "$test: $times plays whose destination left 0-50 ms after the connection: ERROR PLAYING, exit status 1"
    fi
}

test_early_loss() {
    have_jack_tools early-loss && have_recorder early-loss || return 0
    if [[ -z "$jackd_pid" ]] && ! start_server; then
        fail "early-loss: the JACK server did not start"
        return
    fi
    make_demo early-loss || return
    play_lost_early "${VORELIN_PLAYS:-40}" early-loss
}

# interrupted_plays JOB PLAYS: on a server of its own, PLAYS plays of "Main A" with --repeat into
# jack-midi-record, each stopped by SIGINT a random 0.2-0.7 s in; one exit status a line into
# $work/statuses.JOB, "hung" for a play that had not ended 10 s after the signal. Its stderr,
# where not empty, into $work/stderr.JOB.N.
interrupted_plays() {
    local job=$1 plays=$2 play pid status
    trap 'stop KILL "$play_pid"; stop INT "$recorder_pid"; stop_server' EXIT
    trap 'exit 143' TERM
    jackd_log=$work/jackd.$job.log
    start_server || exit 1
    start_recorder "$work/record.$job.txt" || exit 1
    for ((play = 1; play <= plays; play++)); do
        "$cli" play "$work/Demo.ckf" --section "Main A" --repeat --port "$record_port" \
            >/dev/null 2>"$work/stderr.$job.$play" &
        pid=$!
        play_pid=$pid
        sleep "0.$((RANDOM % 6 + 2))"
        kill -INT "$pid" 2>/dev/null || true
        status=0
        if ! wait_until 10 eval "! kill -0 $pid"; then
            stop KILL "$pid"
            status=hung
        else
            wait "$pid" || status=$?
        fi
        play_pid=
        echo "$status" >>"$work/statuses.$job"
        [[ -s "$work/stderr.$job.$play" ]] || rm -f "$work/stderr.$job.$play"
    done
}

test_interrupts() {
    have_jack_tools interrupts && have_recorder interrupts || return 0
    make_demo interrupts || return
    local plays=${VORELIN_PLAYS:-3000} jobs=${VORELIN_PLAY_JOBS:-4} job pids=() each crashes others
    period=${VORELIN_JACK_PERIOD:-16}
    each=$(((plays + jobs - 1) / jobs))
    echo "interrupts: $((each * jobs)) plays, $jobs at a time, at $period frames a period"
    # One after the other: libjack names a client's socket after the client alone, so two
    # recorders that start at once on two servers can take the same one.
    for ((job = 1; job <= jobs; job++)); do
        interrupted_plays "$job" "$each" &
        pids+=($!)
        sleep 1
    done
    job_pids=${pids[*]}
    for job in "${pids[@]}"; do
        wait "$job" || fail "interrupts: a server or jack-midi-record did not start (job $job)"
    done
    job_pids=
    cat "$work"/statuses.* 2>/dev/null | sort | uniq -c | sed 's/^/interrupts: exit status /'
    crashes=$(cat "$work"/statuses.* 2>/dev/null | grep -cx 139 || true)
    others=$(cat "$work"/statuses.* 2>/dev/null | grep -cvx -e 130 -e 139 || true)
    local printed
    printed=$(find "$work" -name 'stderr.*' | wc -l)
    if [[ $crashes -ne 0 || $others -ne 0 || $printed -ne 0 ]]; then
        find "$work" -name 'stderr.*' -exec cat {} + | sort | uniq -c | head -n 20 >&2
        fail "interrupts: $crashes crashed (SIGSEGV), $others ended otherwise than with 130, $printed printed on stderr"
    else
        pass "interrupts: $((each * jobs)) plays interrupted, each with exit status 130, none crashed"
    fi
}

# The keyboard stand-in's client and the name that --port gives for both of its ports.
stand_in_client=vorelin-stand-in
stand_in_model="JACK STAND-IN"
first_rhythm=294
last_rhythm=343
packet_bytes=128
# The figures of the keyboard test.
kb_files=0
kb_styles=0
kb_compared=0
kb_sent_bytes=0
kb_sent_seconds=0
kb_next=0 # the user rhythms 294..342 in turn; 343 holds what the stand-in is loaded with

# The server is synchronous (-S): in JACK's usual async mode, on a busy machine, JACK itself loses
# events between two clients connected both ways and hands others over twice, which the protocol
# cannot tell from what a keyboard sends (sends timed out, read-backs came back packets short or
# long). When a period's clients have not all finished ("graph not finished", "JackEngine::XRun:
# client = vorelin-stand-in was not finished"), jackd 1.9.21 starts them again all the same: the
# client that runs first in the loop runs once more before the other has run, so what it wrote is
# replaced unread and what the other wrote is read a second time. Two bare libjack clients in such a
# loop, each writing its count of periods, show it without this program: at load 30 on 15 cores,
# 30 s at 64 frames lost 73 of 21,000 events one way and read as many twice the other way; at 512
# frames 2 and 2; synchronous, none, and no "XRun" in jackd's log. A round trip, a packet and its
# answer, takes about 4 ms at 64 frames a period, about 30 ms at 512.
start_keyboard_server() {
    stop INT "$dump_pid"
    dump_pid=
    stop INT "$recorder_pid"
    recorder_pid=
    stop_server
    period=${VORELIN_KEYBOARD_PERIOD:-64}
    jack_sync=yes
    start_server
}

# start_stand_in DIR [OPTION...]: a new jack-keyboard-stand-in, in place of the one running, that
# stores the user rhythms into DIR/store and writes its journal into DIR/journal.txt.
start_stand_in() {
    local dir=$1
    shift
    stop INT "$stand_in_pid"
    stand_in_pid=
    wait_until 10 eval "! has_port '$stand_in_client:midi in'" || return 1
    mkdir -p "$dir/store"
    "$stand_in" --store "$dir/store" --journal "$dir/journal.txt" "$@" >"$dir/stand-in.out" 2>"$dir/stand-in.err" &
    stand_in_pid=$!
    wait_until 10 grep -qx "$stand_in_client: ready" "$dir/stand-in.out"
}

# json_number FIELD FILE: the number of that field in the one JSON line in FILE.
json_number() { grep -o "\"$1\":[0-9.]*" "$2" | head -n 1 | cut -d: -f2; }

next_rhythm() { echo $((first_rhythm + kb_next % (last_rhythm - first_rhythm))); }

# send_verified FILE RHYTHM OUT: vorelin-cli send --verify --json into OUT; adds it to the figures.
send_verified() {
    if ! "$cli" send "$1" --slot "$2" --port "$stand_in_client" --verify --json >"$3" 2>"$3.err"; then
        cat "$3" "$3.err" >&2
        return 1
    fi
    kb_next=$((kb_next + 1))
    kb_sent_bytes=$((kb_sent_bytes + $(json_number bytes "$3")))
    kb_sent_seconds=$(awk -v a="$kb_sent_seconds" -v b="$(json_number seconds "$3")" 'BEGIN { print a + b }')
}

# same_bytes EXPECTED ACTUAL: whether ACTUAL holds the bytes of EXPECTED; counts them if so.
same_bytes() {
    cmp -s "$1" "$2" || return 1
    kb_compared=$((kb_compared + $(stat -c %s "$1")))
}

# The real AC7 files of 12 elements, "SIZE PATH" a line, smallest first.
twelve_element_files() {
    local file info
    find "$ac7_dir" -iname '*.ac7' -print0 | sort -z | while IFS= read -r -d '' file; do
        info=$("$cli" ac7-info --json "$file" 2>/dev/null | head -n 1) || true
        if [[ $(grep -o '"elements_count":[0-9]*' <<<"$info" | head -n 1) == '"elements_count":12' ]]; then
            echo "$(grep -o '"size":[0-9]*' <<<"$info" | head -n 1 | cut -d: -f2) $file"
        fi
    done | sort -n -k 1,1
}

# spread COUNT: of the lines on stdin, COUNT evenly apart, the first and the last among them; all
# of them for 0 or a count at least theirs.
spread() {
    awk -v want="$1" '{ line[NR] = $0 } END {
        if (want <= 0 || want >= NR) { for (i = 1; i <= NR; i++) print line[i]; exit }
        for (i = 0; i < want; i++) print line[1 + int(i * (NR - 1) / (want - 1) + 0.5)]
    }'
}

# keyboard_files LIST: each file of LIST ("SIZE PATH" lines) sent with --verify, compared with what
# the stand-in stored, and received back.
keyboard_files() {
    local list=$1 dir=$work/kb file rhythm failures=0 count=0
    while read -r _ file <&3; do
        rhythm=$(next_rhythm)
        count=$((count + 1))
        rm -f "$dir/back.ac7"
        if ! send_verified "$file" "$rhythm" "$dir/send.json"; then
            echo "keyboard: send of $file to user rhythm $rhythm failed" >&2
        elif ! same_bytes "$file" "$dir/store/$rhythm.ac7"; then
            echo "keyboard: user rhythm $rhythm does not hold the bytes of $file" >&2
        elif ! "$cli" receive --slot "$rhythm" -o "$dir/back.ac7" --port "$stand_in_client" \
            >"$dir/receive.out" 2>&1 || ! same_bytes "$file" "$dir/back.ac7"; then
            cat "$dir/receive.out" >&2
            echo "keyboard: user rhythm $rhythm did not come back as $file" >&2
        else
            kb_files=$((kb_files + 1))
            continue
        fi
        failures=$((failures + 1))
    done 3<"$list"
    if [[ $failures -ne 0 ]]; then
        fail "keyboard: $failures of $count AC7 files did not go to the stand-in and back byte for byte"
    else
        pass "keyboard: $count AC7 files of 12 elements ($(head -n 1 "$list" | cut -d' ' -f1) to" \
            "$(tail -n 1 "$list" | cut -d' ' -f1) bytes) stored as sent and received back identical"
    fi
}

# keyboard_style STYLE NAME: a send of the style stores what convert --format ac7 writes of it.
keyboard_style() {
    local style=$1 name=$2 dir=$work/kb rhythm
    rhythm=$(next_rhythm)
    if ! "$cli" convert --format ac7 --force -o "$dir/$name.ac7" "$style" >/dev/null 2>"$dir/convert.err"; then
        cat "$dir/convert.err" >&2
        fail "keyboard: $style did not convert to AC7"
    elif ! send_verified "$style" "$rhythm" "$dir/style.json"; then
        fail "keyboard: send of the style $style failed"
    elif ! same_bytes "$dir/$name.ac7" "$dir/store/$rhythm.ac7"; then
        fail "keyboard: send of $style stored other bytes than convert --format ac7 writes"
    else
        kb_styles=$((kb_styles + 1))
        pass "keyboard: send of $name stored what convert --format ac7 writes ($(stat -c %s "$dir/$name.ac7") bytes)"
    fi
}

# ended_session JOURNAL RHYTHM: whether the journal is one upload to RHYTHM, its packets in order
# and then ESS and EBS, nothing after; prints the packets.
ended_session() {
    awk -v rhythm="$2" '
        NR == 1 { ok = ($0 == "SBS upload"); next }
        !ess && $1 == "HBS" && $2 == rhythm && $3 == packets + 1 { packets++; next }
        !ess && $0 == "ESS " rhythm { ess = 1; next }
        ess && !ebs && $0 == "EBS" { ebs = 1; next }
        { ok = 0 }
        END { if (ok && ebs) print packets; exit !(ok && ebs) }' "$1"
}

journal_packets_at_least() { [[ $(grep -c '^HBS ' "$1") -ge $2 ]]; }

# A SIGINT, as Ctrl-C, while the largest file goes: the session is ended on the stand-in, and what
# it holds is the packets taken, not the file.
keyboard_interrupted() {
    local file=$1 dir=$work/kb-interrupt rhythm=$last_rhythm packets pid status=0 heard stored
    packets=$((($(stat -c %s "$file") + packet_bytes - 1) / packet_bytes))
    start_stand_in "$dir" || {
        fail "keyboard: jack-keyboard-stand-in did not start"
        return
    }
    "$cli" send "$file" --slot "$rhythm" --port "$stand_in_client" >"$dir/send.out" 2>"$dir/send.err" &
    pid=$!
    send_pid=$pid
    wait_until 20 journal_packets_at_least "$dir/journal.txt" 10 || true
    kill -INT "$pid" 2>/dev/null || true
    # The pending answer and the two pauses of the session's end take well under 10 s.
    if ! wait_until 10 eval "! kill -0 $pid"; then
        stop KILL "$pid"
        send_pid=
        fail "keyboard: SIGINT did not end the send"
        return
    fi
    wait "$pid" || status=$?
    send_pid=
    stored=$dir/store/$rhythm.ac7
    if [[ $status -ne 130 ]]; then
        cat "$dir/send.out" "$dir/send.err" >&2
        fail "keyboard: SIGINT during a send gave exit status $status, expected 130"
    elif ! heard=$(ended_session "$dir/journal.txt" "$rhythm") || [[ $heard -ge $packets ]]; then
        cat "$dir/journal.txt" >&2
        fail "keyboard: the send stopped by SIGINT did not end with ESS and EBS after its last packet of $packets"
    elif [[ -f "$stored" ]] && { [[ $(stat -c %s "$stored") -ge $(stat -c %s "$file") ]] ||
        ! cmp -s -n "$(stat -c %s "$stored")" "$stored" "$file"; }; then
        fail "keyboard: after the send stopped by SIGINT the stand-in holds other than the packets taken"
    elif "$cli" receive --slot "$rhythm" -o "$dir/back.ac7" --port "$stand_in_client" >"$dir/receive.out" 2>&1 ||
        [[ -e "$dir/back.ac7" ]]; then
        cat "$dir/receive.out" >&2
        fail "keyboard: what a send stopped by SIGINT left in user rhythm $rhythm was received as a file"
    else
        pass "keyboard: SIGINT after $heard of $packets packets: exit status 130, ESS and EBS after the" \
            "last packet, $(stat -c %s "$stored" 2>/dev/null || echo 0) of $(stat -c %s "$file") bytes held, not received as a file"
    fi
}

# A stand-in that stops answering after 5 packets: the send fails after the time-out, and ends the
# session all the same.
keyboard_silent() {
    local file=$1 dir=$work/kb-silent answered=5 rhythm=$first_rhythm status=0 heard
    start_stand_in "$dir" --silent-after "$answered" || {
        fail "keyboard: jack-keyboard-stand-in did not start"
        return
    }
    # Not timed: the limit only keeps a send that never ends from hanging the run.
    timeout 60 "$cli" send "$file" --slot "$rhythm" --port "$stand_in_client" >"$dir/send.out" \
        2>"$dir/send.err" || status=$?
    if [[ $status -ne 1 || ! -s "$dir/send.err" ]]; then
        cat "$dir/send.out" "$dir/send.err" >&2
        fail "keyboard: a send to a stand-in that stopped answering gave exit status $status, expected 1 and a message"
    elif ! heard=$(ended_session "$dir/journal.txt" "$rhythm") || [[ $heard -ne $((answered + 1)) ]]; then
        cat "$dir/journal.txt" >&2
        fail "keyboard: the send the stand-in stopped answering did not end with ESS and EBS after packet $((answered + 1))"
    else
        pass "keyboard: a stand-in silent after $answered packets: exit status 1 ($(head -n 1 "$dir/send.err"))," \
            "ESS and EBS after packet $heard"
    fi
}

test_keyboard() {
    have_jack_tools keyboard || return 0
    if [[ -z "$stand_in" || ! -x "$stand_in" ]]; then
        skip "keyboard: jack-keyboard-stand-in was not built (it needs the JACK development files, libjack-jackd2-dev)"
        return
    fi
    local usual_period=$period
    start_keyboard_server || {
        period=$usual_period
        jack_sync=
        fail "keyboard: the JACK server did not start"
        return
    }
    test_keyboard_sessions
    stop INT "$stand_in_pid"
    stand_in_pid=
    stop_server
    period=$usual_period
    jack_sync=
}

# keyboard_identity DIR: the stand-in, loaded from DIR/load, says its model name and gives back
# what it was loaded with.
keyboard_identity() {
    local dir=$1
    if "$cli" keyboard --port "$stand_in_client" >"$dir/keyboard.out" 2>&1 &&
        grep -qF "$stand_in_model" "$dir/keyboard.out"; then
        pass "keyboard: $(head -n 1 "$dir/keyboard.out")"
    else
        cat "$dir/keyboard.out" >&2
        fail "keyboard: vorelin-cli keyboard did not say the stand-in's model name"
    fi
    if "$cli" receive --slot "$last_rhythm" -o "$dir/loaded.ac7" --port "$stand_in_client" \
        >"$dir/receive.out" 2>&1 && same_bytes "$dir/load/$last_rhythm.ac7" "$dir/loaded.ac7"; then
        pass "keyboard: the user rhythm the stand-in was loaded with came back identical"
    else
        cat "$dir/receive.out" >&2
        fail "keyboard: the user rhythm the stand-in was loaded with did not come back identical"
    fi
}

# keyboard_real_files LIST: the spread of the real AC7 files of 12 elements into LIST, and each of
# them to the stand-in and back; LIST is left empty where there are none.
keyboard_real_files() {
    local list=$1 all=$work/kb-all.txt
    : >"$list"
    if [[ ! -d "$ac7_dir" ]]; then
        skip "keyboard: no AC7 folder at $ac7_dir: no real file sent"
        return
    fi
    twelve_element_files >"$all"
    spread "${VORELIN_KEYBOARD_FILES:-24}" <"$all" >"$list"
    if [[ ! -s "$list" ]]; then
        skip "keyboard: no AC7 file of 12 elements in $ac7_dir"
        return
    fi
    echo "keyboard: $(wc -l <"$list") of the $(wc -l <"$all") AC7 files of 12 elements in $ac7_dir"
    keyboard_files "$list"
}

test_keyboard_sessions() {
    local dir=$work/kb files=$work/kb-files.txt style
    make_demo keyboard || return
    mkdir -p "$dir/load"
    "$cli" convert --format ac7 -o "$dir/load/$last_rhythm.ac7" "$work/Demo.sty" >/dev/null 2>&1 || {
        fail "keyboard: the demo style did not convert to AC7"
        return
    }
    start_stand_in "$dir" --model "$stand_in_model" --load "$dir/load" || {
        fail "keyboard: jack-keyboard-stand-in did not start"
        return
    }
    keyboard_identity "$dir"
    keyboard_style "$work/Demo.sty" Demo
    style=$(find "$styles_dir" -maxdepth 1 -iname '*.sty' 2>/dev/null | sort | head -n 1) || true
    if [[ -n "$style" ]]; then
        keyboard_style "$style" "$(basename "$style")"
    else
        skip "keyboard: no real style in $styles_dir"
    fi
    keyboard_real_files "$files"
    [[ ! -s "$dir/stand-in.err" ]] || {
        cat "$dir/stand-in.err" >&2
        fail "keyboard: jack-keyboard-stand-in printed on stderr"
    }
    keyboard_silent "$dir/load/$last_rhythm.ac7"
    if [[ -s "$files" ]]; then
        keyboard_interrupted "$(tail -n 1 "$files" | cut -d' ' -f2-)"
    else
        skip "keyboard: no real AC7 file large enough for a send to be interrupted in the middle"
    fi
    echo "keyboard: $kb_files AC7 files and $kb_styles styles sent, $kb_compared bytes compared;" \
        "send --verify: $kb_sent_bytes bytes in $kb_sent_seconds s, $(awk -v b="$kb_sent_bytes" \
            -v s="$kb_sent_seconds" 'BEGIN { printf "%.1f", b ? s * 1000 / (b / 1024) : 0 }') ms per KB" \
        "(an upload and its read-back, at $period frames a period)"
}

for test in "${tests[@]}"; do
    "test_${test//-/_}"
done
echo "midi-tests: $passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
