#!/bin/sh
# The data generator's command line: help and unknown options print its usage and make
# no folder; bad counts are refused; a small run fills a folder.
# Usage: GenerateDataUsage.sh <marlevio_gen_data>
gen=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0

# args | expected exit code | stream that holds "Aufruf:"
check() {
  args=$1 want=$2 stream=$3
  # shellcheck disable=SC2086
  "$gen" $args >out.txt 2>err.txt
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$args' exit $got, want $want"; fail=1
  fi
  if [ -n "$stream" ] && ! grep -q '^Aufruf: ' "$stream.txt"; then
    echo "FAIL: '$args' no usage on $stream"; fail=1
  fi
  left=$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')
  if [ -n "$left" ]; then
    echo "FAIL: '$args' left $left"; fail=1
    rm -rf -- $left
  fi
}

check "--help" 0 out
check "-h" 0 out
check "ordner --help" 0 out
check "-x" 2 err
check "--folder=ordner" 2 err
check "" 2 err
check "ordner 10 5" 2 err
check "ordner 10 abc 3" 2 err
check "ordner 10 5 -3" 2 err
check "ordner 10 5 99999999999" 2 err
check "--kalender" 2 err
check "--kalender ordner 10 5" 2 err

"$gen" ordner 20 5 3 >/dev/null 2>err.txt || { echo "FAIL: small run: $(cat err.txt)"; fail=1; }
[ -s ordner/Marlevio.ter ] || { echo "FAIL: small run wrote no appointments"; fail=1; }
# The calendar mix: 100 records of 504 bytes, 12 of them all-day (00:00, 1439 minutes).
"$gen" --kalender kalender 100 5 3 >/dev/null 2>err.txt || { echo "FAIL: calendar run: $(cat err.txt)"; fail=1; }
[ "$(wc -c <kalender/Marlevio.ter)" = 50400 ] || { echo "FAIL: calendar run: not 100 appointments"; fail=1; }
allday=$(od -An -v -tx1 -w504 kalender/Marlevio.ter | awk '{ if ($19 $20 $21 $22 $23 $24 " " $25 $26 $27 $28 == "0530303a3030 9f050000") n++ } END { print n + 0 }')
[ "$allday" = 12 ] || { echo "FAIL: calendar run: $allday all-day entries, want 12"; fail=1; }

[ $fail = 0 ] && echo "all passed"
exit $fail
