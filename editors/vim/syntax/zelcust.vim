" SPDX-License-Identifier: MIT
" Vim syntax file
" Language: the ZEL configuration (zel.cfg), compiled by zelcust
" The command, key and item lists are those of zelcust's own tables; a test
" of zelcust fails when they differ.

if exists("b:current_syntax")
  finish
endif

syn case ignore
syn match zelcustSection "\v^\s*\*(COLOR|OTHER|MACRO|EXECNAME|MENU|FUNCKEY|TREEDIR)>"
syn match zelcustSectionBad "\v^\s*\*\S+" contains=zelcustSection
syn match zelcustDirective "\v^\s*#(include|def|enddef|string|if|else|endif)>"
syn case match

syn match zelcustComment ";.*$" contains=@Spell
syn region zelcustString start=+"+ skip=+\\.+ end=+"+ end=+;+me=s-1 end=+$+ contains=zelcustReference
syn match zelcustReference "'[^']*'"
syn match zelcustCall "\v^\s*\%\S+"
syn match zelcustLabel "\v^\s*\>[^=:;]*" nextgroup=zelcustBinding
" A menu item or a launch entry's pattern: a text, not a label.
syn match zelcustEntry "\v^\s*-[^=:;]*" nextgroup=zelcustBinding
syn match zelcustBinding "=[^%:;]*" contained contains=zelcustKeySpec,zelcustMenuTitle
" The title behind a menu header's three numbers.
syn match zelcustMenuTitle "\v(\=\d*,\d*,\d*,)@<=[^:;]*" contained
" An item is a word before '=', a command a word before ',', ';' or the
" line's end: "message" is both.
syn match zelcustItemLine "\v^\s*\a+\s*\=@=" contains=zelcustItem
syn match zelcustCommandLine "\v^\s*\a+(\s*(,|;|$))@=" contains=zelcustCommand
syn match zelcustKeySpec "\v[\\^@]?[\[(][^\])]*[\])]" contained contains=zelcustKeyName
syn case ignore
syn match zelcustKeyName contained "\v[\[(]@<=(hiragana|muhenkan|henkan|enter|space|right|kanji|left|down|home|eisu|esc|tab|p\-u|p\-d|ins|del|end|f11|f12|f10|bs|up|f1|f2|f3|f4|f5|f6|f7|f8|f9|1|2|3|4|5|6|7|8|9|0|\-|\^|\\|q|w|e|r|t|y|u|i|o|p|\@|\[|a|s|d|f|g|h|j|k|l|;|:|\]|z|x|c|v|b|n|m|,|\.|\/|_)[\])]@="
syn case match

" Macro commands (letter case counts)
syn keyword zelcustCommand end dspmode attmenu and or not pause mark loopmark next extexec ifres contained
syn keyword zelcustCommand strlen copy diropen dirchange exec redisp break tree editrem del dispcsr jump contained
syn keyword zelcustCommand call menu message setres beep winin setstr loopall rename chdir addtmp rmdir contained
syn keyword zelcustCommand move mkdir setcursor getatr sort markall markrev markjmpu markjmpd ifresc copymode attrib contained
syn keyword zelcustCommand fepctrl timenu time letter mask chkdir add sub mul div rest inc contained
syn keyword zelcustCommand dec winsplit winchange dirclose diskstat if help ifc fncursor pushstr popstr fileopen contained
syn keyword zelcustCommand fileclose fileputs filegets strcmp enterrem strsch fnsplit strleft strright randmark gcls strcmpi contained

" *COLOR and *OTHER items
syn keyword zelcustItem frame item cont rdonly arch hidden direc label system normal cursor nocomment contained
syn keyword zelcustItem window winitem message menucsr menuwin sysmes funckey editline treewin treeitem treecsr treedir contained
syn keyword zelcustItem helpwin helpitem helpmes cmtdir dirmode wdsp initcopy funcmode cmtcopy cmtfile initsort shifthelp contained
syn keyword zelcustItem ctrlhelp grphhelp confcmt cmtprd contained

hi def link zelcustSection Statement
hi def link zelcustSectionBad Error
hi def link zelcustDirective PreProc
hi def link zelcustComment Comment
hi def link zelcustString String
hi def link zelcustReference Identifier
hi def link zelcustCall Macro
hi def link zelcustLabel Label
hi def link zelcustEntry String
hi def link zelcustMenuTitle String
hi def link zelcustKeySpec Special
hi def link zelcustKeyName Constant
hi def link zelcustCommand Keyword
hi def link zelcustItem Type

let b:current_syntax = "zelcust"
