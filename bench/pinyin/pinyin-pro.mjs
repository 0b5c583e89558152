// The anchor for the look-up: pinyin-pro asked for every reading of each character, one call per
// character, over the characters given on stdin (one per line). Prints "median_ns_per_character rounds".
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [prefix, roundsArg] = process.argv.slice(2);
const require = createRequire(resolve(prefix, 'package.json'));
const { pinyin } = require('pinyin-pro');
const characters = readFileSync(0, 'utf8').split('\n').filter((c) => c.length > 0);
const rounds = Number(roundsArg || 15);

let sink = 0;
const pass = () => {
  for (const c of characters) sink += pinyin(c, { multiple: true, type: 'array' }).length;
};
for (let i = 0; i < 5; ++i) pass(); // let the JIT settle before anything is counted
const perCharacter = [];
for (let i = 0; i < rounds; ++i) {
  const start = process.hrtime.bigint();
  pass();
  perCharacter.push(Number(process.hrtime.bigint() - start) / characters.length);
}
perCharacter.sort((a, b) => a - b);
const mid = perCharacter.length >> 1;
const median = perCharacter.length % 2 ? perCharacter[mid] : (perCharacter[mid - 1] + perCharacter[mid]) / 2;
if (sink === 0) process.exit(1);
console.log(`${median.toFixed(1)} ${rounds} ${characters.length}`);
