// The built page in Debian's chromium, headless, opened from the file system as a user
// opens it: the example's result, keyboard use, refused inputs, kept inputs, bars and Mu,
// the calculation document and its title block, the figures' layout, the colour schemes'
// contrast, narrow screens and zoom, the clipboard and the printed sheet.
//
// node page_test.mjs --page BUILT_PAGE_FOLDER [--case NAME]

import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { parseArgs } from "node:util";
import { launchBrowser, pageUrl, findProgram, SKIPPED } from "./support/browser.mjs";
import { runCases } from "./support/cases.mjs";

const { values: args } = parseArgs({
  options: { page: { type: "string" }, calc: { type: "string" }, case: { type: "string" } },
});
assert.ok(args.page, "usage: page_test.mjs --page FOLDER [--calc TBEAM_CALC] [--case NAME]");

const EXAMPLE = ["750", "120", "300", "60", "402", "540", "982", "400", "25"];
const BOXES = ["bf", "hf", "bw", "dPrime", "AsPrime", "d", "As", "fy", "fc"];
const BAR_BOXES = ["bottom", "top", "h", "cover", "stirrup", "spacing"];
const TITLE_OPTIONS = ["project", "job", "member", "revision", "made-by", "made-date", "checked-by", "checked-date"];
// The window shows this for the example section.
const EXAMPLE_MN = "211.40";
const EXAMPLE_VERDICT = "Under-reinforced Section";

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// A fresh visit (no kept inputs unless storageState gives them), ready to use; what the
// page asked for and what it logged are collected.
async function openPage(contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const requests = [];
  const problems = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") {
      problems.push(message.text());
    }
  });
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(pageUrl(args.page));
  await page.locator("body.is-ready").waitFor();
  return { context, page, requests, problems };
}

async function typeInto(page, id, text) {
  const box = page.locator(`#${id}`);
  await box.fill("");
  await box.pressSequentially(text);
}

// A section's nine inputs (a text of nine numbers) put in the boxes and run by Enter.
async function runSection(page, inputs, Mu = "") {
  const texts = inputs.split(" ");
  for (const [i, id] of BOXES.entries()) {
    await page.locator(`#${id}`).fill(texts[i]);
  }
  await page.locator("#Mu").fill(Mu);
  await page.locator("#fc").press("Enter");
}

// The document's text as a reader reads it: no-break spaces as spaces, no word joiners.
async function sheetText(page) {
  const text = await page.locator("#sheet").innerText();
  return text.replace(/\u00a0/g, " ").replace(/\u2060/g, "");
}

async function status(page) {
  return {
    mn: await page.locator("#mn").textContent(),
    hasNumber: (await page.locator("#mn").textContent()) !== "",
    verdict: await page.locator("#verdict").textContent(),
    // As rendered, which is what a screen reader reads: hidden parts left out.
    whole: (await page.locator("#result").innerText()).replace(/\s+/g, " ").trim(),
  };
}

// ---- Contrast, from computed styles

// Runs in the page: every visible text, box and focus ring whose contrast falls short.
function contrastShortfalls() {
  const channels = (color) => {
    const m = color.match(/rgba?\(([^)]+)\)/);
    if (!m) {
      throw new Error(`unreadable colour ${color}`);
    }
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return { r, g, b, a };
  };
  const luminance = ({ r, g, b }) => {
    const linear = (v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const ratio = (x, y) => {
    const [light, dark] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (light + 0.05) / (dark + 0.05);
  };
  const groundOf = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const ground = channels(getComputedStyle(e).backgroundColor);
      if (ground.a > 0) {
        return ground;
      }
    }
    return channels(getComputedStyle(document.documentElement).backgroundColor);
  };
  const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === "visible" &&
    !e.closest(".visually-hidden");
  const shortfalls = [];
  const check = (element, what, color, ground, least) => {
    const r = ratio(channels(color), ground);
    if (r < least) {
      shortfalls.push(`${what} of ${element.id || element.className || element.tagName}: ` +
        `${r.toFixed(2)} (${color} on ${JSON.stringify(ground)})`);
    }
  };
  let texts = 0;
  for (const element of document.querySelectorAll("body *")) {
    if (!visible(element) || element.disabled) {
      continue;
    }
    const ownText = [...element.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
    const style = getComputedStyle(element);
    if (ownText || (element.tagName === "INPUT" && element.value)) {
      check(element, "text", style.color, groundOf(element), 4.5);
      ++texts;
    }
    if (element.tagName === "INPUT") {
      check(element, "border", style.borderTopColor, groundOf(element.parentElement), 3);
    }
  }
  return { texts, shortfalls, ground: luminance(groundOf(document.body)) };
}

// The page in each state whose colours differ: a result with a misread box, inputs changed
// since the run, a refused section.
async function contrastInEveryState(colorScheme) {
  const { context, page } = await openPage({ colorScheme });
  const found = [];
  await typeInto(page, "fc", "25,0");
  await page.locator("#fc").press("Enter");
  found.push(["result, misread box", await page.evaluate(contrastShortfalls)]);
  await page.locator("#run").focus();
  found.push(["focus on RUN", await page.evaluate(focusRingShortfall)]);
  await typeInto(page, "bf", "800");
  found.push(["inputs changed", await page.evaluate(contrastShortfalls)]);
  await typeInto(page, "d", "0");
  await page.locator("#d").press("Enter");
  found.push(["refused", await page.evaluate(contrastShortfalls)]);
  // Bars filling boxes, both moments' words, and a schedule's table with every grade of row.
  for (const [id, text] of [["d", "540"], ["bottom", "4D25"], ["top", "2D16"], ["h", "600"], ["cover", "40"],
    ["stirrup", "10"], ["Mu", "150"], ["MuNeg", "80"]]) {
    await typeInto(page, id, text);
  }
  await page.locator("#MuNeg").press("Enter");
  await page.locator("#schedule-example").click();
  await page.locator("#schedule-text").fill(scheduleOf(12));
  await page.locator("#schedule-run").click();
  found.push(["bars, moments and a schedule", await page.evaluate(contrastShortfalls)]);
  await context.close();
  return found;
}

