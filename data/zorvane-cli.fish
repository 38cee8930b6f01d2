# fish completion for zorvane-cli: commands, their options and the project
# names of the data folder (the one --data-dir names on the line, else the
# one Zorvane uses), which zorvane-cli --complete-projects gives.
# Installed as share/fish/vendor_completions.d/zorvane-cli.fish.

# The words before the cursor without the options and their values: the
# command and its arguments.
function __zorvane_cli_words
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l skip 0
    for token in $tokens
        if test $skip = 1
            set skip 0
            continue
        end
        switch $token
            case --data-dir --page --since --format --to --by
                set skip 1
            case '-*'
            case '*'
                echo $token
        end
    end
end

function __zorvane_cli_data_dir
    set -l tokens (commandline -opc)
    set -l next 0
    for token in $tokens
        if test $next = 1
            echo $token
            return
        end
        switch $token
            case --data-dir
                set next 1
            case '--data-dir=*'
                string replace -- --data-dir= '' $token
                return
        end
    end
end

function __zorvane_cli_projects
    set -l dir (__zorvane_cli_data_dir)
    if test -n "$dir"
        command zorvane-cli --data-dir $dir --complete-projects 2>/dev/null
    else
        command zorvane-cli --complete-projects 2>/dev/null
    end
end

function __zorvane_cli_needs_command
    set -l words (__zorvane_cli_words)
    not set -q words[1]
end

# The command is one of argv and has `count` arguments so far.
function __zorvane_cli_at_argument -a count
    set -l words (__zorvane_cli_words)
    test (count $words) -eq (math $count + 1); and contains -- $words[1] $argv[2..-1]
end

function __zorvane_cli_using
    set -l words (__zorvane_cli_words)
    set -q words[1]; and contains -- $words[1] $argv
end

complete -c zorvane-cli -f
complete -c zorvane-cli -n __zorvane_cli_needs_command -a projects -d 'every project with its counters'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a list -d 'the numbered items'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a add -d 'append an item'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a done -d 'complete items'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a move-to-end -d 'complete items and enter them again at the end'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a archive -d 'archive items, or show the archive'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a history -d 'the history'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a export -d 'write the items out'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a import -d 'append the items of a file'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a new-project -d 'create a project'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a backup -d 'copy the data files into a backup folder'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a restore -d 'replace the data files with a backup'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a find -d 'the lines that hold the words'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a stats -d 'completions per day or week, and the totals'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a recurring -d 'the recurring items: list, add, remove'
complete -c zorvane-cli -n __zorvane_cli_needs_command -a help -d 'the help'

complete -c zorvane-cli -n '__zorvane_cli_at_argument 0 list add done move-to-end archive history export import stats recurring' -a '(__zorvane_cli_projects)'
complete -c zorvane-cli -n '__zorvane_cli_at_argument 1 recurring' -a 'list add remove'
complete -c zorvane-cli -n '__zorvane_cli_at_argument 1 import' -F
complete -c zorvane-cli -n '__zorvane_cli_at_argument 0 restore' -x -a '(__fish_complete_directories (commandline -ct))'

complete -c zorvane-cli -l data-dir -x -a '(__fish_complete_directories (commandline -ct))' -d 'the data directory'
complete -c zorvane-cli -s h -l help -d 'the help'
complete -c zorvane-cli -n __zorvane_cli_needs_command -l version -d 'the version'
complete -c zorvane-cli -n '__zorvane_cli_using projects list history archive find stats recurring' -l json -d 'one JSON document'
complete -c zorvane-cli -n '__zorvane_cli_using find' -l project -x -a '(__zorvane_cli_projects)' -d 'in this project only'
complete -c zorvane-cli -n '__zorvane_cli_using find' -l lists-only -d 'in the lists only'
complete -c zorvane-cli -n '__zorvane_cli_using list' -l backlog -d 'the backlog only'
complete -c zorvane-cli -n '__zorvane_cli_using list' -l active -d 'the active part only'
complete -c zorvane-cli -n '__zorvane_cli_using list' -l page -x -d 'the N-th page of 20 lines'
complete -c zorvane-cli -n '__zorvane_cli_using history' -l since -x -a 'today yesterday' -d 'from DATE on'
complete -c zorvane-cli -n '__zorvane_cli_using export' -l format -x -a 'text csv json'
complete -c zorvane-cli -n '__zorvane_cli_using import' -l format -x -a 'text csv'
complete -c zorvane-cli -n '__zorvane_cli_using backup' -l to -x -a '(__fish_complete_directories (commandline -ct))' -d 'the backup folder'
complete -c zorvane-cli -n '__zorvane_cli_using restore' -l yes -d 'go ahead: the data files are replaced'
complete -c zorvane-cli -n '__zorvane_cli_using stats' -l by -x -a 'day week' -d 'per day or per week'
complete -c zorvane-cli -n '__zorvane_cli_using stats' -l csv -d 'the days or weeks as CSV'
