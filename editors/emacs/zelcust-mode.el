;;; zelcust-mode.el --- the ZEL configuration (zel.cfg) -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;;; Commentary:

;; A major mode for the configuration that zelcust compiles: highlighting
;; from zelcust's own tables (a test of zelcust fails where they differ),
;; ';' comments, the file read as `zelcust --input-charset=auto' reads it
;; (UTF-8 where it is valid UTF-8 with a character of several bytes, else
;; Shift_JIS, cp932), and `compile' through zelcust's GNU form, which
;; compilation-mode reads.

;;; Code:

(defconst zelcust-commands
  '("end" "dspmode" "attmenu" "and" "or" "not" "pause" "mark" "loopmark" "next" "extexec" "ifres" "strlen" "copy" "diropen" "dirchange" "exec" "redisp" "break" "tree" "editrem" "del" "dispcsr" "jump" "call" "menu" "message" "setres" "beep" "winin" "setstr" "loopall" "rename" "chdir" "addtmp" "rmdir" "move" "mkdir" "setcursor" "getatr" "sort" "markall" "markrev" "markjmpu" "markjmpd" "ifresc" "copymode" "attrib" "fepctrl" "timenu" "time" "letter" "mask" "chkdir" "add" "sub" "mul" "div" "rest" "inc" "dec" "winsplit" "winchange" "dirclose" "diskstat" "if" "help" "ifc" "fncursor" "pushstr" "popstr" "fileopen" "fileclose" "fileputs" "filegets" "strcmp" "enterrem" "strsch" "fnsplit" "strleft" "strright" "randmark" "gcls" "strcmpi")
  "The macro commands, as zelcust's table has them.")

(defconst zelcust-items
  '("frame" "item" "cont" "rdonly" "arch" "hidden" "direc" "label" "system" "normal" "cursor" "nocomment" "window" "winitem" "message" "menucsr" "menuwin" "sysmes" "funckey" "editline" "treewin" "treeitem" "treecsr" "treedir" "helpwin" "helpitem" "helpmes" "cmtdir" "dirmode" "wdsp" "initcopy" "funcmode" "cmtcopy" "cmtfile" "initsort" "shifthelp" "ctrlhelp" "grphhelp" "confcmt" "cmtprd")
  "The *COLOR and *OTHER items, as zelcust's tables have them.")

(defconst zelcust-font-lock-keywords
  `((";.*$" . font-lock-comment-face)
    ("^\\s-*\\*\\(?:COLOR\\|OTHER\\|MACRO\\|EXECNAME\\|MENU\\|FUNCKEY\\|TREEDIR\\)\\_>" . font-lock-keyword-face)
    ("^\\s-*#\\(?:include\\|def\\|enddef\\|string\\|if\\|else\\|endif\\)\\_>" . font-lock-preprocessor-face)
    ("^\\s-*%\\S-+" . font-lock-preprocessor-face)
    ("^\\s-*>[^=:;\n]*" . font-lock-function-name-face)
    ("'[^'\n]*'" . font-lock-variable-name-face)
    (,(concat "^\\s-*" (regexp-opt zelcust-commands 'symbols)) . font-lock-builtin-face)
    (,(concat "^\\s-*" (regexp-opt zelcust-items 'symbols) "\\s-*=") 0 font-lock-type-face keep))
  "What zelcust-mode highlights.")

(defvar zelcust-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?\; "<" table)
    (modify-syntax-entry ?\n ">" table)
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?' "." table)
    table)
  "Syntax of zel.cfg: ';' comments to the line's end, double-quoted texts.")

(defun zelcust-coding (size)
  "The coding of a zel.cfg's SIZE bytes at point, as zelcust's auto rule reads them."
  (when (and buffer-file-name (string-match-p "\\.cfg\\'" (downcase buffer-file-name)))
    (let ((bytes (buffer-substring-no-properties (point) (min (point-max) (+ (point) size)))))
      (if (and (string-match-p "[^\0-\177]" bytes)
               (with-temp-buffer
                 (set-buffer-multibyte nil)
                 (insert (encode-coding-string bytes 'no-conversion))
                 (goto-char (point-min))
                 ;; Valid UTF-8 to the end: every character of one to four bytes.
                 (looking-at-p "\\`\\(?:[\0-\177]\\|[\302-\337][\200-\277]\\|[\340-\357][\200-\277][\200-\277]\\|[\360-\364][\200-\277][\200-\277][\200-\277]\\)*\\'")))
          'utf-8-unix
        (when (or (string-match-p "\\`zel\\.cfg\\'" (downcase (file-name-nondirectory buffer-file-name)))
                  (string-match-p "^[ \t]*\\*\\(?:COLOR\\|OTHER\\|MACRO\\|EXECNAME\\|MENU\\|FUNCKEY\\|TREEDIR\\)" bytes))
          'cp932-unix)))))

;;;###autoload
(define-derived-mode zelcust-mode prog-mode "zel.cfg"
  "Major mode for ZEL configurations, compiled by zelcust."
  (setq-local font-lock-defaults '(zelcust-font-lock-keywords))
  (setq-local comment-start "; ")
  (setq-local comment-start-skip ";+\\s-*")
  (setq-local compile-command
              (concat "zelcust --check --diagnostics=gnu --lang=en --input-charset="
                      (if (eq (coding-system-base buffer-file-coding-system) 'utf-8) "utf-8" "sjis")
                      " "
                      (shell-quote-argument (or (and buffer-file-name (file-name-nondirectory buffer-file-name))
                                                "zel.cfg")))))

;;;###autoload
(defun zelcust-header-p ()
  "Whether the buffer is a *.cfg that holds a section header of ZEL's configuration."
  (and buffer-file-name
       (string-match-p "\\.cfg\\'" (downcase buffer-file-name))
       (save-excursion
         (goto-char (point-min))
         (re-search-forward "^[ \t]*\\*\\(?:COLOR\\|OTHER\\|MACRO\\|EXECNAME\\|MENU\\|FUNCKEY\\|TREEDIR\\)\\_>"
                            (min (point-max) 20000) t))))

;;;###autoload
(add-to-list 'auto-mode-alist '("/zel\\.cfg\\'" . zelcust-mode))
;;;###autoload
(add-to-list 'magic-mode-alist '(zelcust-header-p . zelcust-mode))
;;;###autoload
(add-to-list 'auto-coding-functions #'zelcust-coding)

(provide 'zelcust-mode)
;;; zelcust-mode.el ends here