// Runs in the page: the focused element's ring against its ground, at least 3:1.
function focusRingShortfall() {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  const parse = (c) => c.match(/\d+(\.\d+)?/g).map(Number);
  const lum = ([r, g, b]) => [r, g, b].map((v) => {
    const s = v / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  let ground = "rgba(0, 0, 0, 0)";
  for (let e = element.parentElement; e && parse(ground)[3] === 0; e = e.parentElement) {
    ground = getComputedStyle(e).backgroundColor;
  }
  const [a, b] = [lum(parse(style.outlineColor)), lum(parse(ground))].sort((p, q) => q - p);
  const r = (a + 0.05) / (b + 0.05);
  const shortfalls = style.outlineStyle === "none" || parseFloat(style.outlineWidth) < 2 || r < 3
    ? [`focus ring of ${element.id}: ${style.outlineStyle} ${style.outlineWidth}, ${r.toFixed(2)}`]
    : [];
  return { texts: 1, shortfalls, ground: lum(parse(ground)) };
}

function assertContrast(found, scheme, groundIsDark) {
  for (const [state, { texts, shortfalls, ground }] of found) {
    assert.ok(texts > 0, `${scheme}, ${state}: no text measured`);
    assert.deepEqual(shortfalls, [], `${scheme}, ${state}`);
    assert.equal(ground < 0.2, groundIsDark, `${scheme}, ${state}: ground luminance ${ground}`);
  }
}

// ---- The cases

const cases = {};

cases["opens from a file and shows the result of the example section on Enter"] = async () => {
  const { context, page, requests, problems } = await openPage();
  // Another section first, so that the example's figure must come from the Enter below.
  await typeInto(page, "bf", "400");
  await page.locator("#bf").press("Enter");
  assert.notEqual((await status(page)).mn, EXAMPLE_MN);
  for (const [i, id] of BOXES.entries()) {
    await typeInto(page, id, EXAMPLE[i]);
  }
  await page.locator("#fc").press("Enter");
  const shown = await status(page);
  assert.equal(shown.mn, EXAMPLE_MN);
  assert.equal(shown.verdict, EXAMPLE_VERDICT);
  assert.equal(shown.whole, `Mn = ${EXAMPLE_MN} kN-m ${EXAMPLE_VERDICT}`);
  assert.equal(await page.locator("#result").getAttribute("role"), "status");
  const sheet = await sheetText(page);
  assert.match(sheet, /Result: OK: Mn = 211\.40 kN-m, Under-reinforced Section/);
  assert.match(sheet, /Mn = 205\.64 \+ 5\.76 = 211\.40 kN-m/);
  // Nothing but the page's own three files, all from the file system.
  const asked = [...new Set(requests)].map((url) => path.basename(new URL(url).pathname)).sort();
  assert.deepEqual(asked, ["index.html", "tbeam.css", "tbeam.js"]);
  assert.ok(requests.every((url) => url.startsWith("file:")), requests.join(" "));
  assert.deepEqual(problems, []);
  // The first result comes a few hundred milliseconds after opening; the bound is loose, for
  // a busy machine, and catches only work that does not belong at the start.
  const first = await page.evaluate(() => performance.getEntriesByName("tbeam:first-result")[0].startTime);
  assert.ok(first < 2000, `the first result took ${first} ms`);
  await context.close();
};

cases["is usable by the keyboard alone"] = async () => {
  const { context, page } = await openPage();
  const order = [];
  for (let i = 0; i < 27; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      const s = getComputedStyle(e);
      return `${e.id || e.tagName.toLowerCase()}${s.outlineStyle === "none" ? " (no focus ring)" : ""}`;
    }));
  }
  assert.deepEqual(order, ["units", "profile", ...BOXES, ...BAR_BOXES, "determinate", "Mu", "MuNeg", "run", "example",
    "copy-result", "copy-calculation", "print", "summary", "sheet"]);
  // The title block opens from the keyboard; its fields come next.
  await page.keyboard.press("Shift+Tab");
  assert.equal(await page.evaluate(() => document.activeElement.tagName), "SUMMARY");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "title-project");
  await page.keyboard.type("Ring road");
  assert.match(await sheetText(page), /Project\s+Ring road/);
  // Back to bf; Tab selects a box's text, so typing replaces it.
  for (let i = 0; i < 24; ++i) {
    await page.keyboard.press("Shift+Tab");
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), "bf");
  await page.keyboard.type("400");
  await page.keyboard.press("Enter");
  const changed = await status(page);
  assert.ok(changed.hasNumber && changed.mn !== EXAMPLE_MN, JSON.stringify(changed));
  assert.equal(await page.locator("#bf").inputValue(), "400");
  // The example again, with RUN pressed by the space bar.
  await page.keyboard.press("Control+A");
  await page.keyboard.type("750");
  assert.match((await status(page)).verdict, /Inputs changed/);
  for (let i = 0; i < 18; ++i) {
    await page.keyboard.press("Tab");
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), "run");
  await page.keyboard.press("Space");
  assert.equal((await status(page)).mn, EXAMPLE_MN);
  assert.equal(await page.evaluate(() => document.activeElement.id), "run");
  await context.close();
};

cases["refuses an input with its reason and shows no result"] = async () => {
  const { context, page } = await openPage();
  const refusals = [
    ["d", "0", "d must be greater than 0", ""],
    ["d", "abc", "d must be greater than 0", "read as 0"],
    ["As", "1e999", "inputs must be finite", ""],
  ];
  for (const [id, text, reason, note] of refusals) {
    await page.locator("#example").click();
    await typeInto(page, id, text);
    await page.locator(`#${id}`).press("Enter");
    const shown = await status(page);
    assert.equal(shown.verdict, reason, `${id} = ${text}`);
    assert.equal(shown.hasNumber, false, `${id} = ${text}: a number is shown`);
    assert.equal(shown.whole, reason);
    assert.equal(await page.locator(`#${id}-note`).textContent(), note);
    assert.match(await sheetText(page), new RegExp(`Not solved: ${reason}`));
    // Copy result gives the reason, as the window's does.
    assert.equal(await page.locator("#copy-result").isEnabled(), true);
  }
  await context.close();
};

cases["reads a box as the window does and says what it read"] = async () => {
  const { context, page } = await openPage();
  await typeInto(page, "fc", "27,5");
  assert.equal(await page.locator("#fc-note").textContent(), "read as 27");
  assert.equal(await page.locator("#fc").evaluate((box) => box.classList.contains("misread")), true);
  assert.match(await page.locator("#fc").getAttribute("aria-describedby"), /fc-note/);
  await page.locator("#fc").press("Enter");
  const misread = await status(page);
  await typeInto(page, "fc", "27");
  assert.equal(await page.locator("#fc-note").textContent(), "");
  await page.locator("#fc").press("Enter");
  assert.deepEqual(await status(page), misread);
  // Blanks are skipped and the longest number at the start is taken: " 2 5 MPa" is 25.
  await typeInto(page, "fc", " 2 5 MPa");
  await page.locator("#fc").press("Enter");
  assert.equal((await status(page)).mn, EXAMPLE_MN);
  await context.close();
};

cases["marks the result out of date while the boxes differ from its inputs"] = async () => {
  const { context, page } = await openPage();
  await typeInto(page, "bf", "800");
  let shown = await status(page);
  assert.equal(shown.hasNumber, false);
  assert.match(shown.verdict, /Inputs changed: press RUN or Enter/);
  assert.equal(await page.locator("#stale").isVisible(), true);
  assert.equal(await page.locator("#copy-result").isEnabled(), false);
  // The same number written another way is no change.
  await typeInto(page, "bf", "750.0");
  shown = await status(page);
  assert.equal(shown.mn, EXAMPLE_MN);
  assert.equal(await page.locator("#stale").isVisible(), false);
  await context.close();
};

cases["keeps the inputs of the last run between visits"] = async () => {
  const { context, page } = await openPage();
  await typeInto(page, "bf", "800.50");
  await typeInto(page, "As", "1 200");
  await page.locator("#As").press("Enter");
  const ran = await status(page);
  // Typed but not run: not kept, as the window keeps only what it computed.
  await typeInto(page, "hf", "130");
  await page.close();

  // A later visit in the same browser.
  const again = await context.newPage();
  await again.goto(pageUrl(args.page));
  await again.locator("body.is-ready").waitFor();
  const boxes = await Promise.all(BOXES.map((id) => again.locator(`#${id}`).inputValue()));
  assert.deepEqual(boxes, ["800.5", "120", "300", "60", "402", "540", "1200", "400", "25"]);
  assert.deepEqual(await status(again), ran);

  // A number too large for a double keeps the text that gave it.
  await typeInto(again, "As", "1e999");
  await again.locator("#As").press("Enter");
  await again.reload();
  await again.locator("body.is-ready").waitFor();
  assert.equal(await again.locator("#As").inputValue(), "1e999");
  assert.equal((await status(again)).verdict, "inputs must be finite");

  // What cannot be read gives the example section and says so.
  await again.evaluate(() => localStorage.setItem("tbeam.inputs", "{not json"));
  await again.reload();
  await again.locator("body.is-ready").waitFor();
  assert.equal((await status(again)).mn, EXAMPLE_MN);
  assert.match(await again.locator("#storage-note").textContent(), /could not be read/);
  await context.close();
};

cases["keeps a contrast of 4.5 to 1 in the light and the dark scheme"] = async () => {
  assertContrast(await contrastInEveryState("light"), "light", false);
  assertContrast(await contrastInEveryState("dark"), "dark", true);
};

