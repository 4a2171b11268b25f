-- SPDX-License-Identifier: MIT
-- zelcust-lsp in Neovim (0.7 or later): put this in init.lua, or
-- `luafile` it. Every buffer of the zelcust filetype (the ftdetect file
-- sets it) is attached to one language server per folder.
local zelcust_clients = {}
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'zelcust',
  callback = function(args)
    local root = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h')
    local id = zelcust_clients[root]
    if not id then
      id = vim.lsp.start_client({ name = 'zelcust-lsp', cmd = { 'zelcust-lsp' }, root_dir = root })
      zelcust_clients[root] = id
    end
    vim.lsp.buf_attach_client(args.buf, id)
  end,
})
