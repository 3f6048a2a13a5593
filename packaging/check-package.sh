#!/usr/bin/env bash
# check-package.sh BUILD_DIR [KEEP_DIR]
# Builds the Debian package of BUILD_DIR into a temporary folder and checks it: the files
# it installs, the desktop entry and AppStream validators, that the manual page names every
# verb and option orvane-cli's help names, and lintian. With KEEP_DIR, a
# package that passes is copied there.
set -euo pipefail
export LC_ALL=C
build=$1
keep=${2:-}
here=$(dirname "$0")
fail() {
  echo "check-package: $*" >&2
  exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run ./scripts/setup"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log" >&2
  fail "cpack failed"
}
deb=$(ls "$tmp"/orvane_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/files"
for path in /usr/bin/orvane /usr/bin/orvane-cli /usr/bin/orvane-demo-server \
  /usr/share/orvane/rkd.ini /usr/share/orvane/help/help.htm /usr/share/orvane/data/engines.vrk \
  /usr/share/orvane/data/catagory.vrx /usr/share/orvane/reports/ \
  /usr/share/applications/org.orvane.Orvane.desktop /usr/share/metainfo/org.orvane.Orvane.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/org.orvane.Orvane.svg \
  /usr/share/icons/hicolor/48x48/apps/org.orvane.Orvane.png \
  /usr/share/icons/hicolor/256x256/apps/org.orvane.Orvane.png \
  /usr/share/man/man1/orvane.1.gz /usr/share/man/man1/orvane-cli.1.gz /usr/share/man/man1/orvane-demo-server.1.gz \
  /usr/share/bash-completion/completions/orvane-cli /usr/share/doc/orvane/copyright \
  /usr/share/doc/orvane/changelog.gz; do
  grep -qx -- "$path" "$tmp/files" || fail "the package lacks $path"
done
outside=$(grep -v -e '^/usr/' -e '^/$' "$tmp/files" || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 ca-certificates; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
# The version the package, its changelog and its metadata give is one.
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-parsechangelog -l "$here/changelog" -S Version)" = "$version" ] ||
  fail "packaging/changelog's latest entry is not version $version"
grep -q "<release version=\"$version\"" "$here/org.orvane.Orvane.metainfo.xml" ||
  fail "the metainfo's releases lack version $version"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.orvane.Orvane.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.orvane.Orvane.metainfo.xml" >"$tmp/appstream.log" 2>&1 || {
  cat "$tmp/appstream.log" >&2
  fail "the AppStream metadata is not valid"
}

cli=$root/usr/bin/orvane-cli
[ "$("$cli" --version)" = "orvane-cli $version" ] || fail "orvane-cli --version says: $("$cli" --version)"
man=$(zcat "$root/usr/share/man/man1/orvane-cli.1.gz")
# The verbs and options as --help shows them, each on a heading or option line of the page.
verbs=$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' | uniq)
[ -n "$verbs" ] || fail "orvane-cli --help names no verbs"
[ "$(sed -n 's/^\.SS //p' <<<"$man")" = "$verbs" ] ||
  fail "the manual page's verbs are not those of orvane-cli --help: $(sed -n 's/^\.SS //p' <<<"$man" | tr '\n' ' ')"
for verb in $verbs; do
  for option in $("$cli" "$verb" --help | awk -F '  +' '/^  -/ { print $2 }' | grep -o -- '--[a-z][a-z-]*'); do
    grep -q "^\.B .*${option//-/\\\\-}" <<<"$man" || fail "the manual page lacks $verb $option"
  done
done
bash -n "$root/usr/share/bash-completion/completions/orvane-cli" || fail "the completion is no bash script"

lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings"
echo "check-package: $(basename "$deb") is sound ($(wc -l <"$tmp/files") entries)"
if [ -n "$keep" ]; then
  cp "$deb" "$keep/"
  echo "$keep/$(basename "$deb")"
fi
