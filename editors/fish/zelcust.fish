# SPDX-License-Identifier: MIT
# fish completion for zelcust and zeldump: the options, then configuration
# files (*.cfg) and ZEL's program files (*.com).

# The warnings --warn names (their ids without "W-"), as the program has them.
set -l zelcust_warnings unclosed-if stray-else stray-endif unclosed-def key-syntax number treedir-key ignored-line line-cut field-cut unknown-string no-final-newline binary-input utf8-input sjis-input dos-name extra-argument include-shadowed hard-links unused-label unused-menu unused-launch unused-def unused-string start-rebound

# The file names on the command line so far, options and their values aside.
function __zelcust_names
    set -l names 0
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    for w in $words
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $w
            case --output --depfile --stdin-name --include-dir
                set skip 1
            case '-*'
            case '*'
                set names (math $names + 1)
        end
    end
    echo $names
end

complete -c zelcust -f
complete -c zelcust -s k -d 'list the key definitions'
complete -c zelcust -o '?' -d 'show the help message'
complete -c zelcust -l check -d 'look for faults, write nothing'
complete -c zelcust -l output -r -F -d 'write the image to this file'
complete -c zelcust -l backup -d 'keep the old program file as NAME~'
complete -c zelcust -l in-place -d 'rewrite the program file in place'
complete -c zelcust -l depfile -r -F -d 'write a make rule'
complete -c zelcust -l stdin-name -r -F -d 'the name of standard input'
complete -c zelcust -l include-dir -x -a '(__fish_complete_directories)' -d 'look for #include files here too'
complete -c zelcust -l diagnostics -x -a 'classic gnu json sarif' -d 'the form of the diagnostics'
complete -c zelcust -l lang -x -a 'ja en' -d 'the language of the messages'
complete -c zelcust -l input-charset -x -a 'sjis utf-8 auto' -d 'the encoding of the configuration'
complete -c zelcust -l no-warnings -d 'no warnings'
set -l zelcust_warn_words $zelcust_warnings no-$zelcust_warnings
complete -c zelcust -l warn -x -a "$zelcust_warn_words" -d 'this warning on or off'
complete -c zelcust -l werror -d 'warnings fail the run'
complete -c zelcust -l stats -d 'how full each table is'
complete -c zelcust -l quiet -d 'print only what is found'
complete -c zelcust -l preprocess -d 'show what the sections receive'
complete -c zelcust -l help -d 'show the help and exit'
complete -c zelcust -l version -d 'show the version and exit'
complete -c zelcust -n 'test (__zelcust_names) -eq 0' -k -a '(__fish_complete_suffix .cfg .CFG; __fish_complete_directories)'
complete -c zelcust -n 'test (__zelcust_names) -eq 1' -k -a '(__fish_complete_suffix .com .COM; __fish_complete_directories)'

complete -c zeldump -f
complete -c zeldump -l config -d 'write a configuration that compiles into the image'
complete -c zeldump -l diff -d 'what differs between two program files'
complete -c zeldump -l output-charset -x -a 'sjis utf-8' -d 'the encoding of --config'
complete -c zeldump -l help -d 'show the help and exit'
complete -c zeldump -l version -d 'show the version and exit'
complete -c zeldump -k -a '(__fish_complete_suffix .com .COM; __fish_complete_directories)'
