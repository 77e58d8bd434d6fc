// tbeam's web page. The engine, the number text and the calculation document are the
// desktop program's own C++, compiled to the WebAssembly module embedded below, so the page
// gives the window's numbers to the last bit. Nothing is fetched: the page works from a
// file and offline.
"use strict";

(function (global) {
  // ---- The module

  // gzip-compressed, in Z85, and its compressed size; the build puts them here.
  const MODULE = "@TBEAM_MODULE@";
  const MODULE_SIZE = Number("@TBEAM_MODULE_SIZE@");

  // The kinds of a field, as the module numbers them.
  const ABSENT = 0;
  const NUMBER = 1;
  const INTEGER = 2;
  const BOOLEAN = 3;
  const TEXT = 4;

  // Fields the module makes only when asked for them.
  const LAZY_FIELDS = ["document", "html", "figures"];
  // The quantities as the module numbers them.
  const QUANTITIES = ["length", "area", "strength", "stress", "force", "moment"];
  // Options of a run that are numbers, each given or not (null).
  const VALUE_NAMES = ["Mu", "MuNeg", "h", "cover", "stirrup", "spacing"];

  // Z85 (ZeroMQ's RFC 32): five characters of this alphabet for four bytes, most
  // significant first.
  const Z85 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

  function z85Bytes(text, size) {
    const digit = new Uint8Array(128);
    for (let i = 0; i < Z85.length; ++i) {
      digit[Z85.charCodeAt(i)] = i;
    }
    const bytes = new Uint8Array((text.length / 5) * 4);
    for (let i = 0, o = 0; i < text.length; i += 5, o += 4) {
      let n = 0;
      for (let j = 0; j < 5; ++j) {
        n = n * 85 + digit[text.charCodeAt(i + j)];
      }
      bytes.set([n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255], o);
    }
    return bytes.subarray(0, size);
  }

  async function moduleBytes() {
    const packed = z85Bytes(MODULE, MODULE_SIZE);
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

    // Writes text (or bytes) into the module's scratch area: its place and its size in bytes.
    put(text) {
      const encoded = typeof text === "string" ? this.encoder.encode(text) : text;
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

    // value of a quantity ("length", "area", "strength", "moment") from SI into US
    // customary units (toUs) or back, by the module's exact factors.
    convert(value, quantity, toUs) {
      return this.exports.tbeam_convert(value, QUANTITIES.indexOf(quantity), toUs ? 1 : 0);
    }

    // The shortest text that reads back as value.
    numberText(value) {
      this.exports.tbeam_number_text(value);
      return this.answer();
    }

    // value with so many decimals, as the sheet writes it.
    fixed(value, decimals) {
      this.exports.tbeam_fixed(value, decimals);
      return this.answer();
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
    // A file's bytes go in as they are, and the results come back as bytes too (bytes), so
    // that what is not UTF-8 in a mark passes through as tbeam-calc passes it.
    schedule(input) {
      const read = this.exports.tbeam_schedule(...this.put(input)) === 1;
      const pointer = this.exports.tbeam_answer();
      const bytes = this.bytes().slice(pointer, pointer + this.exports.tbeam_answer_size());
      const answer = this.decoder.decode(bytes);
      if (!read) {
        return { problem: answer };
      }
      this.exports.tbeam_schedule_summary();
      return { csv: answer, bytes, summary: this.answer() };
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

  // The units the labels name, by quantity, in each system; the module converts.
  const UNIT_WORDS = {
    si: { length: "mm", area: "mm²", strength: "MPa", moment: "kN-m" },
    us: { length: "in", area: "in²", strength: "psi", moment: "kip-ft" },
  };
  const UNIT_SYSTEM_WORDS = { si: "SI units", us: "US customary units" };

  // The nine inputs in canonical order, as the window names them, then the bars and the
  // moments. The ids are tbeam-calc's column names. A's and As take bars as well as areas.
  const INPUT_ROWS = [
    { id: "bf", symbol: "bf", meaning: "width of the flange", quantity: "length", example: "750", group: "section" },
    { id: "hf", symbol: "hf", meaning: "thickness of the flange", quantity: "length", example: "120", group: "section" },
    { id: "bw", symbol: "bw", meaning: "width of the web", quantity: "length", example: "300", group: "section" },
    { id: "dPrime", symbol: "d'", meaning: "depth of the compression steel", quantity: "length", example: "60", group: "section", face: "top" },
    { id: "AsPrime", symbol: "A's", meaning: "area of the compression steel", quantity: "area", example: "402", group: "section", bars: true, face: "top" },
    { id: "d", symbol: "d", meaning: "effective depth, to the tension steel", quantity: "length", example: "540", group: "section", face: "bottom" },
    { id: "As", symbol: "As", meaning: "area of the tension steel", quantity: "area", example: "982", group: "section", bars: true, face: "bottom" },
    { id: "fy", symbol: "fy", meaning: "yield strength of the steel", quantity: "strength", example: "400", group: "material" },
    { id: "fc", symbol: "fc", meaning: "compressive strength of the concrete", quantity: "strength", example: "25", group: "material" },
  ];
  // Bars placed from the faces; a number left empty is none.
  const BARS_ROWS = [
    { id: "bottom", symbol: "bottom", meaning: "bars at the bottom face, layers by /: As, d, dt", kind: "bars", example: "", group: "bars" },
    { id: "top", symbol: "top", meaning: "bars at the top face: A's, d'", kind: "bars", example: "", group: "bars" },
    { id: "h", symbol: "h", meaning: "overall depth", quantity: "length", example: "", group: "bars", optional: true },
    { id: "cover", symbol: "cover", meaning: "clear cover to the stirrup", quantity: "length", example: "", group: "bars", optional: true },
    { id: "stirrup", symbol: "stirrup", meaning: "diameter of the stirrup", quantity: "length", example: "", group: "bars", optional: true },
    { id: "spacing", symbol: "spacing", meaning: "clear gap between layers; empty: 25 mm or the bar", quantity: "length", example: "", group: "bars", optional: true },
  ];
  const DEMAND_ROWS = [
    { id: "Mu", symbol: "Mu", meaning: "factored sagging moment; empty for none", quantity: "moment", example: "", group: "demand", optional: true, moment: true },
    { id: "MuNeg", symbol: "Mu−", meaning: "factored hogging moment at a support, as a positive number; needs h", quantity: "moment", example: "", group: "demand", optional: true, moment: true },
  ];
  const BOX_ROWS = [...INPUT_ROWS, ...BARS_ROWS, ...DEMAND_ROWS];
  const KEPT_ROWS = [...BARS_ROWS, ...DEMAND_ROWS];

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
  // the title block, the bars, the moments and the choices beside them, as the window keeps
  // those in a file of their own.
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

  // A schedule to start from: bars and both moments, as a spreadsheet saves one.
  const EXAMPLE_SCHEDULE = [
    "Mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg,determinate",
    "B-1,1000,120,300,500,40,10,4D25,3D16,420,28,250,60,no",
    "B-2,1000,120,300,500,40,10,4D25 + 2D20 / 2D16,,420,28,400,,",
    "B-3,750,120,300,600,40,10,3D20,2D16,400,25,300,120,no",
    "C-1,300,0,300,450,40,10,3D16,3D20,420,28,,150,yes",
  ].join("\n") + "\n";

  const $ = (id) => document.getElementById(id);

  const page = {
    engine: null,
    boxes: [],
    titleBoxes: [],
    date: "",
    units: "si",
    shown: null, // { inputs, options, result, text, html, figures } of the last run
    figureWidth: 0,
    footer: null,
    schedule: null, // { csv, summary, rows } of the last schedule
  };

  function unitOf(row, units = page.units) {
    return row.quantity ? UNIT_WORDS[units][row.quantity] : "";
  }

  function unitWords(row) {
    if (row.kind === "bars") {
      return "bars";
    }
    return row.bars ? `${unitOf(row)}, or bars` : unitOf(row);
  }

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
    unit.id = `${row.id}-unit`;
    const words = document.createElement("span");
    words.className = "words";
    words.append(`${row.meaning} `, unit);
    label.append(symbol, " ", words);
    const box = document.createElement("input");
    Object.assign(box, { id: row.id, name: row.id, type: "text", value: row.example, autocomplete: "off", spellcheck: false });
    box.setAttribute("aria-describedby", `${row.id}-note`);
    const note = document.createElement("p");
    note.className = "box-note";
    note.id = `${row.id}-note`;
    wrapper.append(label, box, note);
    $(`${row.group}-inputs`).append(wrapper);
    return box;
  }

  // The labels' units and the boxes' hints in the units chosen.
  function showUnits() {
    for (const row of BOX_ROWS) {
      $(`${row.id}-unit`).textContent = `(${unitWords(row)})`;
      const box = $(row.id);
      box.placeholder = row.face && box.dataset.typed !== undefined ? "from the bars"
        : row.bars ? (page.units === "us" ? "in², or bars: 4#8" : "mm², or bars: 4D25")
        : row.kind === "bars" ? (page.units === "us" ? "2#8 / 2#6" : "4D25 / 2D20") : row.optional ? "none" : "";
    }
    $("result-unit").textContent = UNIT_WORDS[page.units].moment;
    $("mn-unit").textContent = ` ${UNIT_WORDS[page.units].moment}`;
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

  function refused(row, problem) {
    return { kind: "refused", value: NaN, note: problem, problem: `${row.symbol}: ${problem}` };
  }

  // A box that may be empty: a number as tbeam-calc reads one, or bars; null when empty.
  function optionalReading(row, text) {
    const engine = page.engine;
    if (text.trim() === "") {
      return { kind: "none", value: null, note: "" };
    }
    if (row.kind === "bars") {
      const read = engine.readBars(text);
      return read.problem ? refused(row, read.problem) : { kind: "bars", value: text.trim(), note: read.reading };
    }
    const read = engine.readNumber(text);
    if (read.problem) {
      return refused(row, read.problem);
    }
    if (row.moment && read.value < 0) {
      return refused(row, "must not be negative: give the moment as a positive number");
    }
    return { kind: "number", value: read.value, note: "" };
  }

  // ": 537.50 mm", what the bars of the shown run gave a box they fill; "" before a run.
  function derivedValue(row) {
    const field = { AsPrime: "barsAsPrime", dPrime: "barsDPrime", d: "barsD", As: "barsAs" }[row.id];
    const value = page.shown?.result?.[field];
    return typeof value === "number" && page.shown.result.units === page.units
      ? `: ${page.engine.fixed(value, page.units === "us" ? 3 : 2)} ${unitOf(row)}` : "";
  }

  // What a box's text stands for: its value, what the box says under it, and kind:
  // "number" (wholly a number), "misread" (read as far as it is one, as the window reads
  // it), "bars", "none" (an empty optional box), "derived" (given by the bars) or "refused"
  // (with the problem a run reports).
  function readingOf(row, text, faces) {
    const engine = page.engine;
    if (row.optional || row.kind === "bars") {
      return optionalReading(row, text);
    }
    if (row.face && faces[row.face]) {
      return { kind: "derived", value: 0, note: `from the ${row.face} bars${derivedValue(row)}` };
    }
    if (row.bars && BARS_START.test(text) && !engine.readsWholly(text)) {
      const read = engine.readBars(text);
      return read.problem ? refused(row, read.problem) : { kind: "bars", value: read.area, note: read.reading };
    }
    const value = engine.readBox(text);
    const misread = text !== "" && !engine.readsWholly(text);
    return { kind: misread ? "misread" : "number", value, note: misread ? `read as ${engine.boxText(value)}` : "" };
  }

  function readings() {
    const faces = { bottom: $("bottom").value.trim() !== "", top: $("top").value.trim() !== "" };
    return page.boxes.map((box, i) => readingOf(BOX_ROWS[i], box.value, faces));
  }

  // The nine inputs, the options of the run and the first problem of the boxes as they are.
  function boxesRead() {
    const read = readings();
    const options = {
      units: page.units,
      profile: $("profile").value,
      determinate: $("determinate").checked ? "yes" : "",
    };
    KEPT_ROWS.forEach((row) => {
      const reading = read[BOX_ROWS.indexOf(row)];
      options[row.id] = row.kind === "bars" ? (reading.kind === "bars" ? reading.value : "") : reading.value;
    });
    return {
      read,
      inputs: read.slice(0, 9).map((r) => r.value),
      options,
      problem: read.find((r) => r.kind === "refused")?.problem ?? null,
    };
  }

  // A box says what it was read as, as the window's does, or why it cannot be read; a box
  // the bars fill says so and takes no typing.
  function markReadings() {
    const faces = { bottom: $("bottom").value.trim() !== "", top: $("top").value.trim() !== "" };
    // A box the bars fill keeps what was typed in it aside, and gets it back without them.
    for (const row of INPUT_ROWS.filter((r) => r.face)) {
      const box = $(row.id);
      if (faces[row.face] && box.dataset.typed === undefined) {
        box.dataset.typed = box.value;
        box.value = "";
      } else if (!faces[row.face] && box.dataset.typed !== undefined) {
        box.value = box.dataset.typed;
        delete box.dataset.typed;
      }
    }
    const read = readings();
    page.boxes.forEach((box, i) => {
      const reading = read[i];
      box.classList.toggle("misread", reading.kind === "misread");
      box.classList.toggle("refused", reading.kind === "refused");
      box.classList.toggle("derived", reading.kind === "derived");
      box.readOnly = reading.kind === "derived";
      if (BOX_ROWS[i].face) {
        box.placeholder = reading.kind === "derived" ? "from the bars" : BOX_ROWS[i].bars
          ? (page.units === "us" ? "in², or bars: 4#8" : "mm², or bars: 4D25") : "";
      }
      box.toggleAttribute("aria-invalid", reading.kind === "refused");
      const note = $(`${box.id}-note`);
      note.textContent = reading.note;
      note.className = `box-note ${reading.kind}`;
    });
  }

  // ---- Keeping the inputs, the title block, the bars, the moments and the choices

  function storedItem(key) {
    try {
      return { kept: global.localStorage.getItem(key) };
    } catch (error) {
      return { refused: true };
    }
  }

  function storedTexts() {
    const { kept, refused: notKept } = storedItem(STORAGE_KEY);
    if (notKept) {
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

  // The sheet's fields as kept; whatever is not of its kind is left out.
  function storedSheetFields() {
    const { kept } = storedItem(SHEET_STORAGE_KEY);
    const text = (value) => (typeof value === "string" ? value : "");
    try {
      const fields = JSON.parse(kept ?? "{}") ?? {};
      const title = {};
      for (const field of TITLE_FIELDS) {
        title[field.option] = text(fields.title?.[field.option]);
      }
      const boxes = Object.fromEntries(KEPT_ROWS.map((row) => [row.id, text(fields[row.id])]));
      return {
        title, boxes,
        units: fields.units === "us" ? "us" : "si",
        profile: text(fields.profile),
        determinate: fields.determinate === true,
      };
    } catch (error) {
      return { title: {}, boxes: {}, units: "si", profile: "", determinate: false };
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
  // it; bars and boxes the bars fill as they were written; an infinity, which has no such
  // text, as its box's own text ("1e999").
  function keepInputs(read) {
    const texts = read.slice(0, 9).map((reading, i) => (["number", "misread"].includes(reading.kind) && Number.isFinite(reading.value)
      ? page.engine.boxText(reading.value) : (page.boxes[i].dataset.typed ?? page.boxes[i].value).trim()));
    return store(STORAGE_KEY, { inputs: texts });
  }

  function titleOptions() {
    return Object.fromEntries(TITLE_FIELDS.map((field, i) => [field.option, page.titleBoxes[i].value]));
  }

  function keepSheetFields() {
    const boxes = Object.fromEntries(KEPT_ROWS.map((row) => [row.id, $(row.id).value.trim()]));
    return store(SHEET_STORAGE_KEY, {
      title: titleOptions(), ...boxes, units: page.units, profile: $("profile").value, determinate: $("determinate").checked,
    });
  }

  // ---- Computing

  function compute(inputs, options) {
    const engine = page.engine;
    const result = engine.run(inputs, { date: page.date, ...titleOptions(), ...options });
    if (result.titleLine === null) {
      return { inputs, options, result, text: "", html: "", figures: null }; // bars refused: no sheet
    }
    return { inputs, options, result, text: engine.document(), html: engine.documentHtml(), figures: engine.figures() };
  }

  function sameRun(read, shown) {
    return read.inputs.every((value, i) => Object.is(value, shown.inputs[i])) &&
      Object.entries(read.options).every(([name, value]) => Object.is(value, shown.options[name]));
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

  // One moment's check: its word, its flexure line, the other failed checks and the steel
  // it would need.
  function momentLine(result, prefix, name) {
    const line = document.createElement("p");
    line.className = "demand";
    const word = document.createElement("span");
    const ok = result[`${prefix}Check`] === "OK";
    word.className = `word ${ok ? "ok" : "not-ok"}`;
    word.textContent = result[`${prefix}Check`];
    const failed = result[`${prefix}Failed`];
    const others = failed !== "" && failed !== "flexure" ? ` Failed: ${failed}.` : "";
    const note = document.createElement("span");
    note.className = "demand-note";
    note.textContent = result[`${prefix}Note`];
    line.append(word, ` ${name}: ${result[`${prefix}Line`]}.${others} `, note);
    return line;
  }

  function showDemand(result) {
    const lines = [];
    if (result?.demandCheck) {
      lines.push(momentLine(result, "demand", "Sagging"));
    }
    if (result?.negCheck) {
      lines.push(momentLine(result, "neg", "Hogging"));
    }
    $("demand").replaceChildren(...lines);
    $("demand").hidden = lines.length === 0;
    const bars = result?.barsLine ?? null;
    $("bars-line").textContent = bars ? `From the bars: ${bars}.` : "";
    $("bars-line").hidden = !bars;
  }

  function showResult(result) {
    const hasNumber = result.resultText !== "";
    showNumber(result.resultText);
    $("verdict").textContent = result.verdict;
    $("verdict").classList.toggle("refusal", !hasNumber);
    $("choice-line").textContent = `${result.profile} profile, ${UNIT_SYSTEM_WORDS[result.units]}`;
    showDemand(hasNumber ? result : null);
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
    if (!holder?.isConnected || !page.shown?.figures) {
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
    // A table wider than a phone scrolls within itself, by keyboard too, not the page.
    for (const table of sheet.querySelectorAll("table:not(.title-block)")) {
      const scroller = document.createElement("div");
      scroller.className = "table-scroll";
      table.replaceWith(scroller);
      scroller.append(table);
    }
    markWideTables();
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

  // Only a table that does not fit takes the keyboard's focus, to be scrolled.
  function markWideTables() {
    for (const scroller of $("sheet").querySelectorAll(".table-scroll")) {
      const wide = scroller.scrollWidth > scroller.clientWidth;
      scroller.tabIndex = wide ? 0 : -1;
      scroller.toggleAttribute("tabindex", wide);
      if (wide) {
        scroller.setAttribute("role", "region");
        scroller.setAttribute("aria-label", "Table, wider than the screen: scroll sideways");
      } else {
        scroller.removeAttribute("role");
        scroller.removeAttribute("aria-label");
      }
    }
  }

  // The compact line at the foot of every printed page, with the page's number, as the
  // desktop sheet has it. A sheet of the page's own, since the footer's words change.
  function showFooter() {
    const cssText = (text) => `"${text.replace(/[\\"]/g, "\\$&").replace(/[\u0000-\u001f\u007f]/g, " ")}"`;
    const stamp = `tbeam @TBEAM_VERSION@ · calculation sheet · ${page.date}`;
    const rules = `@page { @bottom-left { content: ${cssText(page.shown.result.titleLine ?? "")} "\\A " ${cssText(stamp)}; } }`;
    if (!page.footer) {
      page.footer = new CSSStyleSheet();
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, page.footer];
    }
    page.footer.replaceSync(rules);
  }

  // The same inputs again with the title block as it is now: only the sheet changes.
  function refreshDocument() {
    if (page.shown) {
      page.shown = compute(page.shown.inputs, page.shown.options);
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
    const shown = compute(read.inputs, read.options);
    if (shown.result.titleLine === null && page.shown) {
      // Bars that cannot be read or placed: why, and the last sheet out of date.
      showResult(shown.result);
      $("copy-result").disabled = true;
      $("stale").hidden = false;
      document.body.classList.add("is-stale");
      return;
    }
    page.shown = shown;
    showResult(shown.result);
    showDocument();
    $("stale").hidden = true;
    document.body.classList.remove("is-stale");
    for (const id of ["copy-result", "copy-calculation", "print"]) {
      $(id).disabled = false;
    }
    $("storage-note").textContent = keepInputs(read.read) || keepSheetFields();
    $("notice").textContent = "";
    markReadings();
  }

  // ---- Units and profile

  // Every number in the boxes into the units chosen, exactly, so that the section stays
  // the same; bars stay as written.
  function changeUnits(units) {
    if (units === page.units) {
      return;
    }
    const toUs = units === "us";
    for (const row of BOX_ROWS) {
      const box = $(row.id);
      const stashed = box.dataset.typed !== undefined;
      const text = stashed ? box.dataset.typed : box.value;
      if (!row.quantity || text.trim() === "" || !page.engine.readsWholly(text)) {
        continue;
      }
      // The shortest text of the value, not the box's fifteen digits, so that none is lost.
      const converted = page.engine.numberText(page.engine.convert(page.engine.readBox(text), row.quantity, toUs));
      if (stashed) {
        box.dataset.typed = converted;
      } else {
        box.value = converted;
      }
    }
    page.units = units;
    showUnits();
  }

  // ---- Copying

  // The number as shown and the verdict, one to a line, and the checks against the moments;
  // or the reason there is no number.
  function resultForCopying() {
    const result = page.shown.result;
    const lines = [result.resultText, result.verdict];
    if (result.demandCheck) {
      lines.push(`${result.demandCheck}: ${result.demandLine}`);
    }
    if (result.negCheck) {
      lines.push(`${result.negCheck}: ${result.negLine}`);
    }
    return lines.filter((line) => line !== "").join("\n");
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

  // ---- The schedule

  // CSV as tbeam-calc writes it (RFC 4180): records of fields, quotes doubled inside quotes.
  function csvRecords(text) {
    const records = [];
    let record = [];
    let field = "";
    let quoted = false;
    for (let i = 0; i < text.length; ++i) {
      const ch = text[i];
      if (quoted) {
        if (ch === '"' && text[i + 1] === '"') {
          field += '"';
          ++i;
        } else if (ch === '"') {
          quoted = false;
        } else {
          field += ch;
        }
      } else if (ch === '"') {
        quoted = true;
      } else if (ch === ",") {
        record.push(field);
        field = "";
      } else if (ch === "\n") {
        record.push(field);
        records.push(record);
        record = [];
        field = "";
      } else if (ch !== "\r") {
        field += ch;
      }
    }
    if (field !== "" || record.length > 0) {
      record.push(field);
      records.push(record);
    }
    return records;
  }

  // The rows of tbeam-calc's output as the table shows them, each with its values by
  // column name (units in brackets left off) and its place in the input.
  function scheduleRows(csv) {
    const [header, ...records] = csvRecords(csv);
    const names = header.map((name) => name.replace(/\[[^\]]*\]$/, ""));
    const units = Object.fromEntries(header.map((name, i) => [names[i], (name.match(/\[([^\]]*)\]$/) ?? [])[1] ?? ""]));
    const markColumn = names.findIndex((name) => name.toLowerCase() === "mark");
    const rows = records.map((cells, index) => {
      const value = Object.fromEntries(names.map((name, i) => [name, cells[i] ?? ""]));
      return { index, value, mark: markColumn >= 0 ? cells[markColumn].trim() : "" };
    });
    return { names, units, rows };
  }

  // Failing rows first: refused or unsolved, then NOT OK from the largest utilisation down,
  // then the rest, each in the schedule's order.
  function rank(row) {
    const v = row.value;
    if (v.status !== "solved") {
      return [0, 0];
    }
    if (v.check === "not-ok") {
      const worst = Math.max(Number(v.utilisation || 0), Number(v.negUtilisation || 0));
      return [1, Number.isFinite(worst) ? -worst : -Infinity];
    }
    return [2, 0];
  }

  function byRank(a, b) {
    const [ra, wa] = rank(a);
    const [rb, wb] = rank(b);
    return ra - rb || wa - wb || a.index - b.index;
  }

  // A number of the output as the table writes it: fixed decimals, as the sheet does.
  function fixedCell(text, decimals) {
    return text === "" ? "" : page.engine.fixed(Number(text), decimals);
  }

  // Rows the table shows at most: a browser stays quick with a few thousand, and the
  // download holds every row whatever the schedule's length.
  const MOST_TABLE_ROWS = 5000;

  const SCHEDULE_COLUMNS = [
    { head: "Row", cell: (row) => String(row.index + 1) },
    { head: "Mark", cell: (row) => row.mark },
    { head: "Status", cell: (row) => row.value.status, name: "status" },
    { head: "Mn", unit: "Mn", cell: (row) => fixedCell(row.value.Mn, 2) },
    { head: "φMn", unit: "phiMn", cell: (row) => fixedCell(row.value.phiMn, 2) },
    { head: "Utilisation", cell: (row) => fixedCell(row.value.utilisation, 3), needs: "utilisation" },
    { head: "Utilisation, Mu−", cell: (row) => fixedCell(row.value.negUtilisation, 3), needs: "negUtilisation" },
    { head: "Check", cell: (row) => ({ ok: "OK", "not-ok": "NOT OK" })[row.value.check] ?? "", needs: "check", name: "check" },
    { head: "Failed checks, or why not solved", cell: (row) => (row.value.status === "solved"
      ? (row.value.failedChecks ?? "").split(" ").filter(Boolean).map((name) => name.replace("-", " ")).join(", ")
      : row.value.reason) },
  ];

  function scheduleTable(parsed) {
    const columns = SCHEDULE_COLUMNS.filter((column) => !column.needs || parsed.names.includes(column.needs));
    const head = document.createElement("tr");
    for (const column of columns) {
      const th = document.createElement("th");
      th.scope = "col";
      const unit = column.unit ? parsed.units[column.unit] || (parsed.names.includes(column.unit) ? "kN-m" : "") : "";
      th.textContent = unit ? `${column.head} (${unit})` : column.head;
      head.append(th);
    }
    head.append(Object.assign(document.createElement("th"), { scope: "col", textContent: "Calculation" }));
    const body = document.createDocumentFragment();
    const sorted = [...parsed.rows].sort(byRank);
    for (const row of sorted.slice(0, MOST_TABLE_ROWS)) {
      const tr = document.createElement("tr");
      const [grade] = rank(row);
      tr.className = ["row-failed", "row-not-ok", "row-ok"][grade];
      for (const column of columns) {
        const td = document.createElement("td");
        td.textContent = column.cell(row);
        if (column.name) {
          td.className = `col-${column.name}`;
        }
        tr.append(td);
      }
      const open = document.createElement("button");
      open.type = "button";
      open.textContent = "Open";
      open.dataset.row = String(row.index);
      open.setAttribute("aria-label", `Open the calculation of row ${row.index + 1}${row.mark ? `, ${row.mark}` : ""}`);
      const td = document.createElement("td");
      td.append(open);
      tr.append(td);
      body.append(tr);
    }
    $("schedule-head").replaceChildren(head);
    $("schedule-body").replaceChildren(body);
    $("schedule-caption").textContent = sorted.length > MOST_TABLE_ROWS
      ? `Results, the failing rows first: the first ${MOST_TABLE_ROWS} of ${sorted.length}; the download has them all`
      : "Results, the failing rows first";
  }

  function runSchedule() {
    const text = $("schedule-text").value;
    // An opened file as its bytes, unless its text was edited since.
    const file = page.scheduleFile && page.scheduleFile.text === text ? page.scheduleFile.bytes : text;
    if (text.trim() === "") {
      $("schedule-status").textContent = "Nothing to check: paste a schedule or open a CSV file.";
      return;
    }
    const engine = page.engine;
    engine.run(new Array(9).fill(0), { units: page.units, profile: $("profile").value });
    const answer = engine.schedule(file);
    if (answer.problem) {
      page.schedule = null;
      $("schedule-status").textContent = `The schedule cannot be read: ${answer.problem}`;
      $("schedule-results").hidden = true;
      $("schedule-download").disabled = true;
      return;
    }
    const parsed = scheduleRows(answer.csv);
    page.schedule = { ...answer, parsed, units: page.units, profile: $("profile").value };
    scheduleTable(parsed);
    $("schedule-status").textContent = `${answer.summary}.`;
    $("schedule-results").hidden = false;
    $("schedule-download").disabled = false;
    // The section in the boxes is solved again: the schedule's run left the module's inputs.
    if (page.shown) {
      compute(page.shown.inputs, page.shown.options);
    }
  }

  // The results as tbeam-calc writes them, to a file.
  function downloadSchedule() {
    const blob = new Blob([page.schedule.bytes], { type: "text/csv" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "tbeam-results.csv";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // A row's section in the boxes, with its bars and moments, and its calculation.
  function openScheduleRow(index) {
    const { parsed, units, profile } = page.schedule;
    const v = parsed.rows[index].value;
    changeUnits(units);
    $("units").value = units;
    $("profile").value = profile;
    const bars = { bottom: v.bottom ?? "", top: v.top ?? "" };
    for (const row of BOX_ROWS) {
      const given = v[row.id] ?? "";
      $(row.id).value = row.face && bars[row.face].trim() !== "" ? "" : given;
      delete $(row.id).dataset.typed;
    }
    $("determinate").checked = ["yes", "true"].includes((v.determinate ?? "").trim().toLowerCase());
    const member = page.titleBoxes[TITLE_FIELDS.findIndex((field) => field.option === "member")];
    if (parsed.rows[index].mark !== "") {
      member.value = parsed.rows[index].mark;
      titleSummary();
    }
    markReadings();
    run();
    $("result-heading").scrollIntoView({ block: "start" });
    $("mn").closest(".result").focus({ preventScroll: true });
  }

  async function openScheduleFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    $("schedule-text").value = new TextDecoder("utf-8").decode(bytes);
    // The box's text as the box keeps it (its line ends made LF), to tell an edit by.
    page.scheduleFile = { bytes, text: $("schedule-text").value };
    runSchedule();
  }

  // ---- Start

  function afterEdit() {
    if (page.engine) {
      markReadings();
      updateStaleness();
    }
  }

  function wire() {
    $("section-form").addEventListener("submit", (event) => {
      event.preventDefault();
      run();
      revealResult();
    });
    for (const box of page.boxes) {
      box.addEventListener("input", afterEdit);
    }
    $("determinate").addEventListener("change", afterEdit);
    $("units").addEventListener("change", () => {
      changeUnits($("units").value);
      afterEdit();
      run();
    });
    $("profile").addEventListener("change", () => {
      afterEdit();
      run();
    });
    for (const box of page.titleBoxes) {
      box.addEventListener("input", () => {
        titleSummary();
        $("storage-note").textContent = keepSheetFields();
        refreshDocument();
      });
    }
    $("example").addEventListener("click", () => {
      changeUnits("si");
      $("units").value = "si";
      page.boxes.forEach((box, i) => {
        box.value = BOX_ROWS[i].example;
        delete box.dataset.typed;
      });
      markReadings();
      run();
      revealResult();
    });
    $("copy-result").addEventListener("click", () => copy(resultForCopying(), "Result"));
    $("copy-calculation").addEventListener("click", () => copy(page.shown.text, "Calculation"));
    $("print").addEventListener("click", () => global.print());
    $("schedule-run").addEventListener("click", runSchedule);
    $("schedule-example").addEventListener("click", () => {
      $("schedule-text").value = EXAMPLE_SCHEDULE;
      runSchedule();
    });
    $("schedule-download").addEventListener("click", downloadSchedule);
    $("schedule-file").addEventListener("change", (event) => {
      const [file] = event.target.files;
      if (file) {
        openScheduleFile(file);
      }
    });
    $("schedule-body").addEventListener("click", (event) => {
      const button = event.target.closest("button[data-row]");
      if (button) {
        openScheduleRow(Number(button.dataset.row));
      }
    });
    // The figures follow the sheet's width; only a change of width lays them out again.
    new ResizeObserver(() => {
      if (page.figureHolder && Math.floor(page.figureHolder.clientWidth) !== page.figureWidth) {
        drawFigures();
      }
      markWideTables();
    }).observe($("sheet"));
  }

  function restore() {
    const kept = storedTexts();
    if (kept.texts) {
      kept.texts.forEach((text, i) => (page.boxes[i].value = text));
    }
    const fields = storedSheetFields();
    for (const row of KEPT_ROWS) {
      $(row.id).value = fields.boxes[row.id] ?? "";
    }
    page.units = fields.units;
    $("units").value = fields.units;
    $("profile").value = [...$("profile").options].some((o) => o.value === fields.profile) ? fields.profile : "";
    $("determinate").checked = fields.determinate;
    TITLE_FIELDS.forEach((field, i) => (page.titleBoxes[i].value = fields.title[field.option] ?? ""));
    return kept.note;
  }

  async function start() {
    page.boxes = BOX_ROWS.map(makeRow);
    // The cantilever's box after the bars' rows, in the order they are read and tabbed.
    $("bars-inputs").append($("determinate").parentElement);
    makeTitleFields();
    wire();
    const note = restore();
    showUnits();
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
    markReadings();
    run();
    performance.mark("tbeam:first-result");
    if (note) {
      $("storage-note").textContent = note;
    }
    document.body.classList.add("is-ready");
  }

  start();
})(globalThis);
