# SPDX-License-Identifier: MIT
# Installs one game's menu entry with Exec naming the program where this
# install puts it, so the menu starts it whatever the session's PATH holds.
# Run by `cmake --install` with game_name, game_entry (the entry in the tree),
# game_entry_staged (a copy in the build tree), game_datadir and
# GAMES_INSTALL_BINDIR set.
file(READ "${game_entry}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${CMAKE_INSTALL_PREFIX}/${GAMES_INSTALL_BINDIR}/${game_name}" entry "${entry}")
file(WRITE "${game_entry_staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${game_datadir}/applications" TYPE FILE
     FILES "${game_entry_staged}")