cases["fits 320 pixels and 200 percent zoom without scrolling sideways"] = async () => {
  // 200% zoom of a 1280 pixel window lays the page out in 640 CSS pixels.
  for (const viewport of [{ width: 320, height: 640 }, { width: 640, height: 400 }]) {
    const { context, page } = await openPage({ viewport });
    const layout = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      offRight: [...document.querySelectorAll("input, button, label, summary, #mn, #verdict, h1, h2")]
        .filter((e) => e.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5)
        .map((e) => e.id || e.textContent),
    }));
    assert.ok(layout.scrollWidth <= viewport.width, `${viewport.width}: ${layout.scrollWidth} wide`);
    assert.deepEqual(layout.offRight, [], `${viewport.width}: beyond the right edge`);
    // The figures keep their labels' size: wider than the sheet here, they scroll within
    // themselves, by keyboard too.
    const figures = page.locator(".figures-screen");
    assert.ok(await figures.evaluate((e) => e.scrollWidth > e.clientWidth), "the figures are not wider than their box");
    assert.equal(await figures.getAttribute("tabindex"), "0");
    // On a phone the result lies below the boxes: a run brings it into sight.
    await page.locator("#fc").press("Enter");
    await page.waitForFunction(() => {
      const place = document.getElementById("result").getBoundingClientRect();
      return place.top >= 0 && place.bottom <= innerHeight + 0.5;
    }, null, { timeout: 3000 });
    await figures.focus();
    await page.keyboard.press("ArrowRight");
    await figures.evaluate((e) => new Promise((resolve, reject) => {
      const started = Date.now();
      const poll = () => (e.scrollLeft > 0 ? resolve() : Date.now() - started > 3000
        ? reject(new Error("the figures do not scroll by keyboard")) : setTimeout(poll, 20));
      poll();
    }));
    await context.close();
  }
};

cases["copies the result and the calculation"] = async () => {
  const { context, page } = await openPage();
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  // Copying ends when the clipboard has taken the text, after the click has returned.
  const noticeSays = (text) => page.waitForFunction(
    (expected) => document.getElementById("notice").textContent === expected, text, { timeout: 5000 });
  await page.locator("#copy-result").click();
  await noticeSays("Result copied.");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${EXAMPLE_MN}\n${EXAMPLE_VERDICT}`);
  await page.locator("#copy-calculation").click();
  await noticeSays("Calculation copied.");
  // The sheet as plain text, as the desktop program copies it.
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(copied, /^Calculation sheet\nT beam with double rebar: nominal moment and strain check\n/);
  assert.match(copied, /\nResult: OK: Mn = 211\.40 kN-m, Under-reinforced Section;/);
  assert.match(copied, /\n {7}Mn = 205\.64 \+ 5\.76 = 211\.40 kN-m\n/);
  // With a demand, the result's copy carries its check.
  await runSection(page, EXAMPLE.join(" "), "150");
  await page.locator("#copy-result").click();
  await noticeSays("Result copied.");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
    `${EXAMPLE_MN}\n${EXAMPLE_VERDICT}\nOK: Mu = 150 kN-m ≤ φMn = 190.26 kN-m, utilisation 0.788 (9.5.1.1)`);
  await context.close();
};


// ---- Units, profiles, bars and schedules

cases["switches to US customary units and the code's profile, the section kept"] = async () => {
  const { context, page } = await openPage();
  // The example in inches, psi and kip-ft: the same section, so the same Mn, in kip-ft.
  await page.locator("#units").selectOption("us");
  assert.equal(await page.locator("#bf").inputValue(), String(750 / 25.4));
  assert.equal(await page.locator("#fy-unit").textContent(), "(psi)");
  assert.equal(await page.locator("#result-unit").textContent(), "kip-ft");
  // 211.3974 kN-m at 1.3558179483314004 kN-m to the kip-ft (0.3048 m × 4.4482216152605 kN).
  let shown = await status(page);
  assert.equal(shown.mn, "155.92");
  assert.match(await page.locator("#choice-line").textContent(), /^aci318-19-us profile, US customary units$/);
  assert.match(await sheetText(page), /Code profile\s+aci318-19-us/);
  // A T beam of a floor in inch-pound units (published solution of exercise 3-8, askfilo.com:
  // bf 44, hf 4, bw 12, d 23.5 in, 6.00 in², f'c 3000 psi, fy 60000 psi; Mn 656.9 ft-k, φMn
  // 591.2 ft-k). By hand: a = 360 / (0.85·3·44) = 3.2086 in, within the flange; Mn =
  // 360·(23.5 − a/2) / 12 = 656.87 kip-ft, φMn = 0.9·656.87 = 591.18 kip-ft.
  await runSection(page, "44 4 12 2.5 0 23.5 6.0 60000 3000");
  shown = await status(page);
  assert.equal(shown.mn, "656.87");
  assert.match(await sheetText(page), /φMn = 591\.18 kip-ft/);
  assert.equal(shown.verdict, EXAMPLE_VERDICT);
  // By the program's rules in SI the boxes go back to mm; the profile chosen is named.
  await page.locator("#units").selectOption("si");
  assert.equal(await page.locator("#hf").inputValue(), String(4 * 25.4));
  await page.locator("#profile").selectOption("aci318-19");
  assert.match(await page.locator("#choice-line").textContent(), /^aci318-19 profile, SI units$/);
  // Kept for the next visit.
  await page.reload();
  await page.locator("body.is-ready").waitFor();
  assert.equal(await page.locator("#profile").inputValue(), "aci318-19");
  await context.close();
};

cases["places bars from h, cover and stirrup, and checks both moments"] = async () => {
  const { context, page } = await openPage();
  for (const [id, text] of [["bottom", "4D25"], ["top", "2D16"], ["h", "600"], ["cover", "40"], ["stirrup", "10"],
    ["Mu", "150"], ["MuNeg", "80"]]) {
    await typeInto(page, id, text);
  }
  // The boxes the bars fill take no typing and say so.
  assert.equal(await page.locator("#As").evaluate((box) => box.readOnly), true);
  assert.equal(await page.locator("#d-note").textContent(), "from the bottom bars");
  assert.equal(await page.locator("#bottom-note").textContent(), "4D25 = 1963.50 mm²");
  await page.locator("#MuNeg").press("Enter");
  // By hand: d = 600 − 40 − 10 − 25/2 = 537.5 mm, d' = 40 + 10 + 16/2 = 58 mm,
  // As = 4·π·25²/4 = 1963.50 mm², A's = 2·π·16²/4 = 402.12 mm².
  assert.equal(await page.locator("#bars-line").textContent(),
    "From the bars: As = 1963.50 mm², d = 537.50 mm, dt = 537.50 mm, A's = 402.12 mm², d' = 58.00 mm.");
  const demand = await page.locator("#demand").innerText();
  assert.match(demand, /^OK Sagging: Mu = 150 kN-m ≤ φMn = [\d.]+ kN-m, utilisation 0\.\d{3} \(9\.5\.1\.1\)\./);
  // Hogging: the rectangle 300 × 600 with 2D16 in tension at 600 − 58 = 542 mm:
  // a = 402.12·400 / (0.85·25·300) = 25.23 mm, φMn ≈ 0.9 × 402.12 × 400 × (542 − 12.6) = 76.6 kN-m
  // without the bottom bars; with them, as the compressed face's steel, a few kN-m more,
  // just short of 80.
  assert.match(demand, /NOT OK Hogging: MuNeg = 80\.00 kN-m > φMn− = 79\.\d\d kN-m, utilisation 1\.\d+ \(9\.5\.1\.1\)\. Failed: flexure, minimum steel\./);
  // Bars that do not fit are refused with their face; the last sheet stays, out of date.
  await typeInto(page, "bottom", "4D40 / 4D40 / 4D40 / 4D40 / 4D40 / 4D40 / 4D40 / 4D40");
  await page.locator("#bottom").press("Enter");
  assert.match((await status(page)).whole, /^bottom bars: the bars do not fit inside the stirrup within h$/);
  assert.equal(await page.locator("#stale").isVisible(), true);
  // Bars without h are no section.
  await typeInto(page, "bottom", "4D25");
  await typeInto(page, "h", "");
  await page.locator("#bottom").press("Enter");
  assert.equal((await status(page)).whole, "bars need h, cover and stirrup");
  // The bars and moments of the last run are kept for the next visit, with what was typed
  // in the boxes they fill.
  await typeInto(page, "h", "650");
  await page.locator("#h").press("Enter");
  await page.reload();
  await page.locator("body.is-ready").waitFor();
  assert.deepEqual(await Promise.all(["bottom", "top", "h", "MuNeg"].map((id) => page.locator(`#${id}`).inputValue())),
    ["4D25", "2D16", "650", "80"]);
  assert.match(await page.locator("#bars-line").textContent(), /d = 587\.50 mm/); // 650 − 40 − 10 − 12.5
  await typeInto(page, "bottom", "");
  assert.equal(await page.locator("#d").inputValue(), "540");
  await context.close();
};

