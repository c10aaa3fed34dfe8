#!/bin/sh
# The lookups' keys and frames as an operator has them: on an X server (Xvfb)
# with a window manager (openbox), which gives the focus when a window opens
# and frames it some time after. Exits 77 (skipped) when one of them is
# missing. The tests start once the window manager has taken the screen and
# published what it supports; from then on each test waits for what it needs
# of the window manager (the focus, the frame), each wait bounded, never for a
# fixed moment, so one run tells.
command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1 || exit 77
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # Wait until the window manager has taken the screen and published what it
  # supports (at most 30 s).
  n=0
  while [ $n -lt 60 ]; do
    hecho=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED 2>/dev/null)
    case "$hecho" in *"not found"* | *"no such atom"*) ;; *"window id"*) break ;; esac
    sleep 0.5
    n=$((n + 1))
  done
  QT_QPA_PLATFORM=xcb "$0" --gtest_filter="Ventanas.OpensOnTheSearchBox*:Ventanas.TreeOpens*:Ventanas.AWideLookup*"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc' "$1"
