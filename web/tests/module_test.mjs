// The page's module under node, against the native build of the same sources: the engine,
// the number text, the result columns and the calculation sheet give the same bits and the
// same bytes. The module is the one the built page's script carries, loaded by that script.
//
// node module_test.mjs --page BUILT_PAGE_FOLDER --reference REFERENCE_DATA_PROGRAM

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import vm from "node:vm";
import { gunzipSync } from "node:zlib";
import { runCases } from "./support/cases.mjs";

const { values: args } = parseArgs({
  options: { page: { type: "string" }, reference: { type: "string" }, case: { type: "string" } },
});
assert.ok(args.page && args.reference,
  "usage: module_test.mjs --page FOLDER --reference PROGRAM [--case NAME]");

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

// A demand line (D) parsed: Mu, the title block, and the page's fields as the native build
// made them.
function parseDemand(fields) {
  const [name, Mu, ...rest] = fields.slice(1);
  const title = Object.fromEntries(TITLE_OPTIONS.map((option, i) => [option, unescaped(rest[i])]));
  const [line, verdict, check, failed, phiMn, utilisation, utilisationText, asRequired, note, summary,
    titleLine, sheet, html, figures] = rest.slice(TITLE_OPTIONS.length);
  const number = (cell) => (cell === "-" ? null : { bits: cell });
  return {
    name,
    Mu: fromBits(Mu),
    title,
    expected: {
      demandLine: unescaped(line), demandVerdict: verdict, demandCheck: check, demandFailed: unescaped(failed),
      demandPhiMn: number(phiMn), demandUtilisation: number(utilisation),
      demandUtilisationText: utilisationText === "-" ? null : utilisationText,
      demandAsRequired: number(asRequired), demandNote: unescaped(note), summary: unescaped(summary),
      titleLine: unescaped(titleLine),
    },
    sheet: unescaped(sheet),
    html: unescaped(html),
    figures: unescaped(figures),
  };
}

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

// How the module's check of the last section against Mu differs from the native one.
function demandDifferences(module, inputs, demand) {
  module.setDemand(demand.Mu);
  const result = module.run(inputs, demand.title);
  const found = [];
  for (const [name, want] of Object.entries(demand.expected)) {
    if (!sameField(result[name], want)) {
      found.push(`${name}: ${JSON.stringify(result[name])} where the native build gives ${JSON.stringify(want)}`);
    }
  }
  found.push(...renderingDifferences(module, demand));
  module.setDemand(null);
  module.run(inputs, NO_TITLE);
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
      const found = demandDifferences(module, last.inputs, demand);
      ++demands;
      if (found.length > 0 && failures.length < 5) {
        failures.push(`section ${demand.name} against Mu = ${demand.Mu}:\n  ` + found.join("\n  "));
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

cases["has no imports and the exports the script uses"] = async () => {
  const packed = scriptSource.match(/const MODULE = "([A-Za-z0-9+/=]+)";/);
  assert.ok(packed, "the script carries no module");
  const module = new WebAssembly.Module(gunzipSync(Buffer.from(packed[1], "base64")));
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
  module.run(new Array(9).fill(0), { date: SHEET_DATE });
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
  assert.equal(demands, sheets, "each section with its sheet is checked against a demand too");
  const rare = EVERY_REGIME.filter((regime) => (seen.get(regime) ?? 0) < LEAST_PER_REGIME);
  assert.deepEqual(rare, [], `regimes met fewer than ${LEAST_PER_REGIME} times: ` +
    JSON.stringify(Object.fromEntries(seen)));
};

cases["reproduces the worked and published sections"] = async () => {
  const module = await loadEngine();
  module.run(new Array(9).fill(0), { date: SHEET_DATE });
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

runCases(cases, args.case);
