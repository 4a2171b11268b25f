" SPDX-License-Identifier: MIT
" zel.cfg, any *.cfg that holds a section header of ZEL's configuration, and
" any *.cfg that a zel.cfg in its folder or a parent #includes, is a zelcust
" file, read as zelcust --input-charset=auto would read it: UTF-8 where it
" looks so, else Shift_JIS (cp932), which a new or plain-ASCII file is saved
" as.
" Whether a zel.cfg in the file's folder or a parent #includes it, by its
" name from that folder (DOS's backslashes as slashes, letter case aside).
function! s:ZelcustIncluded(path) abort
  let l:file = fnamemodify(a:path, ':p')
  let l:dir = fnamemodify(l:file, ':h')
  while 1
    for l:main in [l:dir . '/zel.cfg', l:dir . '/ZEL.CFG']
      if l:main !=? l:file && filereadable(l:main)
        let l:name = tolower(strpart(l:file, len(l:dir) + 1))
        for l:line in readfile(l:main, '', 2000)
          let l:included = matchstr(l:line, '\c^\s*#include\s*,\s*\zs[^;]\{-}\ze\s*$')
          if l:included !=# '' && tolower(substitute(l:included, '\\', '/', 'g')) ==# l:name
            return 1
          endif
        endfor
      endif
    endfor
    let l:parent = fnamemodify(l:dir, ':h')
    if l:parent ==# l:dir
      return 0
    endif
    let l:dir = l:parent
  endwhile
endfunction

" The CLI's auto rule: a byte order mark, or valid UTF-8 that holds a
" character of several bytes, is UTF-8.
function! s:ZelcustLooksUtf8(path) abort
  let l:bytes = join(readfile(a:path, 'b', 5000), "\n")
  if strpart(l:bytes, 0, 3) ==# "\xef\xbb\xbf"
    return 1
  endif
  " Bytes that are no UTF-8 do not come back from UTF-16.
  return l:bytes =~# '[^\x00-\x7f]' && iconv(iconv(l:bytes, 'utf-8', 'utf-16le'), 'utf-16le', 'utf-8') ==# l:bytes
endfunction

function! s:ZelcustDetect() abort
  if join(getline(1, 300), "\n") !~? '\v(^|\n)\s*\*(COLOR|OTHER|MACRO|EXECNAME|MENU|FUNCKEY|TREEDIR)>'
        \ && !s:ZelcustIncluded(expand('<afile>'))
    return
  endif
  " Read as zelcust --input-charset=auto reads it: plain ASCII is Shift_JIS
  " (what is typed in is saved so), UTF-8 is what looks so, anything else
  " Shift_JIS.
  if search('[^\x00-\x7f]', 'nw') == 0
    setlocal fileencoding=cp932
  elseif s:ZelcustLooksUtf8(expand('<afile>'))
    if &fileencoding !=# 'utf-8' && !&modified
      silent! edit ++enc=utf-8
    endif
  elseif &fileencoding !=# 'cp932' && !&modified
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
