// SPDX-License-Identifier: MIT
// Tokenizes a file with a TextMate grammar as VS Code does (vscode-textmate
// and vscode-oniguruma from the npm registry): one line per token with a
// scope of the grammar's own, "LINE<TAB>TEXT<TAB>SCOPE".
'use strict';
const fs = require('fs');
const path = require('path');
const modules = process.argv[4];
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));
const textmate = require(path.join(modules, 'vscode-textmate'));

async function main() {
  const wasm = fs.readFileSync(path.join(modules, 'vscode-oniguruma', 'release', 'onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(process.argv[2], 'utf8'), process.argv[2]),
  });
  const grammar = await registry.loadGrammar('source.zelcust');
  const lines = fs.readFileSync(process.argv[3], 'utf8').split('\n');
  let state = textmate.INITIAL;
  const out = [];
  lines.forEach((line, n) => {
    const r = grammar.tokenizeLine(line, state);
    for (const t of r.tokens) {
      const scope = t.scopes[t.scopes.length - 1];
      if (scope !== 'source.zelcust') out.push(`${n + 1}\t${line.substring(t.startIndex, t.endIndex)}\t${scope}`);
    }
    state = r.ruleStack;
  });
  process.stdout.write(out.join('\n') + '\n');
}

main().catch((e) => {
  process.stderr.write(String(e) + '\n');
  process.exit(1);
});