// A schedule of so many rows in the columns a spreadsheet gives, some of them refused.
function scheduleOf(rows) {
  const lines = ["Mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg"];
  for (let i = 0; i < rows; ++i) {
    const bars = ["3D16", "4D20", "4D25", "4D25 + 2D20 / 2D16", "6D32 / 4D32", "4Q25"][i % 6];
    const Mu = [80, 150, 250, 400, 700, 900][(i * 7) % 6];
    lines.push(`B-${i + 1},${700 + (i % 5) * 50},120,${250 + (i % 3) * 50},${450 + (i % 4) * 50},40,10,${bars},` +
      `${i % 2 ? "2D16" : ""},420,${[25, 28, 35][i % 3]},${Mu},${i % 3 === 0 ? 60 : ""}`);
  }
  return lines.join("\n") + "\n";
}

cases["checks a pasted schedule of a thousand rows, the failing first, and downloads tbeam-calc's CSV"] = async () => {
  const { context, page } = await openPage({ acceptDownloads: true });
  const csv = scheduleOf(1000);
  await page.locator("#schedule-text").fill(csv);
  // By the keyboard: from the pasted text to "Check the schedule".
  await page.locator("#schedule-text").focus();
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "schedule-run");
  const started = Date.now();
  await page.keyboard.press("Enter");
  await page.locator("#schedule-status").filter({ hasText: /beams/ }).waitFor();
  const took = Date.now() - started;
  const summary = await page.locator("#schedule-status").textContent();
  assert.match(summary, /^1000 beams: \d+ OK, \d+ NOT OK \(worst utilisation [\d.]+ at B-\d+\), 166 invalid\.$/);
  const rows = page.locator("#schedule-body tr");
  assert.equal(await rows.count(), 1000);
  // Refused rows first, then NOT OK from the worst down, then OK.
  const table = await rows.evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  const head = await page.locator("#schedule-head th").allTextContents();
  const at = (name) => head.indexOf(name);
  const grades = table.map((cells) => (cells[at("Status")] !== "solved" ? 0 : cells[at("Check")] === "NOT OK" ? 1 : 2));
  assert.deepEqual(grades, [...grades].sort((a, b) => a - b), "rows out of order");
  assert.ok(grades.includes(0) && grades.includes(1) && grades.includes(2), JSON.stringify([...new Set(grades)]));
  assert.match(table[0][at("Failed checks, or why not solved")], /bottom\): unknown bar mark 'Q'/);
  // The worse of each row's two moments, as the table writes them.
  const worst = (cells) => Math.max(Number(cells[at("Utilisation")] || 0), Number(cells[at("Utilisation, Mu−")] || 0));
  const notOk = table.filter((_, i) => grades[i] === 1).map(worst);
  assert.ok(notOk.every((u, i) => i === 0 || u <= notOk[i - 1]), `NOT OK rows not worst first: ${notOk.join(" ")}`);
  assert.ok(took < 20000, `a thousand rows took ${took} ms`);
  // The download is tbeam-calc's output for the same schedule, byte for byte.
  const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#schedule-download").click()]);
  const downloaded = readFileSync(await download.path(), "utf8");
  if (args.calc) {
    const calc = spawnSync(args.calc, ["--csv", "-"], { input: csv, maxBuffer: 1 << 26 });
    assert.equal(calc.status, 1, calc.stderr.toString());
    assert.ok(downloaded === calc.stdout.toString("utf8"), "the download differs from tbeam-calc's output");
    assert.equal(calc.stderr.toString("utf8").split("; first")[0], `tbeam-calc: ${summary.replace(/\.$/, "")}`);
  }
  // A row opens its calculation: its section in the boxes, its Mn in the result.
  const second = rows.nth(grades.indexOf(2));
  const mark = await second.locator("td").nth(at("Mark")).textContent();
  const Mn = await second.locator("td").nth(at("Mn (kN-m)")).textContent();
  await second.locator("button").click();
  assert.equal((await status(page)).mn, Mn);
  assert.equal(await page.locator("#title-member").inputValue(), mark);
  assert.notEqual(await page.locator("#bottom").inputValue(), "");
  // A file opened goes in as its bytes: CR LF line ends, one inside a quoted mark, and a
  // mark in Latin-1 come back as tbeam-calc gives them back.
  const bytes = Buffer.concat([Buffer.from(scheduleOf(3).replaceAll("\n", "\r\n"), "latin1"),
    Buffer.from('"B\r\n2",750,120,300,600,40,10,4D25,,420,28,150,\r\nC-\xe9,750,120,300,600,40,10,4D25,,420,28,150,\r\n', "latin1")]);
  await page.locator("#schedule-file").setInputFiles({ name: "beams.csv", mimeType: "text/csv", buffer: bytes });
  await page.locator("#schedule-status").filter({ hasText: /^5 beams/ }).waitFor();
  const [opened] = await Promise.all([page.waitForEvent("download"), page.locator("#schedule-download").click()]);
  const openedBytes = readFileSync(await opened.path());
  if (args.calc) {
    const calc = spawnSync(args.calc, ["--csv", "-"], { input: bytes });
    assert.ok(openedBytes.equals(calc.stdout), "the opened file's results differ from tbeam-calc's");
  }
  // A header tbeam-calc cannot use is refused with its reason.
  await page.locator("#schedule-text").fill("bf,hf\n1,2\n");
  await page.locator("#schedule-run").click();
  assert.match(await page.locator("#schedule-status").textContent(), /^The schedule cannot be read: the header does not name/);
  await context.close();
};

// ---- The calculation document

// Runs in the page: what the inserted document holds beyond the elements and attributes the
// module writes, and the texts of the elements that could run or fetch anything.
function documentBeyondItsKind() {
  const elements = new Set(["H1", "H2", "H3", "P", "BR", "B", "SPAN", "UL", "LI", "TABLE", "THEAD", "TBODY", "TR", "TH", "TD"]);
  const attributes = new Set(["class", "style", "align", "width", "border", "cellspacing", "cellpadding"]);
  const found = [];
  for (const e of document.querySelectorAll("#sheet *")) {
    if (e.closest("figure")) {
      continue; // the page's own drawing, made with the DOM, not parsed
    }
    if (e.tagName === "DIV" && e.className === "table-scroll" && e.children.length === 1 && e.firstElementChild.tagName === "TABLE") {
      continue; // the page's own box around a table, that it may scroll on a phone
    }
    if (!elements.has(e.tagName)) {
      found.push(`element ${e.tagName}`);
    }
    for (const a of e.attributes) {
      if (!attributes.has(a.name)) {
        found.push(`attribute ${a.name} of ${e.tagName}`);
      }
    }
  }
  return found;
}

