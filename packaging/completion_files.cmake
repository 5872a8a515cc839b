# SPDX-License-Identifier: MIT
# Shell completion for korvane-cli where Debian's shells look for it: bash-completion loads
# share/bash-completion/completions/<command> the first time the command is completed, and
# zsh has share/zsh/vendor-completions in its fpath.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completions/korvane-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME korvane-cli)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completions/_korvane-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
