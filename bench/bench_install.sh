#!/usr/bin/env bash
# The installed program: size of the Debian package and of its installed files, and the first
# start from the installed files on a fresh home (the private server's data, the database, the
# schema and the reference data made, as the program's first start makes them), then a second
# start of the server on that home. Usage: bench/bench_install.sh [BUILD_DIR] (default build/test)
set -euo pipefail
build=$(cd "${1:-build/test}" && pwd)
work=$(mktemp -d /tmp/yb-bench-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >/dev/null
deb=$(ls "$work"/pkg/*.deb)
dpkg -x "$deb" "$work/root"
echo "package: $(basename "$deb") $(( $(stat -c %s "$deb") / 1024 )) KiB"
echo "installed size (Installed-Size): $(dpkg-deb -f "$deb" Installed-Size) KiB"
ctl="$work/root/usr/bin/yumbrelctl"
ms() { date +%s%3N; }
t0=$(ms); "$ctl" --home "$work/home" db init >/dev/null; t1=$(ms)
echo "first start on a fresh home (db init): $((t1 - t0)) ms"
t0=$(ms); "$ctl" --home "$work/home" db start >/dev/null; t1=$(ms)
echo "second start of the server: $((t1 - t0)) ms"
"$ctl" --home "$work/home" db stop >/dev/null