cases["shows the calculation document with its checks summary and the title block"] = async () => {
  const { context, page, problems } = await openPage({ colorScheme: "dark" });
  const sheet = page.locator("#sheet");
  // The checks summary at the top, each check with its word.
  const checks = await sheet.locator("table.checks tbody tr").evaluateAll((rows) => rows.map((r) => r.innerText.replace(/\s+/g, " ").trim()));
  assert.deepEqual(checks.map((c) => c.split(" ")[0]), ["OK", "OK", "OK", "OK"]);
  assert.match(checks[1], /^OK εt = 0\.038800 ≥ 0\.004 \(9\.3\.3\.1\)$/);
  // A section that fails a check says so at the top, in words.
  await runSection(page, "400 80 250 50 600 500 4000 400 25");
  assert.match(await sheet.locator("p.outcome").innerText(), /^Result: NOT OK: εt = 0\.00\d+ < 0\.004 \(9\.3\.3\.1\); Mn = /);
  assert.equal(await sheet.locator("table.checks .verdict-not-ok").count(), 1);
  // The verdicts' colours are the scheme's on this dark ground, not the paper's.
  const colours = await sheet.locator("table.checks .verdict").evaluateAll((spans) => spans.map((s) => getComputedStyle(s).color));
  assert.ok(colours.every((c) => !["rgb(30, 123, 52)", "rgb(197, 34, 31)", "rgb(107, 107, 107)"].includes(c)), colours.join(" "));

  // The title block's fields, typed on the page, in the document and kept for the next visit;
  // what they hold is shown as text, never read as markup.
  await page.locator("#title-block summary").click();
  const fields = {
    project: `Ring road <img src=x onerror="document.title='hacked'"> & "Co"`,
    job: "J-77",
    member: "<script>document.title='hacked'</script>B-3",
    revision: "C",
    "made-by": "A. Bé",
    "made-date": "2026-02-03",
    "checked-by": "</td></tr></table><b>X</b>",
    "checked-date": "2026-02-04",
  };
  for (const [option, text] of Object.entries(fields)) {
    await page.locator(`#title-${option}`).fill(text);
  }
  const block = await sheet.locator("table.title-block").evaluate((t) =>
    Object.fromEntries([...t.querySelectorAll("th")].map((th) => [th.textContent, th.nextElementSibling.textContent])));
  assert.deepEqual(block, {
    Project: fields.project, "Job no.": "J-77", Member: fields.member, Revision: "C", "Made by": "A. Bé",
    "Date made": "2026-02-03", "Checked by": fields["checked-by"], "Date checked": "2026-02-04",
    "Code profile": "program (the program's own rules)", Units: "SI:\u00a0mm,\u00a0mm²,\u00a0MPa,\u00a0kN,\u00a0kN-\u2060m",
  });
  assert.deepEqual(await page.evaluate(documentBeyondItsKind), []);
  assert.notEqual(await page.title(), "hacked");
  assert.match(await page.locator("#title-summary").textContent(), /^Project Ring road .* · Job number J-77 · Member /);
  // The same is kept, and comes back in the next visit's document.
  await page.reload();
  await page.locator("body.is-ready").waitFor();
  for (const [option, text] of Object.entries(fields)) {
    assert.equal(await page.locator(`#title-${option}`).inputValue(), text, option);
  }
  assert.equal(await sheet.locator("table.title-block td").first().textContent(), fields.project);
  assert.deepEqual(problems, []);
  await context.close();
};

// ---- Bars and Mu

cases["reads bars in the As and A's boxes and says what it read them as"] = async () => {
  const { context, page } = await openPage();
  // π·25²/4 = 490.87 mm² a bar; #8 is 510 mm² (ASTM A615).
  const rows = [
    ["As", "4D25", "4D25 = 1963.50 mm²", "1963.4954084936207"],
    ["As", "2D25+2D20", "2D25 + 2D20 = 1610.07 mm²", "1610.0662349647691"],
    ["As", "4#8", "4#8 = 2040.00 mm²", "2040"],
    ["AsPrime", "2 D16", "2D16 = 402.12 mm²", "402.1238596594935"],
    ["As", "3D25 / 2D20", "3D25 / 2D20 = 2100.94 mm²", "2100.940087088174"],
  ];
  for (const [id, bars, reading, area] of rows) {
    await runSection(page, EXAMPLE.join(" "));
    await typeInto(page, "As", "982");
    await typeInto(page, id, area);
    await page.locator(`#${id}`).press("Enter");
    const byArea = await status(page);
    await typeInto(page, id, bars);
    assert.equal(await page.locator(`#${id}-note`).textContent(), reading, bars);
    assert.equal(await page.locator(`#${id}`).evaluate((box) => box.classList.contains("misread")), false);
    // The bars' area is the one solved: the same result as the area typed, and no change.
    assert.equal(await page.locator("#stale").isVisible(), false, `${bars} differs from ${area}`);
    await page.locator(`#${id}`).press("Enter");
    assert.deepEqual(await status(page), byArea, bars);
  }
  // What is not a designation is refused with its reason, and nothing is computed.
  for (const [bars, message] of [["4D", /^As: /], ["4#13", /^As: /], ["4D25//2D20", /^As: /], ["4Q25", /^As: /]]) {
    await typeInto(page, "As", bars);
    const note = await page.locator("#As-note").textContent();
    assert.ok(note.length > 0, bars);
    assert.equal(await page.locator("#As").getAttribute("aria-invalid"), "", bars);
    await page.locator("#As").press("Enter");
    const shown = await status(page);
    assert.equal(shown.hasNumber, false, bars);
    assert.match(shown.verdict, message, bars);
    assert.equal(shown.verdict, `As: ${note}`, bars);
  }
  // A number with junk after it is read as the window reads it, not as bars.
  await typeInto(page, "As", "982,5");
  assert.equal(await page.locator("#As-note").textContent(), "read as 982");
  // Bars are kept as written.
  await typeInto(page, "As", "2D25+2D20");
  await page.locator("#As").press("Enter");
  await page.reload();
  await page.locator("body.is-ready").waitFor();
  assert.equal(await page.locator("#As").inputValue(), "2D25+2D20");
  assert.equal(await page.locator("#As-note").textContent(), "2D25 + 2D20 = 1610.07 mm²");
  await context.close();
};

