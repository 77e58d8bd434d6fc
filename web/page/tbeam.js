// tbeam's web page. The engine, the number text and the calculation document are the
// desktop program's own C++, compiled to the WebAssembly module embedded below, so the page
// gives the window's numbers to the last bit. Nothing is fetched: the page works from a
// file and offline.
"use strict";

(function (global) {
  // ---- The module

  // gzip-compressed, in base64; the build puts it here.
  const MODULE = "@TBEAM_MODULE@";

  // The kinds of a field, as the module numbers them.
  const ABSENT = 0;
  const NUMBER = 1;
  const INTEGER = 2;
  const BOOLEAN = 3;
  const TEXT = 4;

  // Fields the module makes only when asked for them.
  const LAZY_FIELDS = ["document", "html", "figures"];
  // Options of a run that are numbers, each given or not (null).
  const VALUE_NAMES = ["Mu", "MuNeg", "h", "cover", "stirrup", "spacing"];

  async function moduleBytes() {
    const packed = Uint8Array.from(atob(MODULE), (ch) => ch.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The module's exports as the page uses them: texts go in and out as UTF-8 in its memory,
  // numbers as doubles.
  class Engine {
    constructor(exports) {
      this.exports = exports;
      this.encoder = new TextEncoder();
      this.decoder = new TextDecoder("utf-8");
      exports._initialize();
      this.fieldNames = [];
      for (let i = 0; i < exports.tbeam_field_count(); ++i) {
        this.fieldNames.push(this.cString(exports.tbeam_field_name(i)));
      }
    }

    bytes() {
      // A fresh view each time: the memory's buffer is replaced whenever the module grows it.
      return new Uint8Array(this.exports.memory.buffer);
    }

    cString(pointer) {
      const bytes = this.bytes();
      let end = pointer;
      while (bytes[end] !== 0) {
        ++end;
      }
      return this.decoder.decode(bytes.subarray(pointer, end));
    }

    text(pointer, size) {
      return this.decoder.decode(this.bytes().subarray(pointer, pointer + size));
    }

    // Writes text into the module's scratch area: its place and its size in bytes.
    put(text) {
      const encoded = this.encoder.encode(text);
      const pointer = this.exports.tbeam_scratch(encoded.length);
      this.bytes().set(encoded, pointer);
      return [pointer, encoded.length];
    }

    // The number a box's text stands for, by the window's rule.
    readBox(text) {
      return this.exports.tbeam_read_box(...this.put(text));
    }

    // Whether the whole text is one number ("27,5" is not: it reads as 27).
    readsWholly(text) {
      return this.exports.tbeam_box_is_whole(...this.put(text)) === 1;
    }

    // The text the window writes into a box for value.
    boxText(value) {
      this.exports.tbeam_box_text(value);
      return this.answer();
    }

    answer() {
      return this.text(this.exports.tbeam_answer(), this.exports.tbeam_answer_size());
    }

    // A number as tbeam-calc reads one, the whole text or nothing: { value } or { problem }.
    readNumber(text) {
      const value = this.exports.tbeam_read_number(...this.put(text));
      const problem = this.answer();
      return problem === "" ? { value } : { problem };
    }

    // Bars: { area, reading: "4D25 = 1963.50 mm²" } or { problem }.
    readBars(text) {
      const area = this.exports.tbeam_read_bars(...this.put(text));
      return Number.isNaN(area) ? { problem: this.answer() } : { area, reading: this.answer() };
    }

    // A number of the next runs by name (Mu, MuNeg, h, cover, stirrup, spacing), in the
    // page's units; null for none.
    setValue(name, value) {
      const [pointer, size] = this.put(name);
      if (this.exports.tbeam_set_value(pointer, size, value === null ? 0 : 1, value ?? 0) !== 1) {
        throw new Error(`the module knows no value ${name}`);
      }
    }

    setOption(name, value) {
      const encodedName = this.encoder.encode(name);
      const encodedValue = this.encoder.encode(value);
      const pointer = this.exports.tbeam_scratch(encodedName.length + encodedValue.length);
      const valuePointer = pointer + encodedName.length;
      const bytes = this.bytes();
      bytes.set(encodedName, pointer);
      bytes.set(encodedValue, valuePointer);
      if (this.exports.tbeam_set_option(pointer, encodedName.length, valuePointer, encodedValue.length) !== 1) {
        throw new Error(`the module takes no ${name} ${JSON.stringify(value)}`);
      }
    }

    // A schedule's CSV through tbeam-calc's own reading, solving and writing, with the
    // units and profile last set: { csv, summary } as tbeam-calc writes them, or { problem }
    // where its header cannot be used.
    schedule(text) {
      const read = this.exports.tbeam_schedule(...this.put(text)) === 1;
      const answer = this.answer();
      if (!read) {
        return { problem: answer };
      }
      this.exports.tbeam_schedule_summary();
      return { csv: answer, summary: this.answer() };
    }

    // Solves the nine inputs (canonical order, in the page's units) with the options given
    // (units, profile, bars, the title block, the date: texts; Mu, MuNeg, h, cover,
    // stirrup, spacing: numbers or null), each kept until it is given again, and returns
    // every field but those made when first asked for (the document, its HTML and the
    // figures), by name: tbeam-calc's columns, resultText and verdict as the window shows
    // them, and the page's own. An absent field is null.
    run(inputs, options = {}) {
      if (inputs.length !== 9) {
        throw new Error("a section has nine inputs");
      }
      for (const [name, value] of Object.entries(options)) {
        if (VALUE_NAMES.includes(name)) {
          this.setValue(name, value);
        } else {
          this.setOption(name, String(value));
        }
      }
      inputs.forEach((value, index) => this.exports.tbeam_set_input(index, value));
      this.exports.tbeam_run();
      const result = {};
      this.fieldNames.forEach((name, index) => {
        if (!LAZY_FIELDS.includes(name)) {
          result[name] = this.field(index);
        }
      });
      return result;
    }

    // The calculation sheet of the last run, as plain text.
    document() {
      return this.named("document");
    }

    // The same as the content of an HTML body, every text escaped, the figures' place marked.
    documentHtml() {
      return this.named("html");
    }

    // What the diagrams of the last run draw (web/module/page_figures.h).
    figures() {
      return JSON.parse(this.named("figures"));
    }

    named(name) {
      return this.field(this.fieldNames.indexOf(name));
    }

    field(index) {
      const exports = this.exports;
      switch (exports.tbeam_field_kind(index)) {
        case NUMBER:
        case INTEGER:
          return exports.tbeam_field_number(index);
        case BOOLEAN:
          return exports.tbeam_field_number(index) === 1;
        case TEXT:
          return this.text(exports.tbeam_field_text(index), exports.tbeam_field_text_size(index));
        case ABSENT:
        default:
          return null;
      }
    }
  }

  async function loadEngine() {
    const { instance } = await WebAssembly.instantiate(await moduleBytes(), {});
    return new Engine(instance.exports);
  }

  global.tbeam = { loadEngine };

  if (typeof document === "undefined") {
    return; // loaded for its engine alone (the tests under node)
  }

  // ---- The page

  // The nine inputs in canonical order, as the window names them, then the page's Mu. The
  // ids are tbeam-calc's column names. A's and As take bars as well as areas.
  const INPUT_ROWS = [
    { id: "bf", symbol: "bf", meaning: "width of the flange", unit: "mm", example: "750", group: "section" },
    { id: "hf", symbol: "hf", meaning: "thickness of the flange", unit: "mm", example: "120", group: "section" },
    { id: "bw", symbol: "bw", meaning: "width of the web", unit: "mm", example: "300", group: "section" },
    { id: "dPrime", symbol: "d'", meaning: "depth of the compression steel", unit: "mm", example: "60", group: "section" },
    { id: "AsPrime", symbol: "A's", meaning: "area of the compression steel", unit: "mm², or bars", example: "402", group: "section", bars: true },
    { id: "d", symbol: "d", meaning: "effective depth, to the tension steel", unit: "mm", example: "540", group: "section" },
    { id: "As", symbol: "As", meaning: "area of the tension steel", unit: "mm², or bars", example: "982", group: "section", bars: true },
    { id: "fy", symbol: "fy", meaning: "yield strength of the steel", unit: "MPa", example: "400", group: "material" },
    { id: "fc", symbol: "fc", meaning: "compressive strength of the concrete", unit: "MPa", example: "25", group: "material" },
  ];
  const MU_ROW = { id: "Mu", symbol: "Mu", meaning: "factored moment, sagging; empty for none", unit: "kN-m", example: "", group: "demand" };
  const BOX_ROWS = [...INPUT_ROWS, MU_ROW];

  // The title block's fields, two to a row, each with the module's option that takes it.
  const TITLE_FIELDS = [
    { option: "project", label: "Project" },
    { option: "job", label: "Job number" },
    { option: "member", label: "Member", placeholder: "beam mark, e.g. B-14" },
    { option: "revision", label: "Revision" },
    { option: "made-by", label: "Made by" },
    { option: "made-date", label: "Made on", placeholder: "YYYY-MM-DD" },
    { option: "checked-by", label: "Checked by" },
    { option: "checked-date", label: "Checked on", placeholder: "YYYY-MM-DD" },
  ];

  // Where the inputs of the last run are kept, as the window keeps them in "default.txt";
  // the title block and Mu beside them, as the window keeps those in a file of their own.
  const STORAGE_KEY = "tbeam.inputs";
  const SHEET_STORAGE_KEY = "tbeam.sheet";

  // The paragraph of the module's HTML that stands where the figures go.
  const FIGURES_MARKER = "[[tbeam figures]]";
  // The figures on screen, at most as large as the window's view shows them; on paper as
  // the desktop sheet has them: the text's width of A4 at 96 px to the inch, 11 px labels.
  const SCREEN_MOST_SCALE = 1.0;
  const PAPER_WIDTH = 655;
  const PAPER_LABEL_PX = 11;
  const PAPER_MOST_SCALE = 0.7;

  const $ = (id) => document.getElementById(id);

  const page = {
    engine: null,
    boxes: [],
    titleBoxes: [],
    date: "",
    shown: null, // { inputs, Mu, result, text, html, figures } of the last run
    figureWidth: 0,
    footer: null,
  };

  function makeRow(row) {
    const wrapper = document.createElement("div");
    wrapper.className = "row";
    const label = document.createElement("label");
    label.htmlFor = row.id;
    const symbol = document.createElement("span");
    symbol.className = "symbol";
    symbol.textContent = row.symbol;
    const unit = document.createElement("span");
    unit.className = "unit";
    unit.textContent = `(${row.unit})`;
    const words = document.createElement("span");
    words.className = "words";
    words.append(`${row.meaning} `, unit);
    label.append(symbol, " ", words);
    const box = document.createElement("input");
    Object.assign(box, { id: row.id, name: row.id, type: "text", value: row.example, autocomplete: "off", spellcheck: false });
    if (row.bars) {
      box.placeholder = "mm², or bars: 4D25";
    }
    box.setAttribute("aria-describedby", `${row.id}-note`);
    const note = document.createElement("p");
    note.className = "box-note";
    note.id = `${row.id}-note`;
    wrapper.append(label, box, note);
    $(`${row.group}-inputs`).append(wrapper);
    return box;
  }

  function makeTitleFields() {
    for (const field of TITLE_FIELDS) {
      const wrapper = document.createElement("div");
      wrapper.className = "title-field";
      const label = document.createElement("label");
      const box = document.createElement("input");
      Object.assign(box, { id: `title-${field.option}`, type: "text", autocomplete: "off", spellcheck: false });
      box.placeholder = field.placeholder ?? "";
      label.htmlFor = box.id;
      label.textContent = field.label;
      wrapper.append(label, box);
      $("title-fields").append(wrapper);
      page.titleBoxes.push(box);
    }
  }

  function isoDate(date) {
    const pad = (n) => String(n).padStart(2, "0");
    return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
  }

  // ---- Reading the boxes

  // A count and then a mark, as bars begin ("4D25", "4 #8"): text that is read as bars,
  // not as the number at its start.
  const BARS_START = /^\s*\d+\s*[\p{L}#⌀]/u;

  // What a box's text stands for: its value, what the box says under it, and kind:
  // "number" (wholly a number), "misread" (read as far as it is one, as the window reads
  // it), "bars", "none" (an empty Mu) or "refused" (with the problem a run reports).
  function readingOf(row, text) {
    const engine = page.engine;
    if (row === MU_ROW) {
      if (text.trim() === "") {
        return { kind: "none", value: null, note: "" };
      }
      const read = engine.readNumber(text);
      return read.problem ? { kind: "refused", value: NaN, note: read.problem, problem: `Mu ${read.problem}` }
        : { kind: "number", value: read.value, note: "" };
    }
    if (row.bars && BARS_START.test(text) && !engine.readsWholly(text)) {
      const read = engine.readBars(text);
      return read.problem ? { kind: "refused", value: NaN, note: read.problem, problem: `${row.symbol}: ${read.problem}` }
        : { kind: "bars", value: read.area, note: read.reading };
    }
    const value = engine.readBox(text);
    const misread = text !== "" && !engine.readsWholly(text);
    return { kind: misread ? "misread" : "number", value, note: misread ? `read as ${engine.boxText(value)}` : "" };
  }

  function readings() {
    return page.boxes.map((box, i) => readingOf(BOX_ROWS[i], box.value));
  }

  // The nine inputs, Mu and the first problem of the boxes as they are.
  function boxesRead() {
    const read = readings();
    return {
      read,
      inputs: read.slice(0, 9).map((r) => r.value),
      Mu: read[9].value,
      problem: read.find((r) => r.kind === "refused")?.problem ?? null,
    };
  }

  // A box says what it was read as, as the window's does, or why it cannot be read.
  function markReading(box) {
    const reading = readingOf(BOX_ROWS[page.boxes.indexOf(box)], box.value);
    box.classList.toggle("misread", reading.kind === "misread");
    box.classList.toggle("refused", reading.kind === "refused");
    box.toggleAttribute("aria-invalid", reading.kind === "refused");
    const note = $(`${box.id}-note`);
    note.textContent = reading.note;
    note.className = `box-note ${reading.kind}`;
  }

  // ---- Keeping the inputs, the title block and Mu

  function storedItem(key) {
    try {
      return { kept: global.localStorage.getItem(key) };
    } catch (error) {
      return { refused: true };
    }
  }

  function storedTexts() {
    const { kept, refused } = storedItem(STORAGE_KEY);
    if (refused) {
      return { texts: null, note: "This browser keeps nothing for this page, so the inputs are not kept between visits." };
    }
    if (kept === null) {
      return { texts: null, note: "" };
    }
    try {
      const texts = JSON.parse(kept).inputs;
      if (Array.isArray(texts) && texts.length === 9 && texts.every((t) => typeof t === "string")) {
        return { texts, note: "" };
      }
    } catch (error) {
      // read as malformed below
    }
    return { texts: null, note: "The inputs kept from the last visit could not be read; the example section is shown." };
  }

  // The title block and Mu as kept; whatever is not a text is left out.
  function storedSheetFields() {
    const { kept } = storedItem(SHEET_STORAGE_KEY);
    try {
      const fields = JSON.parse(kept ?? "{}");
      const title = {};
      for (const field of TITLE_FIELDS) {
        if (typeof fields?.title?.[field.option] === "string") {
          title[field.option] = fields.title[field.option];
        }
      }
      return { title, Mu: typeof fields?.Mu === "string" ? fields.Mu : "" };
    } catch (error) {
      return { title: {}, Mu: "" };
    }
  }

  function store(key, value) {
    try {
      global.localStorage.setItem(key, JSON.stringify(value));
      return "";
    } catch (error) {
      return "This calculation could not be kept in this browser's storage: " + error.message;
    }
  }

  // As the window writes "default.txt": the numbers of the run, each as its box would show
  // it; bars as they were written; an infinity, which has no such text, as its box's own
  // text ("1e999").
  function keepInputs(read) {
    const texts = read.slice(0, 9).map((reading, i) => (reading.kind === "bars" ? page.boxes[i].value.trim()
      : Number.isFinite(reading.value) ? page.engine.boxText(reading.value) : page.boxes[i].value));
    return store(STORAGE_KEY, { inputs: texts });
  }

  function titleOptions() {
    return Object.fromEntries(TITLE_FIELDS.map((field, i) => [field.option, page.titleBoxes[i].value]));
  }

  function keepSheetFields(MuText) {
    return store(SHEET_STORAGE_KEY, { title: titleOptions(), Mu: MuText });
  }

  // ---- Computing

  function compute(inputs, Mu) {
    const engine = page.engine;
    engine.setDemand(Mu);
    const result = engine.run(inputs, { date: page.date, ...titleOptions() });
    return { inputs, Mu, result, text: engine.document(), html: engine.documentHtml(), figures: engine.figures() };
  }

  function sameRun(read, shown) {
    return Object.is(read.Mu, shown.Mu) && read.inputs.every((value, i) => Object.is(value, shown.inputs[i]));
  }

  // ---- Showing a run

  // The number in its box, as the window's result label; an empty box, which a screen reader
  // skips, where there is none.
  function showNumber(text) {
    const line = $("mn").parentElement;
    $("mn").textContent = text;
    line.setAttribute("aria-hidden", text === "" ? "true" : "false");
    for (const words of line.querySelectorAll(".visually-hidden")) {
      words.hidden = text === "";
    }
  }

  // The check against Mu beside the result: its word, the flexure line, the other failed
  // checks and the steel it would need.
  function showDemand(result) {
    const line = $("demand");
    line.hidden = result === null || result.demandLine === null;
    if (line.hidden) {
      line.replaceChildren();
      return;
    }
    const word = document.createElement("span");
    const ok = result.demandCheck === "OK";
    word.className = `word ${ok ? "ok" : "not-ok"}`;
    word.textContent = result.demandCheck;
    const others = result.demandFailed !== "" && result.demandFailed !== "flexure" ? ` Failed: ${result.demandFailed}.` : "";
    const note = document.createElement("span");
    note.className = "demand-note";
    note.textContent = result.demandNote;
    line.replaceChildren(word, ` ${result.demandLine}.${others} `, note);
  }

  function showResult(result) {
    const hasNumber = result.resultText !== "";
    showNumber(result.resultText);
    $("verdict").textContent = result.verdict;
    $("verdict").classList.toggle("refusal", !hasNumber);
    showDemand(result);
    $("summary").textContent = hasNumber ? result.summary : "";
    $("summary").hidden = !hasNumber;
  }

  function showMessage(text, refusal) {
    showNumber("");
    $("verdict").textContent = text;
    $("verdict").classList.toggle("refusal", refusal);
    showDemand(null);
    $("summary").hidden = true;
  }

  // Whether the boxes still hold the inputs of the shown run; the result, the copy button
  // and the sheet's note follow.
  function updateStaleness() {
    if (!page.shown) {
      return;
    }
    const stale = !sameRun(boxesRead(), page.shown);
    if (stale) {
      showMessage("Inputs changed: press RUN or Enter for their result.", false);
    } else {
      showResult(page.shown.result);
    }
    $("stale").hidden = !stale;
    $("copy-result").disabled = stale;
    document.body.classList.toggle("is-stale", stale);
  }

  // ---- The calculation document and its figures

  // The labels on screen as large as the sheet's own text.
  function screenLabelPx() {
    return Math.max(13, Math.round(parseFloat(getComputedStyle($("sheet")).fontSize)));
  }

  function drawFigures() {
    const holder = page.figureHolder;
    if (!holder?.isConnected || !page.shown) {
      return;
    }
    const data = page.shown.figures;
    const labelPx = screenLabelPx();
    const room = Math.floor(holder.clientWidth);
    const width = Math.max(room, tbeamFigures.figuresMinimumWidth(labelPx));
    const screen = document.createElement("div");
    screen.className = "figures-screen";
    screen.append(tbeamDrawing.figuresSvg(data, { width, labelPx, mostScale: SCREEN_MOST_SCALE, idPrefix: "figures" }).svg);
    if (width > room) {
      // Wider than the sheet on a narrow screen: it scrolls within itself, by keyboard too.
      Object.assign(screen, { tabIndex: 0 });
      screen.setAttribute("aria-label", "Figures, wider than the screen: scroll sideways");
    }
    const paper = document.createElement("div");
    paper.className = "figures-paper";
    paper.setAttribute("aria-hidden", "true");
    paper.append(tbeamDrawing.figuresSvg(data, { width: PAPER_WIDTH, labelPx: PAPER_LABEL_PX, mostScale: PAPER_MOST_SCALE, idPrefix: "figures-paper" }).svg);
    holder.replaceChildren(screen, paper);
    page.figureWidth = room;
  }

  // The module's HTML as it gives it, its texts escaped by the module, and the figures
  // where it marks their place.
  function showDocument() {
    const sheet = $("sheet");
    sheet.innerHTML = page.shown.html;
    const marker = [...sheet.querySelectorAll("p")].find((p) => p.textContent === FIGURES_MARKER);
    page.figureHolder = null;
    if (marker) {
      const figure = document.createElement("figure");
      figure.className = "sheet-figures";
      marker.replaceWith(figure);
      page.figureHolder = figure;
      drawFigures();
    }
    showFooter();
  }

  // The compact line at the foot of every printed page, with the page's number, as the
  // desktop sheet has it. A sheet of the page's own, since the footer's words change.
  function showFooter() {
    const cssText = (text) => `"${text.replace(/[\\"]/g, "\\$&").replace(/[\u0000-\u001f\u007f]/g, " ")}"`;
    const stamp = `tbeam @TBEAM_VERSION@ · calculation sheet · ${page.date}`;
    const rules = `@page { @bottom-left { content: ${cssText(page.shown.result.titleLine)} "\\A " ${cssText(stamp)}; } }`;
    if (!page.footer) {
      page.footer = new CSSStyleSheet();
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, page.footer];
    }
    page.footer.replaceSync(rules);
  }

  // The same inputs again with the title block as it is now: only the sheet changes.
  function refreshDocument() {
    if (page.shown) {
      page.shown = compute(page.shown.inputs, page.shown.Mu);
      showDocument();
    }
  }

  function titleSummary() {
    const filled = TITLE_FIELDS.map((field, i) => [field.label, page.titleBoxes[i].value.trim()]).filter(([, v]) => v !== "");
    $("title-summary").textContent = filled.length ? filled.map(([label, value]) => `${label} ${value}`).join(" · ") : "not filled in";
  }

  // A run the user asked for brings the result into sight where the boxes pushed it off
  // the screen, as on a phone: its heading at the top of the screen.
  function revealResult() {
    const place = $("result").getBoundingClientRect();
    if (place.top < 0 || place.bottom > global.innerHeight) {
      const still = global.matchMedia("(prefers-reduced-motion: reduce)").matches;
      document.querySelector(".result").scrollIntoView({ block: "start", behavior: still ? "auto" : "smooth" });
    }
  }

  function run() {
    if (!page.engine) {
      return;
    }
    const read = boxesRead();
    if (read.problem) {
      // Nothing to compute: the boxes say what is wrong, and the last sheet stays, out of date.
      showMessage(read.problem, true);
      $("copy-result").disabled = true;
      return;
    }
    page.date = isoDate(new Date());
    page.shown = compute(read.inputs, read.Mu);
    showResult(page.shown.result);
    showDocument();
    $("stale").hidden = true;
    document.body.classList.remove("is-stale");
    for (const id of ["copy-result", "copy-calculation", "print"]) {
      $(id).disabled = false;
    }
    $("storage-note").textContent = keepInputs(read.read) || keepSheetFields(page.boxes[9].value.trim());
    $("notice").textContent = "";
  }

  // ---- Copying

  // The number as shown and the verdict, one to a line, and the check against Mu; or the
  // reason there is no number.
  function resultForCopying() {
    const result = page.shown.result;
    const demand = result.demandLine === null ? "" : `${result.demandCheck}: ${result.demandLine}`;
    return [result.resultText, result.verdict, demand].filter((line) => line !== "").join("\n");
  }

  function copyByCommand(text) {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.className = "copy-source";
    document.body.append(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    return copied;
  }

  async function copy(text, what) {
    const focused = document.activeElement;
    let copied = false;
    try {
      await navigator.clipboard.writeText(text);
      copied = true;
    } catch (error) {
      copied = copyByCommand(text);
    }
    focused?.focus();
    $("notice").textContent = copied ? `${what} copied.` : `${what} could not be copied: this browser refused.`;
  }

  // ---- Start

  function wire() {
    $("section-form").addEventListener("submit", (event) => {
      event.preventDefault();
      run();
      revealResult();
    });
    for (const box of page.boxes) {
      box.addEventListener("input", () => {
        if (page.engine) {
          markReading(box);
          updateStaleness();
        }
      });
    }
    for (const box of page.titleBoxes) {
      box.addEventListener("input", () => {
        titleSummary();
        $("storage-note").textContent = store(SHEET_STORAGE_KEY, { title: titleOptions(), Mu: storedSheetFields().Mu });
        refreshDocument();
      });
    }
    $("example").addEventListener("click", () => {
      page.boxes.forEach((box, i) => {
        box.value = BOX_ROWS[i].example;
        markReading(box);
      });
      run();
      revealResult();
    });
    $("copy-result").addEventListener("click", () => copy(resultForCopying(), "Result"));
    $("copy-calculation").addEventListener("click", () => copy(page.shown.text, "Calculation"));
    $("print").addEventListener("click", () => global.print());
    // The figures follow the sheet's width; only a change of width lays them out again.
    new ResizeObserver(() => {
      if (page.figureHolder && Math.floor(page.figureHolder.clientWidth) !== page.figureWidth) {
        drawFigures();
      }
    }).observe($("sheet"));
  }

  async function start() {
    page.boxes = BOX_ROWS.map(makeRow);
    makeTitleFields();
    wire();
    const kept = storedTexts();
    if (kept.texts) {
      kept.texts.forEach((text, i) => (page.boxes[i].value = text));
    }
    const sheetFields = storedSheetFields();
    page.boxes[9].value = sheetFields.Mu;
    TITLE_FIELDS.forEach((field, i) => (page.titleBoxes[i].value = sheetFields.title[field.option] ?? ""));
    titleSummary();
    try {
      page.engine = await loadEngine();
    } catch (error) {
      $("verdict").textContent = "This browser cannot run the calculator (it needs WebAssembly and " +
        "DecompressionStream, as every current browser has): " + error.message;
      $("verdict").classList.add("refusal");
      $("run").disabled = true;
      return;
    }
    page.boxes.forEach(markReading);
    run();
    performance.mark("tbeam:first-result");
    if (kept.note) {
      $("storage-note").textContent = kept.note;
    }
    document.body.classList.add("is-ready");
  }

  start();
})(globalThis);
