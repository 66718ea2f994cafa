#!/usr/bin/env bash
# The include check: the product tree passes, and in a small fixture tree an
# upward include (and only that one) is reported with its place.
set -u
check=$1 source=$2 fixture=$3
fail=0
if ! out=$("$check" "$source"); then
  echo "the source tree has upward includes:"; echo "$out"; fail=1
fi
out=$("$check" "$fixture"); rc=$?
expected='low/bad.cpp:3: low includes high, which is not below it
low/deep/d.h:2: low/deep includes low, which is not below it'
if [ $rc -ne 1 ]; then echo "exit status $rc for the fixture, wanted 1"; fail=1; fi
if [ "$out" != "$expected" ]; then
  echo "report for the fixture:"; echo "$out"; echo "wanted:"; echo "$expected"; fail=1
fi
exit $fail