cases["checks the section against an optional Mu beside the result and in the document"] = async () => {
  const { context, page } = await openPage();
  const demand = page.locator("#demand");
  assert.equal(await demand.isVisible(), false);
  // φMn of the example is 0.90 × 211.40 = 190.26 kN-m: 150 / 190.26 = 0.788, 250 / 190.26 = 1.314.
  const rows = [
    ["150", "OK", "Mu = 150 kN-m ≤ φMn = 190.26 kN-m, utilisation 0.788 (9.5.1.1)", /^OK: Mn = 211\.40 kN-m/],
    ["250", "NOT OK", "Mu = 250 kN-m > φMn = 190.26 kN-m, utilisation 1.314 (9.5.1.1)",
      /^NOT OK: Mu = 250 kN-m > φMn = 190\.26 kN-m, utilisation 1\.314 \(9\.5\.1\.1\); Mn = 211\.40 kN-m/],
  ];
  for (const [Mu, word, line, outcome] of rows) {
    await typeInto(page, "Mu", Mu);
    assert.match((await status(page)).verdict, /Inputs changed/);
    await page.locator("#Mu").press("Enter");
    const shown = await status(page);
    assert.equal(shown.mn, EXAMPLE_MN);
    assert.ok(shown.whole.startsWith(`Mn = ${EXAMPLE_MN} kN-m ${EXAMPLE_VERDICT} ${word} Sagging: ${line}.`), shown.whole);
    assert.match(shown.whole, /As,req = [\d.]+ mm²$/);
    const text = (await sheetText(page)).replace(/\s+/g, " ");
    assert.match(text.slice(text.indexOf("Result: ") + 8), outcome);
    assert.ok(text.includes(line), `the sheet has no line ${line}`);
  }
  // Kept for the next visit, as the window keeps the sheet's fields.
  await page.reload();
  await page.locator("body.is-ready").waitFor();
  assert.equal(await page.locator("#Mu").inputValue(), "250");
  assert.match(await demand.textContent(), /^NOT OK Sagging: Mu = 250 kN-m/);
  // A Mu that is not a number is refused, and so is a negative one; an empty one is none.
  await typeInto(page, "Mu", "25O");
  assert.equal(await page.locator("#Mu-note").textContent(), "is not a number");
  await page.locator("#Mu").press("Enter");
  assert.equal((await status(page)).whole, "Mu: is not a number");
  await typeInto(page, "Mu", "-20");
  await page.locator("#Mu").press("Enter");
  assert.equal((await status(page)).whole, "Mu: must not be negative: give the moment as a positive number");
  await typeInto(page, "Mu", "");
  await page.locator("#Mu").press("Enter");
  assert.equal((await status(page)).whole, `Mn = ${EXAMPLE_MN} kN-m ${EXAMPLE_VERDICT}`);
  assert.ok(!(await sheetText(page)).includes("9.5.1.1"));
  // An unsolved section shows no check passed: its reason, and no number.
  await runSection(page, "750 120 300 60 402 0 982 400 25", "100");
  assert.equal((await status(page)).whole, "d must be greater than 0");
  assert.equal(await demand.isVisible(), false);
  await context.close();
};

// ---- The figures

// The desktop's hard sections for the figures' labels.
const FIGURE_SECTIONS = {
  "Cf, Cs and Cw on one line": "350 100 300 55 700 500 2500 420 25",
  "Cw and Cs at nearly one depth, Cf = 0": "300 80 300 50 700 500 2250 420 28",
  "block within the flange": "400 100 200 30 200 450 982 400 25",
  "A's stretched": "600 100 250 60 402 450 603 400 25",
  "no A's": "400 100 200 30 0 450 982 400 25",
  "tiny Cs beside huge Cc": "400 100 200 30 0.001 450 982 400 25",
  "huge forces": "1e6 100 200 30 200 450 1e9 400 25",
  "f'c = 0": "300 100 300 50 500 500 982 420 0",
  "no steel": "300 100 300 50 0 500 0 420 28",
  "only A's, stretched": "300 100 300 50 500 500 0 420 28",
  "refused": "150 50 100 40 0 0 982 400 20",
};

// Runs in the page: how the labels of the figure svg break the desktop's rules; empty when
// they do not. Label grounds and the texts' own boxes, as drawn.
function figureFaults(selector) {
  const svg = document.querySelector(selector);
  const found = [];
  const width = Number(svg.getAttribute("width"));
  const height = Number(svg.getAttribute("height"));
  const num = (e, name) => Number(e.getAttribute(name));
  const labels = [...svg.querySelectorAll(".figure-label")].map((g) => {
    const ground = g.querySelector(".label-ground");
    const box = g.querySelector("text").getBBox();
    return {
      name: g.dataset.name,
      text: [...g.querySelectorAll("tspan")].map((t) => t.textContent).join(" "),
      ground: { x: num(ground, "x"), y: num(ground, "y"), w: num(ground, "width"), h: num(ground, "height") },
      box: { x: box.x, y: box.y, w: box.width, h: box.height },
      size: parseFloat(getComputedStyle(g.querySelector("text")).fontSize),
    };
  });
  const captions = [...svg.querySelectorAll(".caption")].map((c) => c.getBBox());
  const captionTop = Math.min(...captions.map((c) => c.y));
  const inside = (r, lo = 0) => r.x >= lo - 0.01 && r.y >= lo - 0.01 && r.x + r.w <= width - lo + 0.01 && r.y + r.h <= height - lo + 0.01;
  const apart = (a, b) => a.x + a.w <= b.x + 0.01 || b.x + b.w <= a.x + 0.01 || a.y + a.h <= b.y + 0.01 || b.y + b.h <= a.y + 0.01;
  const within = (inner, outer) => inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
    inner.x + inner.w <= outer.x + outer.w + 0.5 && inner.y + inner.h <= outer.y + outer.h + 0.5;
  const labelPx = Number(svg.getAttribute("font-size"));
  for (const c of captions) {
    if (!inside({ x: c.x, y: c.y, w: c.width, h: c.height })) {
      found.push(`a caption leaves the figure`);
    }
  }
  labels.forEach((label, i) => {
    if (!inside(label.ground) || !inside(label.box)) {
      found.push(`${label.text} leaves the figure`);
    }
    if (label.ground.y + label.ground.h > captionTop + 0.01) {
      found.push(`${label.text} reaches the captions`);
    }
    if (!within(label.box, label.ground)) {
      found.push(`${label.text} is drawn beyond its ground: ${JSON.stringify(label.box)} ${JSON.stringify(label.ground)}`);
    }
    if (label.size !== labelPx) {
      found.push(`${label.text} is ${label.size} px, not ${labelPx}`);
    }
    for (const other of labels.slice(i + 1)) {
      if (!apart(label.ground, other.ground) || !apart(label.box, other.box)) {
        found.push(`${label.text} overlaps ${other.text}`);
      }
    }
  });
  // A leader runs from its own arrow's end, or its own point, to its own label's edge.
  for (const leader of svg.querySelectorAll(".leader")) {
    const points = leader.getAttribute("points").split(" ").map((p) => p.split(",").map(Number));
    const label = labels.find((l) => l.name === leader.dataset.name);
    const [x, y] = points[points.length - 1];
    const g = label.ground;
    const onEdge = (Math.abs(x - g.x) < 0.01 || Math.abs(x - g.x - g.w) < 0.01 || Math.abs(y - g.y) < 0.01 || Math.abs(y - g.y - g.h) < 0.01) &&
      x >= g.x - 0.01 && x <= g.x + g.w + 0.01 && y >= g.y - 0.01 && y <= g.y + g.h + 0.01;
    if (!onEdge) {
      found.push(`the leader of ${label.text} ends off its label`);
    }
    const arrow = svg.querySelector(`.arrow[data-name="${CSS.escape(leader.dataset.name)}"]`);
    if (arrow) {
      const end = Math.max(num(arrow, "data-tail-x"), num(arrow, "data-tip-x"));
      if (!(points[0][0] > end && points[0][0] <= end + 3 && Math.abs(points[0][1] - num(arrow, "data-y")) < 0.01)) {
        found.push(`the leader of ${label.text} does not start at the end of its arrow`);
      }
    }
  }
  return { found, labels: labels.map((l) => l.text), labelPx };
}

// The figures in each place they are drawn: a wide screen, a phone, and paper.
const FIGURE_PLACES = [
  { name: "1280 px", viewport: { width: 1280, height: 900 }, selector: ".figures-screen svg", least: 13 },
  { name: "320 px", viewport: { width: 320, height: 640 }, selector: ".figures-screen svg", least: 13 },
  { name: "paper", viewport: { width: 1280, height: 900 }, selector: ".figures-paper svg", print: true, least: 11 },
];

