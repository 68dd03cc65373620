// Loads a MusicXML file into the MuseScore engine (webmscore) and prints the engine's own
// MusicXML export of it on standard output: what the engine made of the file, to be read
// back by the tests. With --png OUT or --svg OUT it writes the first page as an image
// instead.
//
//   node --no-experimental-fetch read_webmscore.mjs FILE.musicxml [--png|--svg OUT]
// (Node 20's fetch must be off: the engine's loader takes it for a browser's otherwise.)
import WebMscore from 'webmscore';
import { readFileSync, writeFileSync } from 'node:fs';

const [file, imageKind, imagePath] = process.argv.slice(2);
await WebMscore.ready;
await WebMscore.setLogLevel(0);
const score = await WebMscore.load('musicxml', new Uint8Array(readFileSync(file)), [], true);
try {
  if (imageKind === '--png') writeFileSync(imagePath, await score.savePng(0, true, false));
  else if (imageKind === '--svg') writeFileSync(imagePath, await score.saveSvg(0, true));
  else process.stdout.write(await score.saveXml());
} finally {
  score.destroy();
}
