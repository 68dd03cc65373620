// Reads a MusicXML file with alphaTab and prints what its model holds, as one JSON
// document on standard output:
//   {"measures": [{"beats": 3, "beat_type": 4}, ...],
//    "parts": [{"name": "...", "program": 25, "capo": 2, "tuning": [40, ...],
//               "notes": [{"measure": 1, "string": 1, "fret": 0, "tied": false,
//                          "bend": false}, ...]}]}
// Measures count from 1; strings are counted as MusicXML and the JSON format count
// them, 1 the highest (alphaTab's own string 1 is the lowest); the tuning is low to high.
// Only staves with strings (the TAB staff) give notes.
//
//   node read_alphatab.mjs FILE.musicxml
import * as alphaTab from '@coderline/alphatab';
import { readFileSync } from 'node:fs';

const bytes = new Uint8Array(readFileSync(process.argv[2]));
const score = alphaTab.importer.ScoreLoader.loadScoreFromBytes(bytes, new alphaTab.Settings());

const measures = score.masterBars.map((bar) => ({
  beats: bar.timeSignatureNumerator,
  beat_type: bar.timeSignatureDenominator,
}));
const parts = score.tracks.map((track) => {
  const part = { name: track.name, program: track.playbackInfo.program, capo: 0, tuning: [],
                 notes: [] };
  for (const staff of track.staves) {
    if (staff.tuning.length === 0) continue;
    part.capo = staff.capo;
    part.tuning = [...staff.tuning].reverse();
    const strings = staff.tuning.length;
    for (const bar of staff.bars)
      for (const voice of bar.voices)
        for (const beat of voice.beats)
          for (const note of beat.notes)
            part.notes.push({ measure: bar.index + 1, string: strings + 1 - note.string,
                              fret: note.fret, tied: note.isTieDestination,
                              bend: note.hasBend });
  }
  return part;
});
process.stdout.write(JSON.stringify({ measures, parts }) + '\n');
