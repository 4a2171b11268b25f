// SPDX-License-Identifier: MIT
// Starts zelcust-lsp for the zelcust language, with the settings of the
// zelcust section as its initialization options and configuration.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function settings() {
  const c = vscode.workspace.getConfiguration('zelcust');
  return { mainFile: c.get('mainFile'), includeFolder: c.get('includeFolder'), includeDirs: c.get('includeDirs') };
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('zelcust').get('serverPath') || 'zelcust-lsp';
  client = new LanguageClient('zelcust', 'zelcust-lsp', { command }, {
    documentSelector: [{ language: 'zelcust' }],
    initializationOptions: settings(),
    synchronize: { configurationSection: 'zelcust' },
  });
  context.subscriptions.push({ dispose: () => client && client.stop() });
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
