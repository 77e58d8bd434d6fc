// The figures drawn as SVG: the section drawing (the window's notation picture, line for
// line), and the diagrams as layoutFigures() laid them out. Elements carry classes for
// their colours, which the stylesheet gives for each colour scheme and for paper, and the
// names of what they show (data-name), for the tests and for a reader of the markup.
"use strict";

(function (global) {
  const SVG = "http://www.w3.org/2000/svg";
  const LABEL_FONT = '"DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif';
  const FIGURES_MARGIN = 4;
  const NOTATION_FONT = 'Helvetica, Arial, "Liberation Sans", "Nimbus Sans", "DejaVu Sans", sans-serif';

  // ---- Measuring text as the SVG will set it

  let canvas = null;
  function context2d() {
    canvas ??= document.createElement("canvas").getContext("2d");
    return canvas;
  }

  function fontOf(px, bold, family = LABEL_FONT) {
    return `${bold ? "bold " : ""}${px}px ${family}`;
  }

  // The advance width and the line of one font: { width(text), lineHeight, ascent }.
  function fontMetrics(px, bold = false) {
    const ctx = context2d();
    ctx.font = fontOf(px, bold);
    const probe = ctx.measureText("Hg");
    const ascent = probe.fontBoundingBoxAscent;
    return {
      px,
      bold,
      ascent,
      lineHeight: ascent + probe.fontBoundingBoxDescent,
      width(text) {
        const c = context2d();
        c.font = fontOf(px, bold);
        return c.measureText(text).width;
      },
    };
  }

  // What layoutFigures needs to know of the labels' and the captions' fonts.
  function figureMetrics(labelPx) {
    return { labelPx, label: fontMetrics(labelPx), caption: fontMetrics(labelPx, true) };
  }

  // The ink of text: its box around the origin, { left, right, ascent, descent }.
  function inkOf(text, px, bold) {
    const ctx = context2d();
    ctx.font = fontOf(px, bold, NOTATION_FONT);
    const m = ctx.measureText(text);
    return { left: m.actualBoundingBoxLeft, right: m.actualBoundingBoxRight, ascent: m.actualBoundingBoxAscent, descent: m.actualBoundingBoxDescent };
  }

  // ---- SVG elements

  function element(name, attributes = {}, parent = null) {
    const e = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
      e.setAttribute(key, typeof value === "number" ? String(Math.round(value * 1000) / 1000) : value);
    }
    parent?.append(e);
    return e;
  }

  const pointsOf = (points) => points.map((p) => `${round(p.x)},${round(p.y)}`).join(" ");
  const round = (x) => Math.round(x * 1000) / 1000;

  // ---- The section drawing, in its own units (390 × 384), one unit to a picture pixel

  // A 1-px line on pixel p is stroked along p + 0.5, a 2-px line on pixels p and p + 1
  // along p + 1: the window's drawing, crisp at one and two device pixels to a pixel.
  const centreOf = (pixel) => pixel + 0.5;
  const centreOfPair = (first) => first + 1;
  const rowLine = (row, from, to) => [from, centreOf(row), to + 1, centreOf(row)];
  const columnLine = (column, from, to) => [centreOf(column), from, centreOf(column), to + 1];

  const OUTLINE = { left: 60, right: 331, top: 72, underside: 122, webLeft: 127, webRight: 262, bottom: 370 };
  const STIRRUP_OUTER = { left: 147, top: 92, right: 242, bottom: 351, radius: 11 };
  const STIRRUP_INNER = { left: 154, top: 98, right: 235, bottom: 345, radius: 4 };
  const TOP_LEG_HOOK = { start: { x: 166, y: 95.5 }, end: { x: 189, y: 118.5 } };
  const LEFT_LEG_HOOK = { start: { x: 151, y: 111.5 }, end: { x: 172, y: 132.5 } };
  const HOOK_WIDTH = 7 / Math.SQRT2;
  const BAR_RADIUS = 6.5;
  const COMPRESSION_BARS = [[159, 104], [194, 104], [230, 104]];
  const TENSION_BAR_COLUMNS = [159, 183, 206, 230];
  const TENSION_BAR_ROWS = [314, 339];
  const CONCRETE_MARKS = [
    [72, 108, 6, 10], [88, 87, 5, 200], [254, 83, 5.5, 95], [314, 100, 6.5, 300],
    [251, 133, 5.5, 160], [249, 168, 6.5, 40], [138, 193, 5.5, 250], [219, 255, 5.5, 130],
    [195, 298, 4.5, 70], [140, 361, 6, 190], [251, 290, 5.5, 320],
  ];
  const MARK_SHAPE = [[1, 0], [-0.5, 0.6], [-0.45, -0.85]];
  const DIMENSION_ARROW_LENGTH = 15;
  const DIMENSION_ARROW_WIDTH = 5;

  // The dimension lines: the whole line, where the heads' points are, whether the heads
  // point away from each other (outward) or at each other from outside a short span, a
  // break for the label, extension lines, and the steel a line belongs to.
  const DIMENSIONS = [
    { tips: [centreOf(60), centreOf(43), centreOf(331), centreOf(43)], outward: true,
      extensions: [columnLine(60, 36, 68), columnLine(331, 36, 68)] },
    { tips: [centreOf(16), centreOf(72), centreOf(16), centreOf(122)], outward: true,
      extensions: [rowLine(72, 11, 56), rowLine(122, 11, 56)] },
    { line: columnLine(123, 46, 131), tips: [centreOf(123), OUTLINE.top, centreOf(123), centreOf(104)], outward: false,
      extensions: [rowLine(104, 117, 153)], part: "compression" },
    { tips: [OUTLINE.webLeft + 2, centreOf(208), OUTLINE.webRight, centreOf(208)], outward: true, extensions: [] },
    { tips: [centreOf(294), OUTLINE.top + 2, centreOf(294), centreOf(326)], outward: true,
      extensions: [rowLine(326, 210, 300)], gap: [centreOf(294), 183, centreOf(294), 216] },
  ];

  // The labels in their boxes (pixels, both ends included), centred by their ink.
  const NOTATION_LABELS = [
    { text: "bf", box: [184, 16, 206, 35], bold: false },
    { text: "hf", box: [28, 85, 51, 104], bold: false },
    { text: "d'", box: [101, 81, 119, 100], bold: false, part: "compression" },
    { text: "bw", box: [179, 183, 211, 202], bold: false },
    { text: "d", box: [288, 189, 299, 209], bold: false },
    { text: "A's", box: [176, 123, 216, 142], bold: true, part: "compression" },
    { text: "As", box: [176, 256, 209, 276], bold: true, part: "tension" },
  ];
  const LABEL_CAP_HEIGHT = 20;
  const LABEL_OVERHANG = 2;
  const LARGEST_LABEL_PX = 30;

  // The largest size of the weight whose capitals are no taller than the label boxes and
  // whose labels fit their boxes' widths, from all the labels, shown or not.
  function notationLabelPx(bold) {
    let px = LARGEST_LABEL_PX;
    for (; px > 8; --px) {
      let fits = inkOf("H", px, bold).ascent <= LABEL_CAP_HEIGHT;
      for (const label of NOTATION_LABELS) {
        if (label.bold === bold) {
          const ink = inkOf(label.text, px, bold);
          fits = fits && ink.left + ink.right <= label.box[2] - label.box[0] + 1 + LABEL_OVERHANG;
        }
      }
      if (fits) {
        return px;
      }
    }
    return px + 1;
  }

  function lineIntersection(a, b) {
    const [x1, y1, x2, y2] = a;
    const [x3, y3, x4, y4] = b;
    const d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    const t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d;
    return { x: x1 + t * (x2 - x1), y: y1 + t * (y2 - y1) };
  }

  // A line to the start of an arc of the circle (cx, cy, r) from angle start through sweep
  // degrees, counter-clockwise positive as on a drawing, then the arc.
  function arcTo(cx, cy, r, start, sweep) {
    const at = (degrees) => {
      const a = (degrees * Math.PI) / 180;
      return `${round(cx + r * Math.cos(a))} ${round(cy - r * Math.sin(a))}`;
    };
    return ` L ${at(start)} A ${round(r)} ${round(r)} 0 ${Math.abs(sweep) > 180 ? 1 : 0} ${sweep < 0 ? 1 : 0} ${at(start + sweep)}`;
  }

  // Walking the stirrup's inner line: along one side of the hook, round its end, back
  // along the other side.
  function hookPath(hook, leg) {
    const dx = hook.end.x - hook.start.x;
    const dy = hook.end.y - hook.start.y;
    const length = Math.hypot(dx, dy);
    const side = { x: (-dy / length) * (HOOK_WIDTH / 2), y: (dx / length) * (HOOK_WIDTH / 2) };
    const line = (sign) => [hook.start.x + sign * side.x, hook.start.y + sign * side.y,
      hook.end.x + sign * side.x, hook.end.y + sign * side.y];
    const first = line(1);
    const leaveAt = lineIntersection(first, leg);
    const returnAt = lineIntersection(line(-1), leg);
    const angle = (Math.atan2(-side.y, side.x) * 180) / Math.PI;
    return ` L ${round(leaveAt.x)} ${round(leaveAt.y)} L ${round(first[2])} ${round(first[3])}` +
      arcTo(hook.end.x, hook.end.y, HOOK_WIDTH / 2, angle, 180) + ` L ${round(returnAt.x)} ${round(returnAt.y)}`;
  }

  function stirrupInnerPath() {
    const s = STIRRUP_INNER;
    const [left, top, rightEdge, bottomEdge, r] = [centreOf(s.left), centreOf(s.top), centreOf(s.right), centreOf(s.bottom), s.radius];
    return `M ${left + r} ${top}` +
      hookPath(TOP_LEG_HOOK, [left, top, rightEdge, top]) +
      arcTo(rightEdge - r, top + r, r, 90, -90) +
      arcTo(rightEdge - r, bottomEdge - r, r, 0, -90) +
      arcTo(left + r, bottomEdge - r, r, 270, -90) +
      hookPath(LEFT_LEG_HOOK, [left, bottomEdge, left, top]) +
      arcTo(left + r, top + r, r, 180, -90) + " Z";
  }

  function arrowhead(group, tip, direction) {
    const back = { x: tip.x - direction.x * DIMENSION_ARROW_LENGTH, y: tip.y - direction.y * DIMENSION_ARROW_LENGTH };
    const across = { x: -direction.y * (DIMENSION_ARROW_WIDTH / 2), y: direction.x * (DIMENSION_ARROW_WIDTH / 2) };
    element("polygon", { class: "fill-ink", points: pointsOf([tip, { x: back.x + across.x, y: back.y + across.y }, { x: back.x - across.x, y: back.y - across.y }]) }, group);
  }

  function dimension(group, d) {
    const [x1, y1, x2, y2] = d.line ?? d.tips;
    const segments = d.gap ? [[x1, y1, d.gap[0], d.gap[1]], [d.gap[2], d.gap[3], x2, y2]] : [[x1, y1, x2, y2]];
    for (const [a, b, c, e] of [...segments, ...d.extensions]) {
      element("line", { class: "stroke-ink", x1: a, y1: b, x2: c, y2: e, "stroke-width": 1 }, group);
    }
    const [t1, u1, t2, u2] = d.tips;
    const length = Math.hypot(t2 - t1, u2 - u1);
    const along = { x: (t2 - t1) / length, y: (u2 - u1) / length };
    const outward = d.outward ? { x: -along.x, y: -along.y } : along;
    arrowhead(group, { x: t1, y: u1 }, outward);
    arrowhead(group, { x: t2, y: u2 }, { x: -outward.x, y: -outward.y });
  }

  // The notation drawing as a group in its own units; steel the section lacks left out,
  // and its labels at least leastLabelPx high in those units.
  function notationGroup(content) {
    const shows = (part) => part === undefined || (part === "compression" ? content.compressionSteel : content.tensionSteel);
    const group = element("g", { class: "section-drawing" });
    for (const [cx, cy, radius, turn] of CONCRETE_MARKS) {
      const a = (turn * Math.PI) / 180;
      const corners = MARK_SHAPE.map(([x, y]) => ({
        x: cx + (x * Math.cos(a) - y * Math.sin(a)) * radius,
        y: cy + (x * Math.sin(a) + y * Math.cos(a)) * radius,
      }));
      element("polygon", { class: "concrete-mark", points: pointsOf(corners) }, group);
    }
    const o = OUTLINE;
    const [l, r, t, u, wl, wr, b] = [o.left, o.right, o.top, o.underside, o.webLeft, o.webRight, o.bottom].map(centreOfPair);
    element("polygon", { class: "stroke-ink outline", "stroke-width": 2,
      points: pointsOf([{ x: l, y: t }, { x: r, y: t }, { x: r, y: u }, { x: wr, y: u }, { x: wr, y: b }, { x: wl, y: b }, { x: wl, y: u }, { x: l, y: u }]) }, group);
    const s = STIRRUP_OUTER;
    element("rect", { class: "stroke-ink", x: centreOf(s.left), y: centreOf(s.top), width: s.right - s.left, height: s.bottom - s.top, rx: s.radius, "stroke-width": 1 }, group);
    element("path", { class: "stroke-ink", d: stirrupInnerPath(), "stroke-width": 1 }, group);
    const bars = (name, centres) => {
      const g = element("g", { class: `bars fill-ink`, "data-name": name }, group);
      for (const [x, y] of centres) {
        element("circle", { cx: centreOf(x), cy: centreOf(y), r: BAR_RADIUS }, g);
      }
    };
    if (content.compressionSteel) {
      bars("A's", COMPRESSION_BARS);
    }
    if (content.tensionSteel) {
      bars("As", TENSION_BAR_ROWS.flatMap((row) => TENSION_BAR_COLUMNS.map((column) => [column, row])));
    }
    for (const d of DIMENSIONS) {
      if (shows(d.part)) {
        dimension(group, d);
      }
    }
    for (const bold of [false, true]) {
      const px = Math.max(notationLabelPx(bold), content.leastLabelPx);
      for (const label of NOTATION_LABELS) {
        if (label.bold !== bold || !shows(label.part)) {
          continue;
        }
        const [x1, y1, x2, y2] = label.box;
        const ink = inkOf(label.text, px, bold);
        const x = Math.round((x1 + x2 + 1) / 2 - (ink.right - ink.left) / 2);
        const y = Math.round((y1 + y2 + 1) / 2 - (ink.descent - ink.ascent) / 2);
        const text = element("text", { class: "notation-label", x, y, "font-size": px, "font-weight": bold ? "bold" : "normal", "data-name": label.text }, group);
        text.textContent = label.text;
      }
    }
    return group;
  }

  // ---- The diagrams

  const MOST_HEIGHT_TRIES = 12;

  function labelsOverlap(labels) {
    return labels.some((a, i) => labels.slice(i + 1).some((b) => tbeamFigures.overlaps(a.rect, b.rect)));
  }

  function arrowGroup(parent, arrow, labelPx) {
    const direction = arrow.tip.x >= arrow.tail.x ? 1 : -1;
    const head = Math.min(tbeamFigures.constants.HEAD_LENGTH * labelPx, Math.abs(arrow.tip.x - arrow.tail.x));
    const half = tbeamFigures.constants.HEAD_HALF_WIDTH * labelPx;
    const back = arrow.tip.x - direction * head;
    const kind = arrow.tension ? "tension" : "compression";
    const g = element("g", { class: `arrow ${kind}`, "data-name": arrow.name,
      "data-tail-x": arrow.tail.x, "data-tip-x": arrow.tip.x, "data-y": arrow.tip.y }, parent);
    element("line", { x1: arrow.tail.x, y1: arrow.tail.y, x2: back, y2: arrow.tip.y, "stroke-width": 1.6 }, g);
    element("polygon", { points: pointsOf([arrow.tip, { x: back, y: arrow.tip.y + half }, { x: back, y: arrow.tip.y - half }]) }, g);
  }

  function drawStrains(svg, strains) {
    if (strains.shortening.length) {
      element("polygon", { class: "shortening", points: pointsOf(strains.shortening), "stroke-width": 1.2 }, svg);
    }
    if (strains.elongation.length) {
      element("polygon", { class: "elongation", points: pointsOf(strains.elongation), "stroke-width": 1.2 }, svg);
    }
    for (const layer of strains.layers) {
      const g = element("g", { class: "strain-layer", "data-name": layer.name }, svg);
      element("line", { class: "stroke-ink", x1: layer.from.x, y1: layer.from.y, x2: layer.to.x, y2: layer.to.y, "stroke-width": 1.2 }, g);
      element("circle", { class: "fill-ink", cx: layer.to.x, cy: layer.to.y, r: 2.5 }, g);
    }
  }

  function drawForces(svg, forces, labelPx) {
    if (forces.block) {
      const b = forces.block;
      element("rect", { class: "stress-block", x: b.x, y: b.y, width: b.w, height: b.h, "stroke-width": 1.2 }, svg);
    }
    if (forces.flangeLine) {
      const f = forces.flangeLine;
      element("line", { class: "stroke-ink flange-line", x1: f.x1, y1: f.y1, x2: f.x2, y2: f.y2, "stroke-dasharray": "4 2" }, svg);
    }
    for (const arrow of forces.arrows) {
      arrowGroup(svg, arrow, labelPx);
    }
  }

  function drawAxes(svg, layout) {
    for (const line of layout.zeroLines) {
      element("line", { class: "axis zero-line", ...line }, svg);
    }
    for (const line of layout.neutralAxis) {
      element("line", { class: "axis neutral-axis", ...line, "stroke-dasharray": "4 2" }, svg);
    }
  }

  // Leaders first, then each label on its ground, which keeps it legible where it crosses
  // a line. A leader that bends leaves its arrow at a dot.
  function drawLabels(svg, layout) {
    for (const label of layout.labels) {
      if (label.leader.length < 2) {
        continue;
      }
      element("polyline", { class: "leader", "data-name": label.name, points: pointsOf(label.leader), "stroke-width": 0.8 }, svg);
      if (label.leader.length > 2) {
        element("circle", { class: "leader-dot", cx: label.leader[0].x, cy: label.leader[0].y, r: 1.8 }, svg);
      }
    }
    const ascent = layout.metrics.label.ascent;
    for (const label of layout.labels) {
      const g = element("g", { class: "figure-label", "data-name": label.name }, svg);
      const r = label.rect;
      element("rect", { class: "label-ground", x: r.x, y: r.y, width: r.w, height: r.h }, g);
      const text = element("text", { x: r.x + tbeamFigures.constants.LABEL_PADDING_X, y: r.y }, g);
      label.lines.forEach((line, i) => {
        const span = element("tspan", { x: r.x + tbeamFigures.constants.LABEL_PADDING_X,
          y: r.y + tbeamFigures.constants.LABEL_PADDING_Y + i * layout.lineHeight + ascent }, text);
        span.textContent = line;
      });
    }
  }

  function drawTexts(svg, layout) {
    const caption = layout.metrics.caption;
    for (const c of layout.captions) {
      const text = element("text", { class: "caption", x: c.rect.x + c.rect.w / 2, y: c.rect.y + caption.ascent, "text-anchor": "middle", "font-weight": "bold" }, svg);
      text.textContent = c.text;
    }
    if (layout.message) {
      const m = layout.message;
      const top = m.rect.y + (m.rect.h - m.lines.length * layout.lineHeight) / 2;
      const text = element("text", { class: "figures-message", "text-anchor": "middle" }, svg);
      m.lines.forEach((line, i) => {
        const span = element("tspan", { x: m.rect.x + m.rect.w / 2, y: top + i * layout.lineHeight + layout.metrics.label.ascent }, text);
        span.textContent = line;
      });
    }
  }

  // The figures of the module's values as an SVG element width wide, labels labelPx high,
  // as tall as suits them (no taller than mostScale lets the drawing be), named and
  // described for a screen reader; idPrefix keeps its ids apart from another copy's.
  function figuresSvg(data, { width, labelPx, mostScale, idPrefix }) {
    const metrics = figureMetrics(labelPx);
    // A margin all round, as the window's view leaves one.
    const inner = width - 2 * FIGURES_MARGIN;
    let height = tbeamFigures.figuresHeight(data, inner, metrics, mostScale) + 2 * FIGURES_MARGIN;
    let layout;
    // A figure too low for its labels' columns, where labels are large beside a small
    // drawing, is made taller until none covers another.
    for (let tries = 0; ; ++tries) {
      layout = tbeamFigures.layoutFigures(data,
        { x: FIGURES_MARGIN, y: FIGURES_MARGIN, w: inner, h: height - 2 * FIGURES_MARGIN }, metrics);
      if (tries === MOST_HEIGHT_TRIES || !labelsOverlap(layout.labels)) {
        break;
      }
      height = Math.ceil(height * 1.15);
    }
    layout.metrics = metrics;
    const svg = element("svg", { xmlns: SVG, class: "figures-svg", width, height, viewBox: `0 0 ${width} ${height}`,
      role: "img", "aria-labelledby": `${idPrefix}-title ${idPrefix}-desc`, "font-family": LABEL_FONT, "font-size": labelPx });
    element("title", { id: `${idPrefix}-title` }, svg).textContent =
      data.solved ? "Section drawing, strain diagram and stress and force diagram" : "Section drawing";
    element("desc", { id: `${idPrefix}-desc` }, svg).textContent = data.description;
    element("rect", { class: "figures-ground", x: 0, y: 0, width, height }, svg);
    const scale = layout.section.w / tbeamFigures.constants.NOTATION_WIDTH;
    const section = notationGroup({ compressionSteel: data.compressionSteel, tensionSteel: data.tensionSteel,
      leastLabelPx: Math.ceil(labelPx / scale) });
    section.setAttribute("transform", `translate(${round(layout.section.x)} ${round(layout.section.y)}) scale(${round(scale * 1e3) / 1e3})`);
    section.setAttribute("font-family", NOTATION_FONT);
    svg.append(section);
    if (layout.strains) {
      drawStrains(svg, layout.strains);
    }
    if (layout.forces) {
      drawForces(svg, layout.forces, labelPx);
    }
    drawAxes(svg, layout);
    drawLabels(svg, layout);
    drawTexts(svg, layout);
    return { svg, layout };
  }

  global.tbeamDrawing = { figuresSvg, figureMetrics };
})(globalThis);
