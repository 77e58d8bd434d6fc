// The page's module under node, against the native build of the same sources: the engine,
// the number text, the result columns and the calculation sheet give the same bits and the
// same bytes. The module is the one the built page's script carries, loaded by that script.
//
// node module_test.mjs --page BUILT_PAGE_FOLDER --reference REFERENCE_DATA_PROGRAM

import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import vm from "node:vm";
import { gunzipSync } from "node:zlib";
import { runCases } from "./support/cases.mjs";

const { values: args } = parseArgs({
  options: {
    page: { type: "string" }, reference: { type: "string" }, calc: { type: "string" }, case: { type: "string" },
  },
});
assert.ok(args.page && args.reference && args.calc,
  "usage: module_test.mjs --page FOLDER --reference PROGRAM --calc TBEAM_CALC [--case NAME]");

// Sections enough to cross every regime many times over.
const SECTION_COUNT = 120000;
const SHEET_EVERY = 40; // one section in so many also has its whole sheet compared
const TEXT_COUNT = 60000;
const SEED = 20260101;
const SHEET_DATE = "2026-01-01"; // the date the reference program gives its sheets
const PAGE_BUDGET = 300 * 1024; // bytes of the page, its script and module together

const scriptSource = readFileSync(path.join(args.page, "tbeam.js"), "utf8");

let engine;
async function loadEngine() {
  if (!engine) {
    vm.runInThisContext(scriptSource, { filename: "tbeam.js" });
    engine = await globalThis.tbeam.loadEngine();
  }
  return engine;
}

// ---- Doubles as bits

const bitsView = new DataView(new ArrayBuffer(8));
function fromBits(hex) {
  bitsView.setBigUint64(0, BigInt(`0x${hex}`));
  return bitsView.getFloat64(0);
}
function bitsOf(value) {
  bitsView.setFloat64(0, value);
  return bitsView.getBigUint64(0).toString(16).padStart(16, "0");
}

function unescaped(text) {
  return text.replace(/\\(.)/g, (_, ch) => ({ n: "\n", t: "\t", "\\": "\\" })[ch]);
}

// A column as the reference program writes it, as the script gives it.
function expectedCell(cell) {
  switch (cell[0]) {
    case "n":
      return { bits: cell.slice(1) };
    case "i":
      return Number(cell.slice(1));
    case "b":
      return cell === "b1";
    case "t":
      return unescaped(cell.slice(1));
    default:
      return null;
  }
}

// Lines of the reference program, one array of fields a line.
async function* referenceLines(...programArgs) {
  const child = spawn(args.reference, programArgs, { stdio: ["ignore", "pipe", "inherit"] });
  const exited = new Promise((resolve) => child.on("close", resolve));
  for await (const line of createInterface({ input: child.stdout })) {
    yield line.split("\t");
  }
  assert.equal(await exited, 0, `${args.reference} ${programArgs.join(" ")} failed`);
}

// One section line (S or R) parsed: its name, inputs and what the native build gave.
function parseSection(fields, columns) {
  const inputs = fields.slice(2, 11).map(fromBits);
  const cells = fields.slice(11, 11 + columns.length).map(expectedCell);
  const [resultText, verdict, summary, sheet, html, figures] = fields.slice(11 + columns.length).map(unescaped);
  const expected = Object.fromEntries(columns.map((name, i) => [name, cells[i]]));
  return { name: fields[1], inputs, expected, resultText, verdict, summary, sheet, html, figures };
}

// The title block's options in the reference program's order (kTitleOptions).
const TITLE_OPTIONS = ["project", "job", "member", "made-by", "made-date", "checked-by", "checked-date", "revision"];
const NO_TITLE = Object.fromEntries(TITLE_OPTIONS.map((name) => [name, ""]));

