" SPDX-License-Identifier: MIT
" Vim compiler file: zelcust --check in the GNU form. The lines of an
" #include chain and the note of a replayed #def body are entries of their
" own (types I and N), so that each leads to its file and line.
if exists("current_compiler")
  finish
endif
let current_compiler = "zelcust"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

CompilerSet makeprg=zelcust\ --check\ --diagnostics=gnu\ --lang=en\ %:S
CompilerSet errorformat=%IIn\ file\ included\ from\ %f:%l:,
      \%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%f:%l:\ %tote:\ %m,
      \%-G%.%#
