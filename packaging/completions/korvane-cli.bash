# SPDX-License-Identifier: MIT
# bash completion for korvane-cli, loaded by bash-completion: subcommands, options, image files
# by their extension, and ports as `korvane-cli ports` lists them (device paths, by-id names,
# COMn, and what a KORVANE_COMn names).

# One candidate a line: the device, by-id and COM fields of the listing's JSON, one key a line.
_korvane_cli_ports()
{
    korvane-cli ports --json 2>/dev/null |
        sed -n 's/^ *"\(device\|by_id\|com\)": "\(.*\)",\{0,1\}$/\2/p'
}

_korvane_cli()
{
    local cur prev words cword split
    _init_completion -s -n : || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            flash | station | ports)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $command in
        flash | station)
            case $prev in
                -p | --port)
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -W "$(_korvane_cli_ports)" -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
                --reset)
                    COMPREPLY=($(compgen -W 'dtr rts dtr:100 rts:100' -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
                --wait | --boards)
                    return
                    ;;
                --log)
                    _filedir
                    return
                    ;;
            esac
            $split && return
            if [[ $cur == -* ]]; then
                local options='--port --reset --reset-invert --wait --force --quiet --json --help'
                [[ $command == station ]] &&
                    options='--port --log --boards --reset --reset-invert --force --quiet --json
                        --help'
                COMPREPLY=($(compgen -W "$options" -- "$cur"))
                return
            fi
            _filedir '@(bin|hex|ihx|BIN|HEX|IHX)'
            ;;
        ports)
            COMPREPLY=($(compgen -W '--json --help' -- "$cur"))
            ;;
        *)
            COMPREPLY=($(compgen -W 'flash station ports --help --version' -- "$cur"))
            ;;
    esac
} &&
    complete -F _korvane_cli korvane-cli