// A demand line (D) parsed: the page's units and profile, Mu and the inputs as the page
// gives them, the title block, and the page's fields as the native build made them.
function parseDemand(fields) {
  const [name, units, profile, Mu, ...rest] = fields.slice(1);
  const inputs = rest.slice(0, 9).map(fromBits);
  const after = rest.slice(9);
  const title = Object.fromEntries(TITLE_OPTIONS.map((option, i) => [option, unescaped(after[i])]));
  const [check, line, failed, utilisationText, note, phiMn, utilisation, asRequired, Mn, resultText, verdict,
    summary, titleLine, sheet, html, figures] = after.slice(TITLE_OPTIONS.length);
  const number = (cell) => (cell === "-" ? null : { bits: cell });
  return {
    name,
    options: { units, profile, Mu: fromBits(Mu), ...title },
    inputs,
    expected: {
      demandCheck: check, demandLine: unescaped(line), demandFailed: unescaped(failed),
      demandUtilisationText: utilisationText === "" ? null : utilisationText, demandNote: unescaped(note),
      demandPhiMn: number(phiMn), demandUtilisation: number(utilisation), demandAsRequired: number(asRequired),
      demandMn: number(Mn), resultText: unescaped(resultText), verdict: unescaped(verdict),
      summary: unescaped(summary), titleLine: unescaped(titleLine), units, profile: profile || (units === "us" ? "aci318-19-us" : "program"),
    },
    sheet: unescaped(sheet),
    html: unescaped(html),
    figures: unescaped(figures),
  };
}

// What the page's runs are given when nothing else is chosen.
const PLAIN_RUN = { units: "si", profile: "", Mu: null, ...NO_TITLE };

function sameField(got, want) {
  return want !== null && typeof want === "object"
    ? typeof got === "number" && bitsOf(got) === want.bits
    : Object.is(got, want);
}

// ---- What the sheet's HTML may hold: the elements and attributes the module writes, no
// others, so that it can carry no script, no picture and no link, whatever its texts say.

