# SPDX-License-Identifier: MIT
# bash completion for korvane-cli, loaded by bash-completion: subcommands, options, image files
# by their extension, logs for report, and ports as `korvane-cli ports` lists them (device
# paths, by-id names, COMn, and what a KORVANE_COMn names).

# One candidate a line: the device, by-id and COM fields of each port in the listing's JSON
# (one key a line); the kernel's console only when $1 is 1 (--force is on the line), since flash
# refuses it otherwise.
_korvane_cli_ports()
{
    korvane-cli ports --json 2>/dev/null | awk -F'"' -v consoles="$1" '
        /^    "(by_id|com|device)": "/ { value[$2] = $4 }
        /^    "console": true/ { console = 1 }
        /^  }/ {
            if (!console || consoles) for (key in value) print value[key]
            delete value
            console = 0
        }'
}

_korvane_cli()
{
    local cur prev words cword split
    _init_completion -s -n : || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            flash | station | ports | report | db | upload)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $command in
        flash | station)
            case $prev in
                -p | --port)
                    local forced=0
                    [[ " ${words[*]} " == *" --force "* ]] && forced=1
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -W "$(_korvane_cli_ports $forced)" -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
                --reset)
                    COMPREPLY=($(compgen -W 'dtr rts dtr:100 rts:100' -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
                --wait | --boards | --order | --operator | --station-name | --db | --db-drain | \
                    --status-page | --unit-serial-at | --unit-serial-from | --unit-serial-to | \
                    --unit-serial)
                    return
                    ;;
                --unit-serial-format)
                    COMPREPLY=($(compgen -W 'u16le u16be u32le u32be ascii:' -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
                --log | --unit-serial-state)
                    _filedir
                    return
                    ;;
            esac
            $split && return
            if [[ $cur == -* ]]; then
                local serials='--unit-serial-at --unit-serial-format --unit-serial-state
                    --unit-serial-from --unit-serial-to --unit-serial-overwrite'
                local options="--port --reset --reset-invert --wait --force --quiet --json
                    --order --operator --station-name $serials --unit-serial --help"
                [[ $command == station ]] &&
                    options="--port --log --boards --reset --reset-invert --force --quiet --json
                        --order --operator --station-name --db --db-drain --db-optional
                        --status-page $serials --help"
                COMPREPLY=($(compgen -W "$options" -- "$cur"))
                return
            fi
            _filedir '@(bin|hex|ihx|BIN|HEX|IHX)'
            ;;
        ports)
            COMPREPLY=($(compgen -W '--json --help' -- "$cur"))
            ;;
        report)
            case $prev in
                --order | --station-name | --since | --until | --db)
                    return
                    ;;
                --csv | --html)
                    _filedir
                    return
                    ;;
            esac
            $split && return
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--order --station-name --since --until --json --csv
                    --html --db --help' -- "$cur"))
                return
            fi
            _filedir
            ;;
        db)
            case $prev in
                --db | --from | --to) return ;;
                --format)
                    COMPREPLY=($(compgen -W 'u16le u16be u32le u32be ascii:' -- "$cur"))
                    __ltrim_colon_completions "$cur"
                    return
                    ;;
            esac
            if [[ " ${words[*]} " == *" pool "* ]]; then
                COMPREPLY=($(compgen -W '--from --to --format --db --help' -- "$cur"))
            elif [[ " ${words[*]} " == *" init "* ]]; then
                COMPREPLY=($(compgen -W '--db --help' -- "$cur"))
            else
                COMPREPLY=($(compgen -W 'init pool --help' -- "$cur"))
            fi
            ;;
        upload)
            [[ $prev == --db ]] && return
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--db --help' -- "$cur"))
                return
            fi
            _filedir
            ;;
        *)
            COMPREPLY=($(compgen -W 'flash station ports report db upload --help --version' -- "$cur"))
            ;;
    esac
} &&
    complete -F _korvane_cli korvane-cli
