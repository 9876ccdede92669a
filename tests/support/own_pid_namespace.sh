#!/bin/sh
# PID 1 of a test's own PID namespace. The test runs as its child, so that it keeps the usual signal
# handling (the kernel drops signals to PID 1 that have no handler), and the shell reaps what it leaves.
"$@"
status=$?
exit "$status"
