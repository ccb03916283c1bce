#!/usr/bin/env bash
# Runs the tests of a GoogleTest binary that a filter selects, with TMPDIR set
# to a private folder, and fails when they pass but leave anything in it (a
# death test's child that exits inside its test never reaches its TearDown).
#   leaves_no_temp_folders.sh BINARY FILTER
set -u
binary=$1
filter=$2

listed=$("$binary" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
if [[ "$listed" -eq 0 ]]; then
    echo "no test matches $filter"
    exit 1
fi

private=$(mktemp -d "${TMPDIR:-/tmp}/olv-private-tmp-XXXXXX") || exit 1
trap 'rm -rf "$private"' EXIT

TMPDIR="$private" "$binary" --gtest_filter="$filter" --gtest_brief=1 || exit 1
left=$(ls -A "$private")
if [[ -n "$left" ]]; then
    echo "$listed tests left in TMPDIR:" $left
    exit 1
fi
echo "$listed tests left nothing in TMPDIR"
