import WebMscore from 'webmscore';
import { readFileSync } from 'node:fs';
await WebMscore.ready;
await WebMscore.setLogLevel(0);
for (const f of process.argv.slice(2)) {
  const score = await WebMscore.load('musicxml', new Uint8Array(readFileSync(f)), [], true);
  const xml = await score.saveXml();
  score.destroy();
  const out = [];
  for (const m of xml.matchAll(/<staff-tuning line="(\d)">\s*<tuning-step>(\w)<\/tuning-step>\s*(?:<tuning-alter>[-\d]+<\/tuning-alter>\s*)?<tuning-octave>(\d)/g)) out.push(m[2]+m[3]);
  for (const m of xml.matchAll(/<capo>(\d+)/g)) out.push('capo'+m[1]);
  for (const m of xml.matchAll(/<step>(\w)<\/step>(?:\s*<alter>[-\d]+<\/alter>)?\s*<octave>(\d)<\/octave>[\s\S]*?<voice>(\d)[\s\S]*?<staff>(\d)<\/staff>\s*(?:<notations>\s*<technical>\s*<string>(\d)<\/string>\s*<fret>(\d+))?/g)) out.push(`${m[1]}${m[2]}v${m[3]}s${m[4]}:${m[5]??''}/${m[6]??''}`);
  console.log(f, out.join(' '));
}
