#!/usr/bin/env bash
# Runs a command (a test) on a machine unlike the one its figures were made
# on: the desktop's font settings make every family a serif face (as a
# machine with other font packages makes "sans" their face) and add the
# folders of QX_HOSTILE_FONT_DIRS (colon-separated) if given, the language
# is German (generated into a folder of its own when the machine has the
# locale sources) and the time zone Chatham's (UTC+12:45 / +13:45), there is
# no home folder, and the XDG folders cannot be made. The program's text and
# its tests' figures must not change.
# usage: hostile-env.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dirs=""
IFS=: read -r -a extra <<<"${QX_HOSTILE_FONT_DIRS:-}"
for d in "${extra[@]}"; do
  [ -n "$d" ] && dirs+="  <dir>$d</dir>"$'\n'
done
cat > "$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
$dirs  <cachedir>$work/fontconfig-cache</cachedir>
  <match target="pattern">
    <edit name="family" mode="prepend_first" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
EOF

locale_name=de_DE.UTF-8
mkdir -p "$work/locales"
if command -v localedef > /dev/null && [ -f /usr/share/i18n/locales/de_DE ] &&
    localedef -i de_DE -f UTF-8 "$work/locales/$locale_name" > /dev/null 2>&1; then
  export LOCPATH="$work/locales"
fi
[ -n "${QX_HOSTILE_CHECK:-}" ] && echo "hostile-env: fonts.conf $work/fonts.conf, LOCPATH ${LOCPATH:-none}" >&2

# The C library keeps a name list of the locale it loads for good; under the
# leak checker that is not the program's.
printf 'leak:argz_add_sep\n' > "$work/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"

# The XDG folders under /proc: no one, root included, can make them.
nowhere=/proc/qx-no-such-folder
env -u HOME -u XDG_RUNTIME_DIR -u LANGUAGE \
  FONTCONFIG_FILE="$work/fonts.conf" \
  LANG="$locale_name" LC_ALL="$locale_name" TZ=Pacific/Chatham \
  XDG_CONFIG_HOME="$nowhere/config" XDG_DATA_HOME="$nowhere/data" XDG_CACHE_HOME="$nowhere/cache" \
  XDG_STATE_HOME="$nowhere/state" XDG_CONFIG_DIRS="$nowhere/etc" XDG_DATA_DIRS="$nowhere/share" \
  "$@"