cases["lays the figures' labels apart, inside the figure, each led from its own point"] = async () => {
  for (const place of FIGURE_PLACES) {
    const { context, page } = await openPage({ viewport: place.viewport });
    for (const [name, inputs] of Object.entries(FIGURE_SECTIONS)) {
      await runSection(page, inputs);
      // Paper's figure is drawn only in print; the boxes only on screen.
      await page.emulateMedia({ media: place.print ? "print" : null });
      const { found, labels, labelPx } = await page.evaluate(figureFaults, place.selector);
      await page.emulateMedia({ media: null });
      const where = `${name} at ${place.name}`;
      assert.deepEqual(found, [], where);
      assert.equal(labels.length === 0, name === "refused", `${where}: ${labels.length} labels`);
      assert.ok(labelPx >= place.least, `${where}: labels ${labelPx} px`);
    }
    await context.close();
  }
};

// Runs in the page: what the screen's figure shows, by name.
function figureContent() {
  const svg = document.querySelector(".figures-screen svg");
  const named = (selector) => [...svg.querySelectorAll(selector)].map((e) => e.dataset.name);
  const label = (name) => svg.querySelector(`.figure-label[data-name="${CSS.escape(name)}"]`);
  const zero = Number(svg.querySelector(".zero-line")?.getAttribute("x1"));
  const sideOf = (name) => {
    const ground = label(name)?.querySelector(".label-ground");
    if (!ground) {
      return null;
    }
    const x = Number(ground.getAttribute("x"));
    return x + Number(ground.getAttribute("width")) <= zero + 0.01 ? "left" : x >= zero - 0.01 ? "right" : "across";
  };
  const arrows = [...svg.querySelectorAll(".arrow")].map((a) => ({
    name: a.dataset.name,
    length: Math.abs(Number(a.dataset.tipX) - Number(a.dataset.tailX)),
    end: Math.max(Number(a.dataset.tipX), Number(a.dataset.tailX)),
    y: Number(a.dataset.y),
  }));
  return {
    title: svg.querySelector("title").textContent,
    desc: svg.querySelector("desc").textContent,
    labelled: svg.getAttribute("aria-labelledby").split(" ").map((id) => document.getElementById(id)?.tagName),
    labels: Object.fromEntries([...svg.querySelectorAll(".figure-label")].map((g) =>
      [g.dataset.name, [...g.querySelectorAll("tspan")].map((t) => t.textContent).join(" ")])),
    arrows,
    leaders: Object.fromEntries([...svg.querySelectorAll(".leader")].map((l) => [l.dataset.name, l.getAttribute("points").split(" ")[0].split(",").map(Number)])),
    block: svg.querySelectorAll(".stress-block").length,
    bars: named(".section-drawing .bars"),
    notation: named(".section-drawing .notation-label"),
    strainSides: { "ε's": sideOf("ε's"), "εs": sideOf("εs"), c: sideOf("c") },
    diagrams: svg.querySelectorAll(".shortening, .elongation, .strain-layer, .arrow, .axis").length,
    message: svg.querySelector(".figures-message")?.textContent ?? null,
  };
}

cases["draws only what the section has: no arrow for a zero force, no block without stress, no bars without steel"] = async () => {
  const { context, page } = await openPage();
  const contentOf = async (name) => {
    await runSection(page, FIGURE_SECTIONS[name]);
    return page.evaluate(figureContent);
  };

  const example = await page.evaluate(figureContent);
  assert.equal(example.title, "Section drawing, strain diagram and stress and force diagram");
  assert.deepEqual(example.labelled, ["title", "desc"]);
  assert.match(example.desc, /^Top fibre: Depth \(mm\) 0\.00, Strain 0\.003000 shortening, .*Tension steel T: Depth \(mm\) 540\.00, Strain 0\.038800 elongation/);
  assert.deepEqual(example.bars, ["A's", "As"]);
  assert.equal(example.labels["εcu"], "εcu = 0.003 shortening");
  assert.equal(example.labels["Cc"], "Cc = 525.02 kN");

  // Where Cw and Cs lie at nearly one depth, the longest arrow of their line leads to its
  // own force.
  const reported = await contentOf("Cw and Cs at nearly one depth, Cf = 0");
  const cs = reported.arrows.find((a) => a.name === "Cs");
  const longest = reported.arrows.filter((a) => Math.abs(a.y - cs.y) <= 2).reduce((a, b) => (b.length > a.length ? b : a));
  assert.equal(longest.name, "Cw");
  assert.equal(reported.labels.Cw, "Cw = 705.62 kN");
  assert.ok(reported.leaders.Cw[0] > longest.end && reported.leaders.Cw[0] <= longest.end + 3);
  assert.equal(reported.labels.Cs, "Cs = 239.38 kN");

  // A force of zero is said, and has no arrow and no leader; absent forces have neither.
  const zeros = [
    ["Cw and Cs at nearly one depth, Cf = 0", ["Cf"], ["Cc", "T'"], ["Cw", "Cs", "T"]],
    ["no A's", [], ["Cs", "T'", "Cf", "Cw"], ["Cc", "T"]],
    ["block within the flange", [], ["Cf", "Cw"], ["Cc", "Cs", "T"]],
    ["f'c = 0", ["Cf", "Cw"], ["Cc"], ["Cs", "T"]],
    ["only A's, stretched", ["T"], ["Cs"], ["Cc", "T'"]],
  ];
  for (const [name, zero, absent, drawn] of zeros) {
    const c = await contentOf(name);
    const arrows = c.arrows.map((a) => a.name);
    for (const force of zero) {
      assert.equal(c.labels[force], `${force} = 0.00 kN`, `${name}: ${force}`);
      assert.ok(!arrows.includes(force) && !(force in c.leaders), `${name}: ${force} has an arrow`);
    }
    for (const force of absent) {
      assert.ok(!(force in c.labels) && !arrows.includes(force), `${name}: ${force}`);
    }
    for (const force of drawn) {
      assert.ok(force in c.labels && arrows.includes(force), `${name}: ${force} is not drawn`);
    }
  }
  // A tiny force beside huge ones still shows its head, to the one scale of the rest.
  const tiny = await contentOf("tiny Cs beside huge Cc");
  const length = (name) => tiny.arrows.find((a) => a.name === name).length;
  assert.ok(Math.abs(length("Cc") - length("T")) < 0.01);
  assert.ok(length("Cs") >= 0.65 * 14 && length("Cs") < length("Cc") / 3, String(length("Cs")));

  // Strains signed with their sense, on their own side of the zero line.
  const compressed = await contentOf("Cf, Cs and Cw on one line");
  assert.match(compressed.labels["ε's"], /^ε's = 0\.\d{6} shortening$/);
  assert.deepEqual(compressed.strainSides, { "ε's": "left", "εs": "right", c: "left" });
  const stretched = await contentOf("A's stretched");
  assert.match(stretched.labels["ε's"], /^ε's = 0\.\d{6} elongation$/);
  assert.deepEqual(stretched.strainSides, { "ε's": "right", "εs": "right", c: "left" });

  // The block only where its stress is above zero; A's bars only where A's > 0.
  assert.equal(compressed.block, 1);
  const noStrength = await contentOf("f'c = 0");
  assert.equal(noStrength.block, 0);
  assert.equal(noStrength.labels["0.85 f'c"], "0.85 f'c = 0.00 MPa");
  assert.ok(!("a" in noStrength.labels));
  const noPrime = await contentOf("no A's");
  assert.deepEqual(noPrime.bars, ["As"]);
  assert.ok(!noPrime.notation.includes("A's") && !noPrime.notation.includes("d'"));
  const onlyPrime = await contentOf("only A's, stretched");
  assert.deepEqual(onlyPrime.bars, ["A's"]);

  // A refused section draws the section, no diagrams, and says why.
  const refused = await contentOf("refused");
  assert.equal(refused.diagrams, 0);
  assert.equal(refused.title, "Section drawing");
  assert.equal(refused.message, "No diagrams: the section was not solved (d must be greater than 0).");
  assert.equal(refused.desc, refused.message);
  await context.close();
};

// ---- Print

const MM = 72 / 25.4; // points

// The words of one page of a PDF with their boxes, in points from the top left.
function pageWords(pdftotext, pdf, number) {
  const html = execFileSync(pdftotext, ["-bbox", "-f", String(number), "-l", String(number), pdf, "-"], { encoding: "utf8" });
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, xMin, yMin, xMax, yMax, word]) => ({ xMin: +xMin, yMin: +yMin, xMax: +xMax, yMax: +yMax, word }));
}

