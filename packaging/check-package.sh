#!/usr/bin/env bash
# check-package.sh BUILD_DIR [KEEP_DIR]
# Builds the Debian package of BUILD_DIR into a temporary folder and checks it: the files
# it installs, the desktop entry and AppStream validators, that the manual page names every
# verb and option orvane-cli's help names, and lintian when it is there. With KEEP_DIR, a
# package that passes is copied there.
set -euo pipefail
build=$1
keep=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
fail() {
  echo "check-package: $*" >&2
  exit 1
}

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
if grep -v '^/usr/' "$tmp/files" | grep -qv '^/$'; then
  fail "the package installs outside /usr: $(grep -v '^/usr/' "$tmp/files" | grep -v '^/$' | head -3)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6widgets6 libcurl4 qt6-qpa-plugins; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.orvane.Orvane.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.orvane.Orvane.metainfo.xml" >"$tmp/appstream.log" 2>&1 || {
  cat "$tmp/appstream.log" >&2
  fail "the AppStream metadata is not valid"
}

cli=$root/usr/bin/orvane-cli
"$cli" --version | grep -qx "orvane-cli [0-9.]*" || fail "orvane-cli --version says: $("$cli" --version)"
man=$(zcat "$root/usr/share/man/man1/orvane-cli.1.gz")
verbs=$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | uniq)
[ -n "$verbs" ] || fail "orvane-cli --help names no verbs"
for verb in $verbs; do
  grep -qx ".SS $verb" <<<"$man" || fail "the manual page lacks the verb $verb"
  for option in $("$cli" "$verb" --help | sed -n '/^Options:/,$p' | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "${option//-/\\\\-}" <<<"$man" || fail "the manual page lacks $verb $option"
  done
done
[ "$(grep -c '^\.SS ' <<<"$man")" -eq "$(wc -w <<<"$verbs")" ] || fail "the manual page names verbs orvane-cli does not"
bash -n "$root/usr/share/bash-completion/completions/orvane-cli" || fail "the completion is no bash script"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings"
fi
echo "check-package: $(basename "$deb") is sound ($(wc -l <"$tmp/files") entries)"
if [ -n "$keep" ]; then
  cp "$deb" "$keep/"
  echo "$keep/$(basename "$deb")"
fi
