" SPDX-License-Identifier: MIT
" zel.cfg, and any *.cfg that holds a section header of ZEL's configuration,
" is a zelcust file. It is Shift_JIS (cp932), read and written as such unless
" it is UTF-8 already (for zelcust --input-charset=utf-8).
function! s:ZelcustDetect() abort
  if join(getline(1, 300), "\n") !~? '\v(^|\n)\s*\*(COLOR|OTHER|MACRO|EXECNAME|MENU|FUNCKEY|TREEDIR)>'
    return
  endif
  if search('[^\x00-\x7f]', 'nw') == 0
    " Plain ASCII so far: what is typed in is saved as Shift_JIS.
    setlocal fileencoding=cp932
  elseif &fileencoding !=# 'utf-8' && &fileencoding !=# 'cp932' && !&modified
    silent! edit ++enc=cp932
  endif
  " Over the generic *.cfg type that Vim gives such a file first.
  set filetype=zelcust
endfunction

augroup zelcust_ftdetect
  autocmd!
  autocmd BufNewFile zel.cfg,ZEL.CFG setlocal fileencoding=cp932 | setfiletype zelcust
  autocmd BufRead *.cfg,*.CFG call s:ZelcustDetect()
augroup END
