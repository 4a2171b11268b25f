;;; zelcust-eglot.el --- zelcust-lsp in Emacs through eglot  -*- lexical-binding: t -*-
;; SPDX-License-Identifier: MIT

;;; Commentary:
;; Load zelcust-mode first, then this file (or put its form in your
;; init file); M-x eglot in a configuration starts the language server.

;;; Code:
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(zelcust-mode . ("zelcust-lsp"))))

(provide 'zelcust-eglot)
;;; zelcust-eglot.el ends here
