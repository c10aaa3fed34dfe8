#!/bin/sh
# The lookups' keys as an operator has them: on an X server (Xvfb) with a
# window manager (openbox), which gives the focus when a window opens.
# Exits 77 (skipped) when either is missing. On a busy machine the X server
# or the window manager may be late: a failed run gets one more try.
command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 || exit 77
for intento in 1 2; do
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 2
    QT_QPA_PLATFORM=xcb "$0" --gtest_filter="Ventanas.OpensOnTheSearchBox*:Ventanas.TreeOpens*:Ventanas.AWideLookup*"
    rc=$?
    kill $wm 2>/dev/null
    exit $rc' "$1" && exit 0
  rc=$?
  [ "$intento" -eq 2 ] && exit "$rc"
  sleep 3
done
