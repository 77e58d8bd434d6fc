// Screenshots of the built page, light and dark, 320 and 1280 pixels wide, with bars, both
// moments and a schedule, and its print as PNG pages, for a person to look at:
// node screenshots.mjs PAGE_FOLDER OUTPUT_FOLDER

import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { launchBrowser, pageUrl, findProgram } from "./support/browser.mjs";

const [pageFolder, output] = process.argv.slice(2);
if (!pageFolder || !output) {
  console.error("usage: node screenshots.mjs PAGE_FOLDER OUTPUT_FOLDER");
  process.exit(2);
}
mkdirSync(output, { recursive: true });

// The example section with bars and both moments, and the example schedule checked.
async function fill(page) {
  for (const [id, text] of [["bottom", "4D25"], ["top", "2D16"], ["h", "600"], ["cover", "40"], ["stirrup", "10"],
    ["Mu", "150"], ["MuNeg", "80"], ["title-project", "Bridge Street car park"], ["title-member", "B-14"]]) {
    await page.locator(`#${id}`).fill(text);
  }
  await page.locator("#MuNeg").press("Enter");
  await page.locator("#schedule-example").click();
}

const browser = await launchBrowser();
for (const colorScheme of ["light", "dark"]) {
  for (const width of [320, 1280]) {
    const context = await browser.newContext({ colorScheme, viewport: { width, height: 900 } });
    const page = await context.newPage();
    await page.goto(pageUrl(pageFolder));
    await page.locator("body.is-ready").waitFor();
    await page.locator("#title-block summary").click();
    await fill(page);
    // The first screen as a visitor sees it, and the whole page.
    await page.evaluate(() => window.scrollTo(0, 0));
    for (const [suffix, fullPage] of [["", false], ["-full", true]]) {
      const file = path.join(output, `page-${colorScheme}-${width}${suffix}.png`);
      await page.screenshot({ path: file, fullPage });
      console.log(file);
    }
    if (colorScheme === "light" && width === 1280) {
      const pdf = path.join(output, "printed.pdf");
      await page.pdf({ path: pdf, preferCSSPageSize: true });
      const pdftoppm = findProgram("pdftoppm");
      if (pdftoppm) {
        execFileSync(pdftoppm, ["-png", "-r", "60", pdf, path.join(output, "printed")]);
        console.log(path.join(output, "printed-*.png"));
      }
    }
    await context.close();
  }
}
await browser.close();