const ELEMENTS = new Set(["h1", "h2", "h3", "p", "br", "b", "span", "ul", "li", "table", "thead", "tbody", "tr", "th", "td"]);
const ATTRIBUTES = new Set(["class", "style", "align", "width", "border", "cellspacing", "cellpadding"]);
const STYLE = /^(?:\s*(?:color: #[0-9a-f]{6}|font-weight: (?:bold|normal)|border-collapse: collapse|border-color: #[0-9a-f]{6}|margin-(?:top|left): \d+px);)+$/;
const ENTITIES = new Set(["&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&#8288;"]);

// What in html goes beyond that; empty when nothing does.
function htmlBeyondItsKind(html) {
  const found = [];
  for (const tag of html.matchAll(/<(\/?)([^\s>\/]*)([^>]*)>/g)) {
    const [whole, , name, rest] = tag;
    if (!ELEMENTS.has(name)) {
      found.push(`element ${whole}`);
    }
    const attributes = rest.replace(/\/$/, "").trim();
    for (const attribute of attributes.matchAll(/([^\s=]+)="([^"]*)"|(\S+)/g)) {
      const [text, key, value] = attribute;
      if (!key || !ATTRIBUTES.has(key) || (key === "style" && !STYLE.test(value))) {
        found.push(`attribute ${text} in ${whole}`);
      }
    }
  }
  const outside = html.replace(/<[^>]*>/g, "");
  if (/[<>"]/.test(outside)) {
    found.push("an unescaped <, > or \" in the text");
  }
  for (const entity of outside.matchAll(/&[^;\s]*;?/g)) {
    if (!ENTITIES.has(entity[0])) {
      found.push(`entity ${entity[0]}`);
    }
  }
  return found;
}

// How the module's answer for a section differs from the native one; empty when it does not.
function differences(module, section, columns) {
  const result = module.run(section.inputs);
  const found = [];
  for (const name of columns) {
    const want = section.expected[name];
    const got = result[name];
    if (!sameField(got, want)) {
      found.push(`${name}: ${JSON.stringify(got)} (${typeof got === "number" ? bitsOf(got) : "-"}) ` +
        `where the native build gives ${JSON.stringify(want)}`);
    }
  }
  for (const name of ["resultText", "verdict", "summary"]) {
    if (result[name] !== section[name]) {
      found.push(`${name}: ${JSON.stringify(result[name])}, native ${JSON.stringify(section[name])}`);
    }
  }
  found.push(...renderingDifferences(module, section));
  return { result, found };
}

// How the module's renderings of the last run's sheet differ from the native ones.
function renderingDifferences(module, expected) {
  const found = [];
  if (expected.sheet === "-") {
    return found;
  }
  if (module.document() !== expected.sheet) {
    found.push("the calculation sheet differs:\n" + firstDifferentLine(module.document(), expected.sheet));
  }
  const html = module.documentHtml();
  if (html !== expected.html) {
    found.push("the sheet's HTML differs:\n" + firstDifferentLine(html.replaceAll("><", ">\n<"), expected.html.replaceAll("><", ">\n<")));
  }
  found.push(...htmlBeyondItsKind(html).map((what) => `the sheet's HTML holds ${what}`));
  if (module.named("figures") !== expected.figures) {
    found.push(`the figures differ: ${module.named("figures")}\n   native: ${expected.figures}`);
  }
  return found;
}

// How the module's answer for a section in other units and profile, against Mu, differs from
// the native one.
function demandDifferences(module, demand) {
  const result = module.run(demand.inputs, demand.options);
  const found = [];
  for (const [name, want] of Object.entries(demand.expected)) {
    if (!sameField(result[name], want)) {
      found.push(`${name}: ${JSON.stringify(result[name])} where the native build gives ${JSON.stringify(want)}`);
    }
  }
  found.push(...renderingDifferences(module, demand));
  module.run(demand.inputs, PLAIN_RUN);
  return found;
}

function firstDifferentLine(got, want) {
  const a = got.split("\n");
  const b = want.split("\n");
  const i = a.findIndex((line, n) => line !== b[n]);
  return `line ${i + 1}: ${JSON.stringify(a[i])}\n   native: ${JSON.stringify(b[i])}`;
}

// The regimes a section's native values put it in; each must be met often.
function regimesOf(section) {
  const e = section.expected;
  const regimes = [`status ${e.status}`];
  if (e.reason !== null) {
    regimes.push(`reason ${e.reason}`);
  }
  if (e.status !== "solved") {
    return regimes;
  }
  const [, hf, , , AsPrime] = section.inputs;
  const value = (name) => fromBits(e[name].bits);
  regimes.push(e.failureCondition);
  regimes.push(value("a") > hf ? "block reaches into the web" : "block within the flange");
  regimes.push(value("fs") === section.inputs[7] ? "tension steel yielded" : "tension steel elastic");
  if (AsPrime === 0) {
    regimes.push("no compression steel");
  } else if (e.Cs !== null && value("Cs") > 0) {
    regimes.push("compression steel compressed");
    regimes.push(Math.abs(value("fsPrime")) === section.inputs[7] ? "A's yielded" : "A's elastic");
  } else {
    regimes.push("compression steel stretched");
  }
  regimes.push(`class ${e.strainClass ?? "not applicable"}`);
  regimes.push(e.meetsStrainLimit ? "strain limit met" : "strain limit not met");
  regimes.push(e.meetsAsMin === null ? "no minimum steel" : `minimum steel ${e.meetsAsMin ? "met" : "not met"}`);
  return regimes;
}

const EVERY_REGIME = [
  "status solved", "status invalid", "status no-convergence",
  "reason d must be greater than 0", "reason inputs must be finite",
  "reason no force balance found", "reason result out of range",
  "Under-reinforced Section", "Over-reinforded Section",
  "block within the flange", "block reaches into the web",
  "tension steel yielded", "tension steel elastic",
  "no compression steel", "compression steel compressed", "compression steel stretched",
  "A's yielded", "A's elastic",
  "class tension-controlled", "class transition", "class compression-controlled",
  "class not applicable", "strain limit met", "strain limit not met",
  "minimum steel met", "minimum steel not met", "no minimum steel",
];
const LEAST_PER_REGIME = 100;

// Runs every section line of the reference program through the module, and every check of
// one against a demand.
async function compareSections(module, programArgs, onSection = () => {}) {
  let columns = null;
  let count = 0;
  let demands = 0;
  let last = null;
  const failures = [];
  const printed = new Map();
  for await (const fields of referenceLines(...programArgs)) {
    if (fields[0] === "H") {
      columns = fields.slice(1);
      continue;
    }
    if (fields[0] === "P") {
      printed.set(fields[1], fields);
      continue;
    }
    if (fields[0] === "D") {
      const demand = parseDemand(fields);
      assert.equal(demand.name, last.name, "a demand line follows its section's");
      const found = demandDifferences(module, demand);
      ++demands;
      if (found.length > 0 && failures.length < 5) {
        failures.push(`section ${demand.name} in ${demand.options.units} ${demand.options.profile} against ` +
          `Mu = ${demand.options.Mu}:\n  ` + found.join("\n  "));
      }
      continue;
    }
    const section = parseSection(fields, columns);
    last = section;
    const { result, found } = differences(module, section, columns);
    ++count;
    if (found.length > 0 && failures.length < 5) {
      failures.push(`section ${section.name} (inputs ${section.inputs.map(bitsOf).join(" ")}):\n  ` +
        found.join("\n  "));
    }
    onSection(section, result, printed.get(section.name));
  }
  assert.ok(columns, "the reference program wrote no header");
  assert.deepEqual(failures, [], `${failures.length > 0 ? "some" : "no"} sections differ`);
  return { count, demands };
}

const cases = {};

// Z85 as ZeroMQ's RFC 32 gives it, decoded here as the test's own: BigInt arithmetic.
function z85Decoded(text) {
  const alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  const bytes = Buffer.alloc((text.length / 5) * 4);
  for (let i = 0; i < text.length / 5; ++i) {
    let n = 0n;
    for (const ch of text.slice(5 * i, 5 * i + 5)) {
      n = n * 85n + BigInt(alphabet.indexOf(ch));
    }
    bytes.writeUInt32BE(Number(n), 4 * i);
  }
  return bytes;
}

cases["has no imports and the exports the script uses"] = async () => {
  const packed = scriptSource.match(/const MODULE = "([0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]+)";/);
  assert.ok(packed, "the script carries no module");
  const size = Number(scriptSource.match(/const MODULE_SIZE = Number\("(\d+)"\);/)?.[1]);
  assert.ok(packed[1].length % 5 === 0 && size > packed[1].length * 0.8 - 4 && size <= packed[1].length * 0.8,
    `${packed[1].length} characters of Z85 for ${size} bytes`);
  const module = new WebAssembly.Module(gunzipSync(z85Decoded(packed[1]).subarray(0, size)));
  assert.deepEqual(WebAssembly.Module.imports(module), []);
  const exported = new Set(WebAssembly.Module.exports(module).map((e) => e.name));
  const used = new Set([...scriptSource.matchAll(/exports\.(\w+)\(/g)].map((m) => m[1]));
  assert.ok(used.size >= 12, "the script's calls were not found");
  for (const name of [...used, "memory"]) {
    assert.ok(exported.has(name), `the module does not export ${name}`);
  }
  const page = readdirSync(args.page).reduce((sum, name) => sum + statSync(path.join(args.page, name)).size, 0);
  assert.ok(page < PAGE_BUDGET, `the page takes ${page} bytes, more than ${PAGE_BUDGET}`);
};

cases["solves generated sections in every regime as the native build, bit for bit"] = async () => {
  const module = await loadEngine();
  module.run(new Array(9).fill(0), { date: SHEET_DATE, ...PLAIN_RUN });
  const seen = new Map();
  let sheets = 0;
  const { count, demands } = await compareSections(module, ["sections", SECTION_COUNT, SEED, SHEET_EVERY], (section) => {
    for (const regime of regimesOf(section)) {
      seen.set(regime, (seen.get(regime) ?? 0) + 1);
    }
    sheets += section.sheet === "-" ? 0 : 1;
  });
  assert.equal(count, SECTION_COUNT);
  assert.ok(sheets >= SECTION_COUNT / SHEET_EVERY, `only ${sheets} sheets compared`);
  assert.equal(demands, sheets, "each section with its sheet is checked in other units and against Mu too");
  const rare = EVERY_REGIME.filter((regime) => (seen.get(regime) ?? 0) < LEAST_PER_REGIME);
  assert.deepEqual(rare, [], `regimes met fewer than ${LEAST_PER_REGIME} times: ` +
    JSON.stringify(Object.fromEntries(seen)));
};

cases["reproduces the worked and published sections"] = async () => {
  const module = await loadEngine();
  module.run(new Array(9).fill(0), { date: SHEET_DATE, ...PLAIN_RUN });
  const misses = [];
  const { count } = await compareSections(module, ["references"], (section, result, printed) => {
    assert.ok(printed, `no printed figures for ${section.name}`);
    const [, name, relative, c, Mn, epsT, phiMn, strainClass, failureCondition] = printed;
    const within = (got, figure) => {
      const want = fromBits(figure);
      return Number.isNaN(want) || Math.abs(got - want) <= fromBits(relative) * Math.abs(want);
    };
    for (const [field, figure] of [["c", c], ["Mn", Mn], ["epsT", epsT], ["phiMn", phiMn]]) {
      if (!within(result[field], figure)) {
        misses.push(`${name}: ${field} ${result[field]}, printed ${fromBits(figure)}`);
      }
    }
    if (result.strainClass !== strainClass || result.failureCondition !== failureCondition) {
      misses.push(`${name}: ${result.strainClass}, ${result.failureCondition}`);
    }
  });
  assert.ok(count >= 13, `only ${count} reference sections were read`);
  // The check of the sheets' HTML sees what it is there to see.
  for (const planted of ['<p onclick="steal()">x</p>', "<script>x</script>", '<img src="x"/>',
    '<span style="background: url(x);">x</span>', "a < b", "&#106;avascript", '<table border="1" onload="x">']) {
    assert.notDeepEqual(htmlBeyondItsKind(planted), [], planted);
  }
  assert.deepEqual(misses, []);
};

cases["reads and writes box texts as the native build, bit for bit"] = async () => {
  const module = await loadEngine();
  const failures = [];
  let texts = 0;
  let numbers = 0;
  for await (const fields of referenceLines("texts", TEXT_COUNT, SEED)) {
    if (fields[0] === "T") {
      const text = Buffer.from(fields[1], "hex").toString("utf8");
      const read = module.readBox(text);
      const wholly = module.readsWholly(text);
      ++texts;
      if (bitsOf(read) !== fields[2] || wholly !== (fields[3] === "1")) {
        failures.push(`${JSON.stringify(text)}: ${bitsOf(read)} ${wholly}, native ${fields[2]} ${fields[3]}`);
      }
    } else {
      const written = module.boxText(fromBits(fields[1]));
      ++numbers;
      if (written !== fields[2]) {
        failures.push(`${fields[1]}: ${written}, native ${fields[2]}`);
      }
    }
  }
  assert.equal(texts, TEXT_COUNT);
  assert.ok(numbers >= TEXT_COUNT / 2);
  assert.deepEqual(failures.slice(0, 10), []);
};

// ---- Schedules, against tbeam-calc itself

// A small generator of its own, so that a seed gives the same rows everywhere.
function randomOf(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const between = (low, high) => low + (high - low) * next();
  const pick = (...items) => items[Math.floor(next() * items.length)];
  return { next, between, pick };
}

const METRIC_BARS = ["D10", "D12", "D16", "D20", "D25", "D32", "T20", "Ø16", "H12"];
const INCH_BARS = ["#3", "#4", "#5", "#6", "#7", "#8", "#9", "#10", "#11", "#14"];

// Bars as engineers write them: one or two layers of one or two groups.
function drawnBars(random, sizes) {
  const group = () => `${1 + Math.floor(random.next() * 5)}${random.pick(...sizes)}`;
  const layer = () => (random.next() < 0.3 ? `${group()} + ${group()}` : group());
  return random.next() < 0.35 ? `${layer()} / ${layer()}` : layer();
}

// A quoted field where the text needs it, as a spreadsheet saves it.
function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

// A schedule with marks, dimensions, bars and both moments in the units given, and among its
// rows the faults engineers make: bars that cannot be read or do not fit, a layer given
// twice, a missing field, a blank line, a negative moment.
function drawnSchedule(random, rows, units) {
  const us = units === "us";
  const mm = us ? 1 / 25.4 : 1;
  const sizes = us ? INCH_BARS : METRIC_BARS;
  const lines = ["Mark,bf,hf,bw,h,cover,stirrup,bottom,top,As,d,fy,fc,Mu,MuNeg,determinate"];
  for (let i = 0; i < rows; ++i) {
    const bw = random.between(200, 450);
    const h = random.between(350, 900);
    const fields = [
      random.pick(`B-${i + 1}`, `"G, ${i}"`, ` B${i} `),
      random.between(bw, bw + 1200) * mm, random.between(80, 180) * mm, bw * mm, h * mm,
      random.pick(25, 40, 50) * mm, random.pick(0, 8, 10, 12) * mm,
      drawnBars(random, sizes), random.next() < 0.5 ? drawnBars(random, sizes) : "", "", "",
      us ? random.pick(40000, 60000, 75000) : random.pick(280, 420, 500),
      us ? random.pick(3000, 4000, 5000, 6000, 9000) : random.pick(20, 25, 28, 35, 45, 60),
      random.next() < 0.9 ? random.between(0, 900) * (us ? 0.7375621 : 1) : "",
      random.next() < 0.6 ? random.between(0, 400) * (us ? 0.7375621 : 1) : "",
      random.pick("yes", "no", ""),
    ].map((value) => (typeof value === "number" ? String(value) : value));
    switch (Math.floor(random.next() * 40)) {
      case 0: fields[7] = random.pick("4D", "4Q25", "4#13", "4D25//2D20", "-4D25"); break;
      case 1: fields[9] = "1500"; fields[10] = String(h * mm - 60); break; // As beside bottom bars
      case 2: fields[7] = us ? "40#18" : "40D40"; break; // too many to fit
      case 3: fields.pop(); break;
      case 4: fields[13] = "-50"; break;
      case 5: lines.push(""); break;
      default: break;
    }
    lines.push(fields.map((f, n) => (n === 0 ? f : csvField(f))).join(","));
  }
  return lines.join(random.next() < 0.5 ? "\n" : "\r\n") + "\n";
}

// A schedule of the nine inputs, the sections the reference program draws across every regime.
async function regimeSchedule(count) {
  const lines = ["bf,hf,bw,dPrime,AsPrime,d,As,fy,fc"];
  for await (const fields of referenceLines("sections", count, SEED + 7, count + 1)) {
    if (fields[0] === "S") {
      lines.push(fields.slice(2, 11).map((cell) => String(fromBits(cell))).join(","));
    }
  }
  return lines.join("\n") + "\n";
}

// tbeam-calc's CSV for the schedule, with the options of the page's choices.
function calcOutput(csv, { units, profile }) {
  const options = ["--units", units, ...(profile ? ["--profile", profile] : []), "--csv", "-"];
  const run = spawnSync(args.calc, options, { input: csv, maxBuffer: 1 << 28 });
  assert.ok(run.status !== null && run.status !== 2, `tbeam-calc ${options.join(" ")}: ${run.stderr}`);
  return { csv: run.stdout.toString("utf8"), summary: run.stderr.toString("utf8") };
}

function firstDifference(got, want) {
  const a = got.split("\n");
  const b = want.split("\n");
  const i = a.findIndex((line, n) => line !== b[n]);
  return i < 0 ? "" : `line ${i + 1}:\n  page:       ${a[i]}\n  tbeam-calc: ${b[i]}`;
}

cases["writes a schedule's results as tbeam-calc does, byte for byte"] = async () => {
  const module = await loadEngine();
  const random = randomOf(SEED);
  const schedules = [
    ["nine inputs across every regime", await regimeSchedule(3000), { units: "si", profile: "" }],
    ["bars and moments in SI", drawnSchedule(random, 1500, "si"), { units: "si", profile: "" }],
    ["the same by ACI 318-19", drawnSchedule(random, 500, "si"), { units: "si", profile: "aci318-19" }],
    ["inches and # bars", drawnSchedule(random, 1500, "us"), { units: "us", profile: "" }],
    ["inches by the program's rules", drawnSchedule(random, 300, "us"), { units: "us", profile: "program" }],
    ["units in brackets", "Mark,bf[in],hf[in],bw[in],d[in],As[in2],dPrime[mm],AsPrime[mm2],fy[ksi],fc[psi],Mu[kip-ft]\n" +
      "T-1,44,4,12,23.5,6.0,0,0,60,3000,550\nT-2,30,5,10,20,4,60,400,60,4000,300\n", { units: "si", profile: "" }],
  ];
  const failures = [];
  for (const [what, csv, choice] of schedules) {
    module.run(new Array(9).fill(0), { ...PLAIN_RUN, ...choice });
    const page = module.schedule(csv);
    const calc = calcOutput(csv, choice);
    assert.ok(page.csv, `${what}: the page refused the schedule: ${page.problem}`);
    const rows = calc.csv.split("\n").length - 2;
    assert.ok(rows >= 2, `${what}: tbeam-calc wrote ${rows} rows`);
    if (page.csv !== calc.csv) {
      failures.push(`${what}: ${firstDifference(page.csv, calc.csv)}`);
    }
    // The page's summary counts as tbeam-calc's does; its wording is the page's own.
    const counts = (text) => (text.match(/^(?:tbeam-calc: )?(\d+) (?:beams?|sections?)/) ?? [])[1];
    if (/beams?:/.test(calc.summary)) {
      assert.equal(counts(page.summary), counts(calc.summary), `${what}: ${page.summary} / ${calc.summary}`);
      assert.ok(calc.summary.includes(page.summary.split(",")[0].split(": ")[1]), `${what}: ${page.summary} / ${calc.summary}`);
    }
  }
  assert.deepEqual(failures, []);
  // A header tbeam-calc refuses, the page refuses with the same reason.
  const refused = module.schedule("bf,hf,bw,d,As,fy\n1,2,3,4,5,6\n");
  assert.match(refused.problem ?? "", /the header does not name/);
};

// The nine inputs of the page for a schedule row of tbeam-calc's output, with the options
// its bars and moments give.
function rowRun(header, cells) {
  const value = (name) => cells[header.indexOf(name)];
  const number = (name) => (value(name) === "" ? null : Number(value(name)));
  const inputs = ["bf", "hf", "bw", "dPrime", "AsPrime", "d", "As", "fy", "fc"].map((name) =>
    ["bf", "hf", "bw", "fy", "fc"].includes(name) ? number(name) : 0);
  const options = {
    bottom: value("bottom"), top: value("top"), h: number("h"), cover: number("cover"),
    stirrup: number("stirrup"), Mu: number("Mu"), MuNeg: number("MuNeg"),
    determinate: value("determinate") === "yes" ? "yes" : "",
  };
  return { inputs, options };
}

function parseCsvLine(line) {
  const cells = [];
  for (const match of line.matchAll(/(?:^|,)(?:"((?:[^"]|"")*)"|([^,]*))/g)) {
    cells.push(match[1] !== undefined ? match[1].replaceAll('""', '"') : match[2]);
  }
  return cells;
}

cases["places bars and checks both moments as tbeam-calc's schedule does, bit for bit"] = async () => {
  const module = await loadEngine();
  const random = randomOf(SEED + 1);
  const failures = [];
  let compared = 0;
  for (const units of ["si", "us"]) {
    // Rows of bars and moments alone, each as the page's boxes would take it.
    const csv = drawnSchedule(random, 400, units).split(/\r?\n/)
      .map((line) => parseCsvLine(line))
      .filter((cells) => cells.length === 16)
      .map((cells) => [cells[0], ...cells.slice(1, 9), cells[11], cells[12], cells[13], cells[14], cells[15]]
        .map(csvField).join(","));
    csv[0] = "Mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg,determinate";
    const calc = calcOutput(csv.join("\n") + "\n", { units, profile: "" });
    const [headerLine, ...rows] = calc.csv.trimEnd().split("\n");
    const header = parseCsvLine(headerLine).map((name) => name.replace(/\[.*\]$/, ""));
    const input = csv.slice(1).map(parseCsvLine);
    const inputHeader = parseCsvLine(csv[0]);
    rows.forEach((line, i) => {
      const cells = parseCsvLine(line);
      const want = (name) => cells[header.indexOf(name)];
      const { inputs, options } = rowRun(inputHeader, input[i]);
      if ((options.Mu ?? 0) < 0 || (options.MuNeg ?? 0) < 0) {
        return; // the page's Mu boxes refuse a negative moment before any run
      }
      const result = module.run(inputs, { ...PLAIN_RUN, units, ...options });
      const where = `${units} row ${i + 1} ${input[i].join(",")}`;
      compared += 1;
      if (want("status") === "invalid") {
        if (result.resultText !== "" && failures.length < 10) {
          failures.push(`${where}: the page solved what tbeam-calc refused (${want("reason")})`);
        }
        return;
      }
      const pairs = [["barsAs", "As"], ["barsD", "d"], ["barsDt", "dt"], ["MnShown", "Mn"]];
      if (options.Mu !== null) {
        pairs.push(["demandPhiMn", "phiMn"], ["demandUtilisation", "utilisation"], ["demandAsRequired", "AsRequired"]);
      }
      if (options.MuNeg !== null) {
        pairs.push(["negMn", "negMn"], ["negPhiMn", "negPhiMn"], ["negUtilisation", "negUtilisation"],
          ["negAsRequired", "negAsRequired"]);
      }
      for (const [field, column] of pairs) {
        const expected = want(column);
        const got = result[field];
        const same = expected === "" ? got === null : typeof got === "number" && Object.is(got, Number(expected));
        if (!same && failures.length < 10) {
          failures.push(`${where}: ${field} ${got}, tbeam-calc's ${column} ${expected}`);
        }
      }
      // Without a moment tbeam-calc's row is not-ok (no moment given); the page shows no check.
      const moments = options.Mu !== null || options.MuNeg !== null;
      const check = !moments ? null : want("check") === "ok" ? "OK" : "NOT OK";
      if (result.check !== check && failures.length < 10) {
        failures.push(`${where}: check ${result.check}, tbeam-calc's ${want("check")}`);
      }
    });
  }
  assert.ok(compared >= 700, `only ${compared} rows compared`);
  assert.deepEqual(failures, []);
};

runCases(cases, args.case);
