// Runs the Khronos glTF validator on each .glb named on the command line. Prints
// every issue; exits 1 when any file has an error or a warning, 0 otherwise.
// Infos and hints are printed but do not fail.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

async function main(paths) {
  let failed = false;
  for (const path of paths) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(path)), {
      uri: path,
      maxIssues: 0,
    });
    const issues = report.issues;
    console.log(`${path}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                `${issues.numInfos} infos, ${issues.numHints} hints`);
    for (const message of issues.messages) {
      console.log(`  ${['error', 'warning', 'info', 'hint'][message.severity]} ${message.code} ` +
                  `${message.pointer || ''}${message.offset !== undefined ? ' @' + message.offset : ''}: ` +
                  message.message);
    }
    if (issues.numErrors > 0 || issues.numWarnings > 0) failed = true;
  }
  return failed ? 1 : 0;
}

main(process.argv.slice(2)).then((status) => process.exit(status), (error) => {
  console.error(String(error));
  process.exit(2);
});
