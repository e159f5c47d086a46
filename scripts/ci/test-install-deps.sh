#!/usr/bin/env bash
# The decision of scripts/install-deps.sh on apt's answers: an apt-get -s answer that removes a
# package must be refused, naming each package and the conflict behind it; one that only installs
# or upgrades must go on. The answers are apt's own, recorded on a Debian 12 machine with a JACK 2
# server and no development files, or made after them; apt-cache is replaced by one that shows
# the few packages' relations below, so the test needs no package lists.
set -euo pipefail

script=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The relations apt-cache shows of each package in the answers (only those the decision reads).
mkdir -p "$work/packages" "$work/bin"
stanza() { printf '%s\n' "Package: $1" "${@:2}" >"$work/packages/$1"; }
stanza jackd2 'Provides: jack-daemon' 'Conflicts: jack-daemon' \
    'Depends: debconf (>= 0.5) | debconf-2.0, libjack-jackd2-0 (= 1.9.21~dfsg-3), python3:any,' \
    ' libasound2 (>= 1.0.29)'
stanza jackd1 'Provides: jack-daemon' 'Conflicts: jack-daemon' \
    'Depends: libjack0 (= 1:0.126.0-2), libjack-jackd2-0 (>= 1.9.10+20150825) | libjack-0.125'
stanza libjack-jackd2-0 'Provides: libjack-0.116, libjack-0.125' \
    'Conflicts: libjack-0.116, libjack-0.125, libjack0' 'Depends: libc6 (>= 2.34), libdb5.3'
stanza libjack0 'Provides: libjack-0.116, libjack-0.125' 'Conflicts: libjack-0.116, libjack-0.125' \
    'Depends: libc6 (>= 2.34), libdb5.3'
stanza libjack-dev 'Provides: libjack-dev-session, libjack0.100.0-dev' \
    'Depends: libjack0 (= 1:0.126.0-2), pkg-config'
stanza libjack-jackd2-dev 'Provides: libjack-dev, libjack-dev-session, libjack0.100.0-dev' \
    'Conflicts: libjack-dev' 'Depends: libjack-jackd2-0 (= 1.9.21~dfsg-3), pkg-config'
stanza librtmidi-dev 'Depends: libasound2-dev, libjack-dev | libjack-jackd2-dev, librtaudio-dev'
cat >"$work/bin/apt-cache" <<EOF
#!/usr/bin/env bash
# apt-cache show NAME=VERSION...: the stanzas above, a blank line after each; status 100, as
# apt-cache's, when it knows none of them.
shift
found=100
for package in "\$@"; do
    file="$work/packages/\${package%%=*}"
    [[ -f \$file ]] && cat "\$file" && echo && found=0
done
exit \$found
EOF
chmod +x "$work/bin/apt-cache"

# apt's answers, by name
declare -A answers
answers[jack1_dev_for_jack2]='Reading package lists...
The following packages will be REMOVED:
  jackd2 libjack-jackd2-0
0 upgraded, 5 newly installed, 2 to remove and 135 not upgraded.
Remv jackd2 [1.9.21~dfsg-3]
Remv libjack-jackd2-0 [1.9.21~dfsg-3] [librtmidi6:amd64 libfluidsynth3:amd64 librtaudio6:amd64 ]
Inst libjack0 (1:0.126.0-2 Debian:12.15/oldstable [amd64])
Inst libjack-dev (1:0.126.0-2 Debian:12.15/oldstable [amd64])
Inst librtmidi-dev (5.0.0-3 Debian:12.15/oldstable [amd64])
Conf libjack0 (1:0.126.0-2 Debian:12.15/oldstable [amd64])
Conf libjack-dev (1:0.126.0-2 Debian:12.15/oldstable [amd64])
Conf librtmidi-dev (5.0.0-3 Debian:12.15/oldstable [amd64])'
answers[jack2_dev_named]='Reading package lists...
The following NEW packages will be installed:
  libjack-jackd2-dev librtmidi-dev
0 upgraded, 2 newly installed, 0 to remove and 135 not upgraded.
Inst libjack-jackd2-dev (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])
Inst librtmidi-dev (5.0.0-3 Debian:12.15/oldstable [amd64])
Conf libjack-jackd2-dev (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])
Conf librtmidi-dev (5.0.0-3 Debian:12.15/oldstable [amd64])'
answers[jack2_server_for_jack1]='Remv jackd1 [1:0.126.0-2]
Remv libjack0 [1:0.126.0-2]
Inst libjack-jackd2-0 (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])
Inst jackd2 (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])'
answers[upgrade]='Inst libjack-jackd2-0 [1.9.20~dfsg-1] (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])
Conf libjack-jackd2-0 (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])'
answers[purge]='Purg libjack-dev [1:0.126.0-2]
Inst libjack-jackd2-dev (1.9.21~dfsg-3 Debian:12.15/oldstable [amd64])'
answers[unknown]='Remv vorelin-plugins [0.9]'
answers[nothing]='0 upgraded, 0 newly installed, 0 to remove and 135 not upgraded.'

# name|answer|status|what the message must say, lines separated by ';'
cases=(
    "JACK 1's development files on a machine with JACK 2|jack1_dev_for_jack2|1|jackd2 1.9.21~dfsg-3: needs libjack-jackd2-0, which would go too;libjack-jackd2-0 1.9.21~dfsg-3: conflicts with libjack0, which would be installed"
    "JACK 2's development files named|jack2_dev_named|0|"
    "JACK 2's server on a machine with JACK 1|jack2_server_for_jack1|1|jackd1 1:0.126.0-2: conflicts with jackd2, which would be installed;libjack0 1:0.126.0-2: conflicts with libjack-jackd2-0, which would be installed"
    "an upgrade removes nothing|upgrade|0|"
    "a purge is a removal|purge|1|libjack-dev 1:0.126.0-2: conflicts with libjack-jackd2-dev, which would be installed"
    "a package apt-cache cannot show is named all the same|unknown|1|vorelin-plugins 0.9"
    "nothing to do|nothing|0|"
)

passed=0
failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name answer expected_status expected <<<"$entry"
    printf '%s\n' "${answers[$answer]}" >"$work/answer"
    status=0
    PATH="$work/bin:$PATH" bash "$script" --check-simulation "$work/answer" >"$work/out" 2>&1 || status=$?
    problems=()
    [[ $status == "$expected_status" ]] || problems+=("exit status $status, not $expected_status")
    if [[ $expected_status == 0 ]]; then
        [[ ! -s $work/out ]] || problems+=("it printed: $(cat "$work/out")")
    else
        IFS=';' read -r -a lines <<<"$expected"
        for line in "${lines[@]}"; do
            grep -qxF -- "  $line" "$work/out" || problems+=("no line '  $line'")
        done
        grep -q 'nothing was installed or removed' "$work/out" || problems+=("no word that nothing changed")
    fi
    if [[ ${#problems[@]} -eq 0 ]]; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        echo "FAILED: $name: ${problems[*]}"
        sed 's/^/    /' "$work/out"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
