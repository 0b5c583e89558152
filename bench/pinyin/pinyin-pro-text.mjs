// The anchor for whole sentences: pinyin-pro asked for the numbered pinyin of each sentence of a
// polyphone benchmark (one polyphone between two U+2581 marks per line, its reading in the label file).
// Prints "right total median_ns_per_sentence", then right and total over the even lines (counting
// from 0) and over the odd ones, the halves on which ours is reported. With "convert" instead of the two files it converts the
// texts after it, or standard input, as a command-line converter would (for memory and start-up).
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [prefix, sentencesPath, labelsPath, roundsArg] = process.argv.slice(2);
const require = createRequire(resolve(prefix, 'package.json'));
const { pinyin } = require('pinyin-pro');
if (sentencesPath === 'convert') {
  // as a command-line converter would: the texts given, or standard input line by line, to stdout
  const texts = process.argv.length > 4 ? process.argv.slice(4) : readFileSync(0, 'utf8').split('\n');
  process.stdout.write(texts.map((t) => pinyin(t)).join('\n') + '\n');
  process.exit(0);
}
const lines = (path) => readFileSync(path, 'utf8').split('\n');
const labels = lines(labelsPath);
const sentences = [];
lines(sentencesPath).forEach((line, i) => {
  const parts = line.split('\u2581');
  if (parts.length !== 3 || i >= labels.length) return;
  sentences.push({ text: parts.join(''), index: [...parts[0]].length, expected: labels[i].replace('u:', 'v'), line: i });
});
const rounds = Number(roundsArg || 5);
const read = (text) => pinyin(text, { type: 'array', toneType: 'num' });

const halfRight = [0, 0];
const halfTotal = [0, 0];
for (const s of sentences) {
  const got = (read(s.text)[s.index] || '').replace('ü', 'v').replace(/0$/, '5');
  ++halfTotal[s.line % 2];
  if (got === s.expected) ++halfRight[s.line % 2];
}
const right = halfRight[0] + halfRight[1];
let sink = 0;
const pass = () => {
  for (const s of sentences) sink += read(s.text).length;
};
pass(); // let the JIT settle before anything is counted
pass();
const perSentence = [];
for (let i = 0; i < rounds; ++i) {
  const start = process.hrtime.bigint();
  pass();
  perSentence.push(Number(process.hrtime.bigint() - start) / sentences.length);
}
perSentence.sort((a, b) => a - b);
const mid = perSentence.length >> 1;
const median = perSentence.length % 2 ? perSentence[mid] : (perSentence[mid - 1] + perSentence[mid]) / 2;
if (sink === 0) process.exit(1);
console.log(`${right} ${sentences.length} ${median.toFixed(1)} ${halfRight[0]} ${halfTotal[0]} ${halfRight[1]} ${halfTotal[1]}`);
