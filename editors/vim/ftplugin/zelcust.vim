" SPDX-License-Identifier: MIT
" Vim filetype plugin for ZEL configurations: comments, matching directives,
" and :make through zelcust with the buffer's encoding.
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=;%s comments=:;
" % jumps between #if, #else and #endif, and between #def and #enddef.
let b:match_ignorecase = 0
let b:match_words = '^\s*#if\>:^\s*#else\>:^\s*#endif\>,^\s*#def\>:^\s*#enddef\>'

compiler zelcust

" zelcust reads the file as the buffer writes it: UTF-8 where the buffer is
" UTF-8, else Shift_JIS.
function! s:ZelcustMakeprg() abort
  let l:charset = &l:fileencoding ==# 'utf-8' ? 'utf-8' : 'sjis'
  let &l:makeprg = 'zelcust --check --diagnostics=gnu --lang=en --input-charset=' . l:charset . ' %:S'
endfunction
call s:ZelcustMakeprg()
augroup zelcust_ftplugin
  autocmd! * <buffer>
  autocmd BufEnter,BufWritePost <buffer> call s:ZelcustMakeprg()
augroup END

let b:undo_ftplugin = 'setlocal commentstring< comments< makeprg< errorformat<'
      \ . ' | unlet! b:match_words b:match_ignorecase b:current_compiler'
      \ . ' | execute "autocmd! zelcust_ftplugin * <buffer>"'
