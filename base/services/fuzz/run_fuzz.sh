#!/usr/bin/env bash
# Builds the fuzzers of the SOAP answer reader and of the transfer information reader with clang and runs each
# for a bounded time.
# Usage: run_fuzz.sh <build-dir> [seconds]
# The environment variable CORVAN_FUZZ_SECONDS overrides the time: the test run gives a few seconds (CTest label
# "fuzz"), a long run is `CORVAN_FUZZ_SECONDS=600 ctest -L fuzz` in a build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="${CORVAN_FUZZ_SECONDS:-${2:-20}}"
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzzer skipped"
  exit 0
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
if ! out=$(cmake --build "$build" --parallel 2 2>&1); then
  printf '%s\n' "$out" | grep -v '^\[' >&2
  echo "fuzzer build failed" >&2
  exit 1
fi
# Each target runs for the time given; the test answers and files start their corpora.
mkdir -p "$build/corpus-soap" "$build/corpus-transfer"
printf '%s' '<?xml version="1.0"?><e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body><R><valid>true</valid><record><a>1</a><a>2</a></record><items><item>x</item><item><b/></item></items></R></e:Body></e:Envelope>' >"$build/corpus-soap/answer.xml"
printf '%s' '<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body><e:Fault><faultcode>e:Server</faultcode><faultstring>BUSY</faultstring><detail><Fault><Code>1</Code></Fault></detail></e:Fault></e:Body></e:Envelope>' >"$build/corpus-soap/fault.xml"
printf '%s' '<?xml version="1.0" encoding="UTF-8"?><Info><Table><Id>T1</Id><FileName>Sales</FileName><Status>1</Status><CheckSum>2040</CheckSum><Error>e &amp; &#13;</Error></Table><Table><Id>T2</Id><FileName>b</FileName></Table></Info>' >"$build/corpus-transfer/info.xml"
for target in soap transfer; do
  ASAN_OPTIONS=detect_leaks=0 "$build/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$build/corpus-$target"
done
