# bash completion for zorvane-cli: commands, their options and the project
# names of the data folder (the one --data-dir names on the line, else the
# one Zorvane uses), which zorvane-cli --complete-projects gives.
# Installed as share/bash-completion/completions/zorvane-cli; it needs nothing
# of the bash-completion package.

_zorvane_cli_projects()
{
    local cur=$1 datadir=$2 name
    local names
    if [[ -n $datadir ]]; then
        names=$(command zorvane-cli --data-dir "$datadir" --complete-projects 2>/dev/null)
    else
        names=$(command zorvane-cli --complete-projects 2>/dev/null)
    fi
    # A name may hold blanks and other characters the shell reads: each gets
    # a backslash (in any locale, where printf %q writes $'...' for letters
    # it does not know). Project names are matched ignoring case, as
    # zorvane-cli matches them.
    local nocase=0 special
    shopt -q nocasematch && nocase=1
    shopt -s nocasematch
    while IFS= read -r name; do
        [[ -n $name && $name == "$cur"* ]] || continue
        for special in ' ' "'" '$' '`' '&' ';' '(' ')' '[' ']' '!' '#' '~' '{' '}' '=' ','; do
            name=${name//"$special"/\\$special}
        done
        COMPREPLY+=("$name")
    done <<<"$names"
    ((nocase)) || shopt -u nocasematch
}

_zorvane_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash breaks "--format=json" into three words: the option is before the "=".
    [[ $prev == = ]] && ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 2]}
    COMPREPLY=()

    # What comes before the word: the command, the data folder, and how many
    # arguments the command has already.
    local i word command= datadir= arguments=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --data-dir)
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
            datadir=${COMP_WORDS[i]}
            ;;
        --page | --since | --format | --to | --by)
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
            ;;
        --data-dir=*) datadir=${word#--data-dir=} ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then
                command=$word
            else
                ((arguments++))
            fi
            ;;
        esac
    done
    # A folder typed as ~/x is the shell's to expand.
    [[ $datadir == '~'* ]] && datadir=$HOME${datadir#'~'}
    # A project typed with a leading quote or with backslashes is matched as it reads.
    local typed=${cur#[\"\']}
    typed=${typed//\\/}

    case $prev in
    --data-dir | --to)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --page) return ;;
    --by)
        mapfile -t COMPREPLY < <(compgen -W 'day week' -- "$cur")
        return
        ;;
    --since)
        mapfile -t COMPREPLY < <(compgen -W 'today yesterday' -- "$cur")
        return
        ;;
    --format)
        if [[ $command == import ]]; then
            mapfile -t COMPREPLY < <(compgen -W 'text csv' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W 'text csv json' -- "$cur")
        fi
        return
        ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--data-dir --help --version' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W 'projects list add done move-to-end archive
                history export import new-project backup restore find stats recurring
                help' -- "$cur")
        fi
        return
    fi

    if [[ $cur == -* ]]; then
        local options='--data-dir --help'
        case $command in
        projects) options+=' --json' ;;
        list) options+=' --backlog --active --page --json' ;;
        history) options+=' --since --json' ;;
        archive) options+=' --json' ;;
        export | import) options+=' --format' ;;
        backup) options+=' --to' ;;
        restore) options+=' --yes' ;;
        find) options+=' --project --lists-only --json' ;;
        stats) options+=' --by --csv --json' ;;
        recurring) options+=' --json' ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi

    case $command in
    list | add | done | move-to-end | archive | history | export | import | stats | recurring)
        if ((arguments == 0)); then
            _zorvane_cli_projects "$typed" "$datadir"
        elif [[ $command == recurring && $arguments == 1 ]]; then
            mapfile -t COMPREPLY < <(compgen -W 'list add remove' -- "$cur")
        elif [[ $command == recurring && $arguments == 2 && $prev == add ]]; then
            mapfile -t COMPREPLY < <(compgen -W 'day week: month: days:' -- "$cur")
            compopt -o nospace 2>/dev/null
        elif [[ $command == import && $arguments == 1 ]]; then
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            compopt -o filenames 2>/dev/null
        fi
        ;;
    restore)
        if ((arguments == 0)); then
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            compopt -o filenames 2>/dev/null
        fi
        ;;
    esac
}

complete -F _zorvane_cli zorvane-cli