function pageText(pdftotext, pdf, number) {
  return execFileSync(pdftotext, ["-layout", "-f", String(number), "-l", String(number), pdf, "-"], { encoding: "utf8" });
}

const readable = (text) => text.replace(/\u00a0/g, " ").replace(/\u2060/g, "").replace(/\s+/g, " ").trim();

// Prints the page as it is to a PDF and reads it back: its pages' texts (footer lines
// apart) and words.
async function printed(page, tools, folder, name) {
  const pdf = path.join(folder, `${name}.pdf`);
  await page.pdf({ path: pdf, preferCSSPageSize: true });
  const info = execFileSync(tools.pdfinfo, [pdf], { encoding: "utf8" });
  assert.match(info, /Page size:.* pts \(A4\)/, name); // pdfinfo names the paper itself
  const count = Number(info.match(/Pages:\s+(\d+)/)[1]);
  const pages = [];
  for (let n = 1; n <= count; ++n) {
    const lines = pageText(tools.pdftotext, pdf, n).split("\n").map((line) => line.trimEnd()).filter((line) => line.trim() !== "");
    pages.push({ lines, words: pageWords(tools.pdftotext, pdf, n) });
  }
  return { pdf, pages };
}

// Each line of what the document's blocks say, as a reader reads it.
async function documentLines(page) {
  return page.evaluate(() => [...document.querySelectorAll("#sheet :is(h1, h2, h3, p, li, th, td)")]
    .filter((e) => !e.closest("figure"))
    .flatMap((e) => e.innerText.split("\n")));
}

cases["prints the calculation sheet alone on A4, as the desktop program does"] = async () => {
  const tools = { pdftotext: findProgram("pdftotext"), pdfinfo: findProgram("pdfinfo") };
  if (!tools.pdftotext || !tools.pdfinfo) {
    console.log("skipped: pdftotext and pdfinfo (Debian's poppler-utils) are not installed");
    process.exit(SKIPPED);
  }
  const { context, page } = await openPage({ colorScheme: "dark" });
  const folder = mkdtempSync(path.join(tmpdir(), "tbeam-print-"));
  try {
    await page.locator("#title-block summary").click();
    for (const [option, text] of [["project", "Bridge Street car park"], ["job", "1234"], ["member", "B-14"],
      ["made-by", "AB"], ["made-date", "2026-01-31"]]) {
      await page.locator(`#title-${option}`).fill(text);
    }
    const { pages } = await printed(page, tools, folder, "example");
    assert.ok(pages.length >= 2, `${pages.length} pages`);
    const footer = "Bridge Street car park · job 1234 · member B-14 · made by AB 2026-01-31 · profile program, SI units";
    const body = [];
    pages.forEach(({ lines, words }, i) => {
      const where = `page ${i + 1}`;
      // Every page's foot: the title line, the stamp and the page's number.
      const foot = lines.slice(-2).map(readable);
      assert.equal(foot[0], footer, where);
      assert.match(foot[1], new RegExp(`^tbeam \\S+ · calculation sheet · \\d{4}-\\d\\d-\\d\\d page ${i + 1} of ${pages.length}$`), where);
      body.push(...lines.slice(0, -2));
      // The desktop sheet's margins: left 18, top 15, right 18, bottom 12 mm.
      const edge = (pick, f) => f(...words.map(pick));
      assert.ok(edge((w) => w.xMin, Math.min) >= 18 * MM - 0.5 && edge((w) => w.xMin, Math.min) < 18 * MM + 3, `${where} left`);
      assert.ok(edge((w) => w.xMax, Math.max) <= 210 * MM - 18 * MM + 0.5, `${where} right`);
      assert.ok(edge((w) => w.yMin, Math.min) >= 15 * MM - 0.5 && edge((w) => w.yMin, Math.min) < 15 * MM + 8, `${where} top`);
      assert.ok(edge((w) => w.yMax, Math.max) <= 297 * MM - 12 * MM + 0.5, `${where} bottom`);
    });
    // The title block on the first page only; the summary with its words.
    const first = readable(pages[0].lines.join("\n"));
    for (const field of ["Project Bridge Street car park", "Job no. 1234", "Member B-14", "Made by AB", "Date made 2026-01-31",
      "Code profile program (the program's own rules)"]) {
      assert.ok(first.includes(field), field);
    }
    assert.ok(pages.slice(1).every(({ lines }) => !readable(lines.join(" ")).includes("Job no.")));
    assert.match(first, /Result: OK: Mn = 211\.40 kN-m, Under-reinforced Section/);
    assert.match(first, /OK εt = 0\.038800 ≥ 0\.004 \(9\.3\.3\.1\)/);
    // Only the sheet: nothing of the form, the result's box or the page around them.
    const all = readable(body.join("\n"));
    for (const other of ["RUN", "Copy result", "Example section", "Title block:", "Momen Nominal", "Everything is computed in this page"]) {
      assert.ok(!all.includes(other), `the print shows ${other}`);
    }
    // Every line of the sheet is on paper whole, and the figures' labels too.
    const missing = (await documentLines(page)).map(readable).filter((line) => line !== "" && !all.includes(line));
    assert.deepEqual(missing, []);
    for (const label of ["εcu = 0.003 shortening", "Cc = 525.02 kN", "T = 392.80 kN", "Section (notation)", "Stresses and forces"]) {
      assert.ok(all.includes(label), label);
    }
    // No page ends on a heading, nor on a table's header row.
    const headings = await page.locator("#sheet :is(h1, h2, h3)").evaluateAll((es) => es.map((e) => e.textContent));
    const headers = await page.locator("#sheet thead tr").evaluateAll((es) => es.map((e) => [...e.cells].map((c) => c.textContent).join(" ")));
    pages.forEach(({ lines }, i) => {
      const last = readable(lines[lines.length - 3]);
      assert.ok(!headings.map(readable).includes(last) && !headers.map(readable).includes(last), `page ${i + 1} ends on ${last}`);
    });
    // Black on white paper, whatever the screen's scheme.
    await page.emulateMedia({ media: "print" });
    for (const selector of ["#sheet", "#sheet td", ".figures-paper text"]) {
      assert.equal(await page.locator(selector).first().evaluate((e) => getComputedStyle(e).color), "rgb(0, 0, 0)", selector);
    }
    assert.equal(await page.locator(".figures-paper svg").evaluate((e) => getComputedStyle(e).backgroundColor), "rgb(255, 255, 255)");
    await page.emulateMedia({ media: null });

    // A section outside the code's scope and short of Mu: the warnings and the failed
    // checks on paper; and, once a box changes, the print says it is out of date.
    await runSection(page, "750 120 300 60 402 540 982 400 12", "250");
    await typeInto(page, "bf", "800");
    const warned = readable((await printed(page, tools, folder, "warned")).pages.map(({ lines }) => lines.join("\n")).join("\n"));
    assert.match(warned, /Out of date: this calculation is for the inputs of the last run/);
    assert.match(warned, /Result: NOT OK: Mu = 250 kN-m: φMn = 181\.82 kN-m is not the code's outside its scope \(9\.5\.1\.1\); f'c = 12 MPa < 17 MPa/);
    assert.match(warned, /NOT OK f'c = 12 MPa < 17 MPa, the least for structural concrete \(Table 19\.2\.1\.1\)/);
    assert.match(warned, /3 Scope of the code The section lies outside the scope of ACI 318-19/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await context.close();
  }
};

runCases(cases, args.case);
