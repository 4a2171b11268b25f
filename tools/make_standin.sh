#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes a stand-in for ZEL's program file: a 463-byte head whose bytes 428
# to 433 hold the version mark "zev100". zelcust keeps the head and replaces
# everything behind it.
set -eu
out=${1:?usage: make_standin.sh FILE}
{
  head -c 428 /dev/zero
  printf 'zev100'
  head -c 29 /dev/zero
} > "$out"
