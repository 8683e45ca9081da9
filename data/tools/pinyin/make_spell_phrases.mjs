// Generates src/food/spell_phrases.inc: the phrases whose multi-reading characters read otherwise
// in context than the character table (src/food/spell_table.inc) reads them alone, with the
// initials of the phrase. make_spell_code takes the longest phrase that matches at a position
// and falls back to the character table.
//
// Run once, after the shipped names changed (the build does not need Node):
//   cd data/tools/pinyin && npm ci && node make_spell_phrases.mjs
//
// Readings: pinyin-pro (MIT) with the modern dictionary of @pinyin-pro/data (ISC) added; both
// versions are pinned in package.json / package-lock.json. Words: every word of two or more
// characters of that dictionary and of pinyin-pro's own phrase list, and the words of the shipped data (food names split at
// brackets and punctuation, aliases, starter dishes and their keywords, and the kitchen words
// of data/mapping/spell_words.txt, which dictionaries lack).
//
// An entry takes the reading in context only at characters with several readings of different
// initials; every other character keeps the table's initial, so the list changes nothing but
// multi-reading characters. Only entries that differ from the table are written.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import { addDict, pinyin, polyphonic } from "pinyin-pro";

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const data = path.resolve(here, "../..");
const root = path.resolve(data, "..");
const modern = require("@pinyin-pro/data/modern.json");
const versions = {
    "pinyin-pro": require("pinyin-pro/package.json").version,
    "@pinyin-pro/data": JSON.parse(fs.readFileSync(path.join(here, "node_modules/@pinyin-pro/data/package.json"))).version,
};

// The character table as the program has it: row lead 0x81.., column trail 0x40..0xFE (191 columns).
function read_table() {
    const text = fs.readFileSync(path.join(root, "src/food/spell_table.inc"), "utf8");
    const rows = [...text.matchAll(/\/\* ([0-9A-F]{2}) \*\/ "([^"]*)"/g)];
    if (rows.length !== 126) throw new Error(`spell_table.inc: ${rows.length} rows`);
    const decoder = new TextDecoder("gbk");
    const initial = new Map();
    for (const [, lead, row] of rows) {
        if (row.length !== 191) throw new Error(`row ${lead}: ${row.length} columns`);
        for (let t = 0; t < 191; ++t) {
            const bytes = new Uint8Array([parseInt(lead, 16), 0x40 + t]);
            const ch = decoder.decode(bytes);
            if ([...ch].length === 1 && ch !== "\ufffd" && !initial.has(ch)) initial.set(ch, row[t]);
        }
    }
    return initial;
}

const table = read_table();
addDict(modern);

const han = /^[\u3400-\u9fff]+$/u;
const words = new Set();
for (const word of Object.keys(modern)) if ([...word].length >= 2 && han.test(word)) words.add(word);
// The phrases pinyin-pro carries in its own bundle (readings that differ from its character
// defaults, such as 行长 and 重庆), as "phrase":"reading" pairs of its object literals.
const bundle = fs.readFileSync(require.resolve("pinyin-pro"), "utf8");
for (const [, word] of bundle.matchAll(/"([\u3400-\u9fff]{2,})":"[a-zāáǎàēéěèīíǐìōóǒòūúǔùüǖǘǚǜńňǹḿ ]+"/gu))
    words.add(word);
const dictionary_words = words.size;

// Words of the shipped data.
function segments(text) {
    return text.split(/[^\u3400-\u9fff]+/u).filter((s) => [...s].length >= 2);
}
function tsv(file) {
    const lines = fs.readFileSync(path.join(data, file), "utf8").split("\n").filter((l) => l);
    const head = lines.shift().split("\t");
    return lines.map((l) => Object.fromEntries(l.split("\t").map((v, i) => [head[i], v])));
}
const kitchen = new Set();
for (const r of tsv("reference/food_nutr.tsv")) segments(r.FOODNAME).forEach((s) => kitchen.add(s));
for (const r of tsv("food_aliases.tsv")) segments(r.alias).forEach((s) => kitchen.add(s));
for (const r of tsv("starter_dishes.tsv")) {
    segments(r.dish).forEach((s) => kitchen.add(s));
    r.keywords.split(",").forEach((k) => segments(k).forEach((s) => kitchen.add(s)));
}
for (const line of fs.readFileSync(path.join(data, "mapping/spell_words.txt"), "utf8").split("\n"))
    if (!line.startsWith("#")) line.split(/\s+/).filter((w) => w).forEach((w) => kitchen.add(w));
for (const w of kitchen) words.add(w);

// Initials of the readings of a character: several different ones make it a multi-reading character.
const multi = new Map();
function is_multi(ch) {
    if (!multi.has(ch)) {
        const readings = polyphonic(ch, { type: "array", toneType: "none" })[0] || [];
        multi.set(ch, new Set(readings.map((r) => r[0])).size > 1);
    }
    return multi.get(ch);
}

const entries = new Map();
for (const word of words) {
    const chars = [...word];
    if (chars.some((c) => !table.has(c) || table.get(c) === "?")) continue; // not GBK, or no reading
    const context = pinyin(word, { pattern: "first", toneType: "none", type: "array" });
    if (context.length !== chars.length) continue;
    const plain = chars.map((c) => table.get(c)).join("");
    const code = chars
        .map((c, i) => (is_multi(c) && /^[a-z]$/.test(context[i]) ? context[i].toUpperCase() : table.get(c)))
        .join("");
    if (code !== plain) entries.set(word, code);
}

const sorted = [...entries.entries()].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
const longest = Math.max(...sorted.map(([w]) => [...w].length));
const out = [
    "// Generated by data/tools/pinyin/make_spell_phrases.mjs; do not edit.",
    `// pinyin-pro ${versions["pinyin-pro"]} with @pinyin-pro/data ${versions["@pinyin-pro/data"]} (modern dictionary);`,
    `// ${dictionary_words} dictionary words and ${kitchen.size} words of the shipped data read;`,
    `// ${sorted.length} phrases read otherwise than the character table, the longest ${longest} characters.`,
    "// clang-format off",
    `static constexpr int k_longest_spell_phrase = ${longest};`,
    "static constexpr SpellPhrase k_spell_phrases[] = {",
    ...sorted.map(([w, c]) => `    {"${w}", "${c}"},`),
    "};",
    "// clang-format on",
    "",
];
fs.writeFileSync(path.join(root, "src/food/spell_phrases.inc"), out.join("\n"));
console.log(`src/food/spell_phrases.inc: ${sorted.length} phrases (longest ${longest}), ` +
    `${dictionary_words} dictionary words, ${kitchen.size} shipped words`);
for (const w of ["长豆角", "调味", "行长", "银行", "大米", "重庆"]) console.log(`  ${w}: ${entries.get(w) || "(table)"}`);
