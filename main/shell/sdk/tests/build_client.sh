#!/bin/sh
# Builds a plug-in library the way a third party does: from the SDK folder
# alone, through pkg-config. Usage: build_client.sh COMPILER SDK_DIR SOURCE OUTPUT
set -eu
compiler=$1 sdk=$2 source=$3 output=$4
flags=$(PKG_CONFIG_PATH="$sdk" pkg-config --cflags --libs plenar)
# shellcheck disable=SC2086
exec "$compiler" -std=c++20 -shared -fPIC -Wall -Wextra -Werror -o "$output" "$source" $flags
