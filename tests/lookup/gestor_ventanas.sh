#!/bin/sh
# The lookups' keys as an operator has them: on an X server (Xvfb) with a
# window manager (openbox), which gives the focus when a window opens.
# Exits 77 (skipped) when one of them is missing. The test starts once the
# window manager has taken the screen; on a busy machine a failed run still
# gets one more try.
command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 || exit 77
for intento in 1 2; do
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    # Wait until the window manager has taken the screen (at most 30 s).
    n=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || [ $n -ge 60 ]; do
      sleep 0.5
      n=$((n + 1))
    done
    sleep 0.5
    QT_QPA_PLATFORM=xcb "$0" --gtest_filter="Ventanas.OpensOnTheSearchBox*:Ventanas.TreeOpens*:Ventanas.AWideLookup*"
    rc=$?
    kill $wm 2>/dev/null
    exit $rc' "$1" && exit 0
  rc=$?
  [ "$intento" -eq 2 ] && exit "$rc"
  sleep 3
done
