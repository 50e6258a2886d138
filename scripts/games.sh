#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reads games.list, the one list of the games, for ./play and the scripts:
#   source scripts/games.sh && games_read "$root"
# sets GAME_NAMES (the programs in the list's order) and GAME_FOLDER[program],
# and fails, naming it, on a listed folder that is missing.
games_read() {
  local root="$1" name folder rest
  GAME_NAMES=()
  declare -gA GAME_FOLDER=()
  while read -r name folder rest; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    if [[ -z "$folder" || -n "$rest" ]]; then
      echo "error: games.list: '$name $folder $rest' is not 'program folder'" >&2
      return 1
    fi
    if [[ ! -f "$root/$folder/CMakeLists.txt" ]]; then
      echo "error: games.list names $name in $folder/, which has no CMakeLists.txt" >&2
      return 1
    fi
    GAME_NAMES+=("$name")
    GAME_FOLDER[$name]="$folder"
  done <"$root/games.list"
}
