// The figures beside the calculation, as the desktop program lays them out: the section
// drawing (its notation), the strain diagram and the stress and force diagram, side by
// side. Their geometry follows the width they are given; their labels keep one size and
// are laid out so that none covers another: moved apart along a column, with a leader to
// the point, arrow or depth they name where they had to move. The values and every word of
// the labels come from the module (web/module/page_figures.h); nothing here writes a number.
//
// layoutFigures() is plain arithmetic on the module's values and the labels' measured
// sizes, so a test can check where everything went; figuresSvg() draws what it laid out.
"use strict";

(function (global) {
  const NOTATION_WIDTH = 390;
  const NOTATION_HEIGHT = 384;
  const CRUSHING_STRAIN = 0.003;

  // The section drawing's own places, in its units: the diagrams' depth 0 lies on its top
  // fibre and their deepest depth on its "d" level, so the three line up.
  const DRAWING_TOP_FIBRE = 73;
  const DRAWING_DEEPEST = 326.5;

  // The plots, in the drawing's units: they scale with it; labels and gaps do not.
  const STRAIN_PLOT_WIDTH = 110;
  const BLOCK_WIDTH = 56;
  const ARROW_ROOM = 130;
  const MOST_GROWTH = 2.0;
  const LEAST_DRAWING_SCALE = 0.35;
  const MOST_DRAWING_SCALE = 1.2;

  // Gaps, in the picture's units.
  const PANEL_GAP = 14;
  const POINT_GAP = 3;
  const MARK_GAP = 4;
  const ARROW_GAP = 6;
  const KNEE_GAP = 12;
  const LABEL_SPACING = 1;
  const LABEL_PADDING_X = 2;
  const LABEL_PADDING_Y = 0;

  // Arrowheads in step with the labels: so long, and half as wide as this, per unit of size.
  const HEAD_LENGTH = 0.65;
  const HEAD_HALF_WIDTH = 0.27;

  // Arrows whose depths differ by less than this overlap on the page: their labels' order
  // down the column follows the arrows' lengths instead of their depths.
  const SAME_LINE = 4;

  const clamp = (x, lo, hi) => Math.max(lo, Math.min(x, hi));
  const rect = (x, y, w, h) => ({ x, y, w, h });
  const right = (r) => r.x + r.w;
  const bottom = (r) => r.y + r.h;
  const middleY = (r) => r.y + r.h / 2;

  // True when the two grounds overlap by more than a hair; touching is not overlapping.
  function overlaps(a, b) {
    const hair = 0.01;
    return a.x < right(b) - hair && b.x < right(a) - hair && a.y < bottom(b) - hair && b.y < bottom(a) - hair;
  }

  function nearestPointOnEdge(r, p) {
    const x = clamp(p.x, r.x, right(r));
    const y = clamp(p.y, r.y, bottom(r));
    if (x !== p.x || y !== p.y) {
      return { x, y };
    }
    const distances = [x - r.x, right(r) - x, y - r.y, bottom(r) - y];
    const least = Math.min(...distances);
    if (least === distances[0]) return { x: r.x, y };
    if (least === distances[1]) return { x: right(r), y };
    return least === distances[2] ? { x, y: r.y } : { x, y: bottom(r) };
  }

  // ---- Words

  // A label's lines: the head alone on its first line when split, and the tail under it.
  function linesOf(wording, split) {
    if (!wording.tail) {
      return [wording.head];
    }
    return split ? [wording.head, wording.tail] : [`${wording.head} ${wording.tail}`];
  }

  const markWording = (name) => ({ name, head: name, tail: "" });

  // ---- Columns of labels

  // The tops of items kept in their order down a column, each at least gap below the one
  // before. Items that need not move stay where they want to be; a run that has to spread
  // is centred on the places its items want. A run that fits stays inside lo .. hi, one
  // that does not starts at lo.
  function spreadInColumn(items, lo, hi, gap) {
    const clampTop = (top, height) => Math.max(lo, Math.min(top, hi - height));
    const wantedTop = (run) => {
      let offset = 0;
      let sum = 0;
      for (let i = run.first; i < run.first + run.count; ++i) {
        sum += items[i].wantedTop - offset;
        offset += items[i].height + gap;
      }
      return sum / run.count;
    };
    const runs = [];
    items.forEach((item, i) => {
      runs.push({ first: i, count: 1, top: clampTop(item.wantedTop, item.height), height: item.height });
      while (runs.length >= 2) {
        const before = runs[runs.length - 2];
        const last = runs[runs.length - 1];
        if (before.top + before.height + gap <= last.top) {
          break;
        }
        before.count += last.count;
        before.height += gap + last.height;
        runs.pop();
        before.top = clampTop(wantedTop(before), before.height);
      }
    });
    const tops = [];
    for (const run of runs) {
      let top = run.top;
      for (let i = run.first; i < run.first + run.count; ++i) {
        tops.push(top);
        top += items[i].height + gap;
      }
    }
    return tops;
  }

  function spreadColumn(column, lo, hi) {
    const tops = spreadInColumn(column.map((p) => ({ wantedTop: p.wanted.y, height: p.size.h })), lo, hi, LABEL_SPACING);
    column.forEach((p, i) => {
      p.rect = rect(p.wanted.x, tops[i], p.size.w, p.size.h);
    });
  }

  const byWantedTop = (column) => column.sort((p, q) => p.wanted.y - q.wanted.y);

  // ---- The context of one layout

  // metrics: { width(text), lineHeight } of the labels' font, and of the captions' (bold).
  function contextFor(data, target, metrics) {
    const labelSize = (lines) => ({
      w: Math.ceil(Math.max(...lines.map((line) => metrics.label.width(line)))) + 2 * LABEL_PADDING_X + 1,
      h: Math.ceil(metrics.label.lineHeight * lines.length) + 2 * LABEL_PADDING_Y,
    });
    const captionHeight = Math.ceil(metrics.caption.lineHeight) + 4;
    return {
      data,
      target,
      metrics,
      labelPx: metrics.labelPx,
      captionTop: bottom(target) - captionHeight,
      labelSize,
      widthOf: (wording, split) => labelSize(linesOf(wording, split)).w,
      place(wording, split, anchor, shape) {
        const lines = linesOf(wording, split);
        return { wording, lines, size: labelSize(lines), anchor, wanted: { ...anchor }, shape, rect: null };
      },
    };
  }

  // Maps a depth below the top fibre (mm) to y; depths outside the section's range are held
  // a little beyond its ends.
  function depthScaleFor(section, scale, deepest) {
    const topY = section.y + DRAWING_TOP_FIBRE * scale;
    const deepY = section.y + DRAWING_DEEPEST * scale;
    return { topY, deepY, y: (depth) => topY + clamp(depth / deepest, -0.08, 1.08) * (deepY - topY) };
  }

  // ---- The room each part takes across: labels and gaps keep their size, plots scale.

  function diagramWords(data) {
    return {
      top: data.top,
      c: data.cLabel,
      steel: data.steel.map((s) => ({ wording: s, depth: s.depth, strain: s.strain })),
      stress: data.stressLabel,
      forces: data.forces.map((f) => ({ wording: f, depth: f.depth, compression: f.compression })),
      a: markWording("a"),
      hf: markWording("hf"),
    };
  }

  const marksWidth = (context, words) => Math.max(context.widthOf(words.a, false), context.widthOf(words.hf, false));

  function budgetOf(context, words, wrapping) {
    if (!words) {
      return { strainFixed: 0, forceFixed: 0, fixed: PANEL_GAP + 12 * context.labelPx, perScale: NOTATION_WIDTH };
    }
    let left = context.widthOf(words.c, false) + MARK_GAP;
    let rightSide = 0;
    for (const point of words.steel) {
      const width = context.widthOf(point.wording, wrapping.strains) + POINT_GAP;
      if (point.strain < 0) {
        left = Math.max(left, width);
      } else {
        rightSide = Math.max(rightSide, width);
      }
    }
    const widestForce = Math.max(0, ...words.forces.map((f) => context.widthOf(f.wording, wrapping.forces)));
    const strainFixed = left + rightSide + 2;
    const forceFixed = marksWidth(context, words) + MARK_GAP + 2 + ARROW_GAP + KNEE_GAP + widestForce + 1;
    return {
      strainFixed,
      forceFixed,
      fixed: 2 * PANEL_GAP + strainFixed + forceFixed,
      perScale: NOTATION_WIDTH + STRAIN_PLOT_WIDTH + BLOCK_WIDTH + ARROW_ROOM,
    };
  }

  // How large the section drawing is drawn: as tall as the room allows, unless the width
  // with the diagrams beside it does not.
  function drawingScale(context, budget) {
    const byHeight = (context.captionTop - context.target.y - 2) / NOTATION_HEIGHT;
    const byWidth = (context.target.w - budget.fixed) / budget.perScale;
    return clamp(Math.min(byHeight, byWidth), 0.05, MOST_DRAWING_SCALE);
  }

  // One-line labels, or two-line ones where those let the figures be drawn clearly larger:
  // the strains' first, whose sense words make them long, then the forces'.
  function fittingBudget(context, words) {
    let wrapping = { strains: false, forces: false };
    let budget = budgetOf(context, words, wrapping);
    if (!words) {
      return { budget, wrapping };
    }
    for (const step of [{ wrapping: { strains: true, forces: false }, worth: 1.01 },
      { wrapping: { strains: true, forces: true }, worth: 1.15 }]) {
      const wider = budgetOf(context, words, step.wrapping);
      if (drawingScale(context, wider) > step.worth * drawingScale(context, budget)) {
        wrapping = step.wrapping;
        budget = wider;
      }
    }
    return { budget, wrapping };
  }

  // ---- The strain diagram

  // The one scale of strain that puts every reach (a strain and the room its label needs
  // beyond it) inside left .. right, and the zero line in the middle of where it may go.
  function fitStrainAxis(left, rightEdge, shortening, elongation) {
    let k = Infinity;
    for (const a of shortening) {
      for (const b of elongation) {
        if (a.strain + b.strain > 0) {
          k = Math.min(k, (rightEdge - left - a.room - b.room) / (a.strain + b.strain));
        }
      }
    }
    if (!Number.isFinite(k) || k < 0) {
      k = 0; // the labels alone fill the width: the plot has none
    }
    let lowest = left;
    let highest = rightEdge;
    for (const a of shortening) {
      lowest = Math.max(lowest, left + a.room + k * a.strain);
    }
    for (const b of elongation) {
      highest = Math.min(highest, rightEdge - b.room - k * b.strain);
    }
    const x0 = clamp((lowest + highest) / 2, left, rightEdge);
    return { x0, k, x: (e) => x0 + k * e };
  }

  function strainAxisFor(context, panel, words, split) {
    const shortening = [{ strain: CRUSHING_STRAIN, room: 1 }, { strain: 0, room: context.widthOf(words.c, false) + MARK_GAP }];
    const elongation = [{ strain: 0, room: 1 }];
    for (const point of words.steel) {
      const reach = { strain: Math.abs(point.strain), room: context.widthOf(point.wording, split) + POINT_GAP };
      (point.strain < 0 ? shortening : elongation).push(reach);
    }
    return fitStrainAxis(panel.left + 1, panel.right - 1, shortening, elongation);
  }

  // The stretched steel deepest below the top fibre, where the elongation is largest.
  function deepestStretched(words) {
    let deepest = null;
    for (const point of words.steel) {
      if (point.strain >= 0 && (!deepest || point.depth > deepest.depth)) {
        deepest = point;
      }
    }
    return deepest;
  }

  function strainFigure(axis, scale, c, words) {
    const figure = { zeroX: axis.x0, shortening: [], elongation: [], layers: [] };
    const y0 = scale.y(0);
    const yc = scale.y(c);
    const top = { x: axis.x(-CRUSHING_STRAIN), y: y0 };
    if (yc - y0 > 0.5 && axis.x0 - top.x > 0.5) {
      figure.shortening = [{ x: axis.x0, y: y0 }, top, { x: axis.x0, y: yc }];
    }
    const deepest = deepestStretched(words);
    if (deepest) {
      const end = { x: axis.x(deepest.strain), y: scale.y(deepest.depth) };
      if (end.y - yc > 0.5 && end.x - axis.x0 > 0.5) {
        figure.elongation = [{ x: axis.x0, y: yc }, end, { x: axis.x0, y: end.y }];
      }
    }
    for (const point of words.steel) {
      const y = scale.y(point.depth);
      figure.layers.push({ name: point.wording.name, from: { x: axis.x0, y }, to: { x: axis.x(point.strain), y } });
    }
    return figure;
  }

  const clampX = (x, width, panel) => Math.max(panel.left, Math.min(x, panel.right - width));

  // Each strain label beside its point, on the point's side of the zero line and clear of
  // the plot: below-left of a shortening, above-right of an elongation, right of the
  // deepest one. c hangs below the axis, left of the zero line; εcu stands above the top.
  function placeStrainLabels(context, panel, axis, scale, c, words, split) {
    const labels = [];
    const y0 = scale.y(0);
    const top = { x: axis.x(-CRUSHING_STRAIN), y: y0 };
    const topSplit = context.widthOf(words.top, false) > panel.right - panel.left;
    const topLabel = context.place(words.top, topSplit, top, "straight");
    topLabel.wanted = { x: top.x - topLabel.size.w / 2, y: y0 - 5 - topLabel.size.h };
    labels.push(topLabel);

    const axisPoint = { x: axis.x0, y: scale.y(c) };
    const cLabel = context.place(words.c, false, axisPoint, "straight");
    cLabel.wanted = { x: axis.x0 - MARK_GAP - cLabel.size.w, y: axisPoint.y + 2 };
    labels.push(cLabel);

    const deepest = deepestStretched(words);
    for (const point of words.steel) {
      const at = { x: axis.x(point.strain), y: scale.y(point.depth) };
      // One line wherever it fits between the point and the panel's edge on its side.
      const room = point.strain < 0 ? at.x - POINT_GAP - panel.left : panel.right - at.x - POINT_GAP;
      const broken = split && context.widthOf(point.wording, false) > room;
      const label = context.place(point.wording, broken, at, "straight");
      const size = label.size;
      if (point.strain < 0) {
        label.wanted = { x: at.x - POINT_GAP - size.w, y: at.y + POINT_GAP };
      } else if (point === deepest) {
        label.wanted = { x: at.x + POINT_GAP, y: at.y - size.h / 2 };
      } else {
        label.wanted = { x: at.x + POINT_GAP, y: at.y - POINT_GAP - size.h };
      }
      labels.push(label);
    }
    for (const label of labels) {
      label.wanted.x = clampX(label.wanted.x, label.size.w, panel);
    }
    return labels;
  }

  // The labels of the strain diagram in their columns: above the top fibre, left of the
  // zero line and right of it.
  function spreadStrainLabels(context, y0, axis, labels) {
    const left = [];
    const rightColumn = [];
    labels.slice(1).forEach((label, i) => {
      (label.anchor.x < axis.x0 || i === 0 ? left : rightColumn).push(label);
    });
    spreadColumn([labels[0]], context.target.y + 1, y0 - 2);
    spreadColumn(byWantedTop(left), y0 + 1, context.captionTop);
    spreadColumn(byWantedTop(rightColumn), y0 + 1, context.captionTop);
  }

  function layoutStrains(context, panel, scale, words, out, placings) {
    const c = context.data.c;
    const split = out.wrapping.strains;
    const axis = strainAxisFor(context, panel, words, split);
    out.strains = strainFigure(axis, scale, c, words);
    out.zeroLines.push({ x1: axis.x0, y1: scale.y(0) - 6, x2: axis.x0, y2: scale.deepY + 6 });
    out.neutralAxis.push({ x1: panel.left + 2, y1: scale.y(c), x2: panel.right - 2, y2: scale.y(c) });
    const labels = placeStrainLabels(context, panel, axis, scale, c, words, split);
    spreadStrainLabels(context, scale.y(0), axis, labels);
    placings.push(...labels);
  }

  // ---- The stress and force diagram

  function forcePlaces(context, panel, words, plotScale) {
    const x0 = panel.left + marksWidth(context, words) + MARK_GAP + 2;
    const blockRight = x0 + BLOCK_WIDTH * plotScale;
    const start = blockRight + ARROW_GAP;
    const room = ARROW_ROOM * plotScale;
    return { x0, blockRight, start, room, labelLeft: start + room + KNEE_GAP };
  }

  // The block of 0.85 f'c over a where that stress is above zero, hf across it when it
  // reaches the web, the stress above it and the depth marks left of it.
  function layoutBlock(context, panel, places, scale, words, figure) {
    const data = context.data;
    const labels = [];
    const y0 = scale.y(0);
    const ya = scale.y(data.a);
    const stress = context.place(words.stress, false, { x: places.x0, y: y0 }, "straight");
    stress.wanted = { x: clampX(places.x0, stress.size.w, panel), y: y0 - 5 - stress.size.h };
    labels.push(stress);
    if (!(data.stress > 0) || !(ya - y0 > 0.5)) {
      return labels; // no stress, or no depth: no block, and nothing to mark on it
    }
    figure.block = rect(places.x0, y0, places.blockRight - places.x0, ya - y0);
    const marks = [[words.a, ya]];
    const yf = scale.y(data.hf);
    if (data.reachesWeb && yf > y0 && yf < ya) {
      figure.flangeLine = { x1: places.x0, y1: yf, x2: places.blockRight, y2: yf };
      marks.unshift([words.hf, yf]);
    }
    for (const [wording, y] of marks) {
      const mark = context.place(wording, false, { x: places.x0, y }, "toRight");
      mark.wanted = { x: places.x0 - MARK_GAP - mark.size.w, y: y - mark.size.h / 2 };
      labels.push(mark);
    }
    return labels;
  }

  // The arrows to one scale of force, the largest as long as the room; one too small to
  // see at that scale is drawn at the least length that shows its head. A force of zero has
  // no arrow; its label says 0 at its depth.
  function layoutArrows(context, places, scale, words, split, figure) {
    const labels = [];
    const lengths = [];
    const largest = Math.max(0, ...words.forces.map((f) => Math.abs(f.compression)));
    const shortest = Math.min(places.room, HEAD_LENGTH * context.labelPx + 4);
    for (const force of words.forces) {
      const y = scale.y(force.depth);
      const share = largest > 0 ? Math.abs(force.compression) / largest : 0;
      const length = share > 0 ? Math.max(shortest, places.room * share) : 0;
      const label = context.place(force.wording, split, { x: places.start, y }, "none");
      label.wanted = { x: places.labelLeft, y: y - label.size.h / 2 };
      lengths.push(length);
      if (length > 0) {
        const tension = force.compression < 0;
        const near = { x: places.start, y };
        const far = { x: places.start + length, y };
        figure.arrows.push({ name: force.wording.name, tail: tension ? near : far, tip: tension ? far : near, tension });
        label.anchor = { x: far.x + 1.5, y };
        label.shape = "toLeft";
      }
      labels.push(label);
    }
    return { labels, lengths };
  }

  // The slot, top to bottom, of the arrow of a line that ranks so among its lengths.
  function slotOf(rank, count) {
    const middle = Math.floor((count - 1) / 2);
    const out = Math.floor((rank + 1) / 2);
    return rank % 2 === 1 ? middle + out : middle - out;
  }

  // The labels of arrows on one line, top to bottom: the longest arrow's in the middle and
  // the shorter ones' further out by turns. Arrows of one length are drawn as one; theirs
  // keep the order of their depths.
  function lineOrder(line, labels, lengths) {
    const sorted = [...line].sort((i, j) => lengths[j] - lengths[i]);
    const slots = new Array(sorted.length);
    for (let first = 0; first < sorted.length;) {
      let end = first + 1;
      while (end < sorted.length && Math.abs(lengths[sorted[end]] - lengths[sorted[first]]) < 0.01) {
        ++end;
      }
      const places = [];
      for (let rank = first; rank < end; ++rank) {
        places.push(slotOf(rank, sorted.length));
      }
      places.sort((p, q) => p - q);
      const alike = sorted.slice(first, end).sort((i, j) => labels[i].anchor.y - labels[j].anchor.y);
      alike.forEach((index, k) => {
        slots[places[k]] = index;
      });
      first = end;
    }
    return slots;
  }

  // The force labels in the order they take down their column: by depth, except that
  // arrows on one line put their labels around it with the longest in the middle, so that
  // no leader runs along another arrow or crosses a leader.
  function forceColumn(labels, lengths) {
    const byDepth = labels.map((_, i) => i).sort((i, j) => labels[i].anchor.y - labels[j].anchor.y);
    const column = [];
    for (let first = 0; first < byDepth.length;) {
      let end = first + 1;
      while (end < byDepth.length && labels[byDepth[end]].anchor.y - labels[byDepth[end - 1]].anchor.y < SAME_LINE) {
        ++end;
      }
      const line = byDepth.slice(first, end);
      const mean = line.reduce((sum, i) => sum + labels[i].anchor.y, 0) / line.length;
      for (const i of lineOrder(line, labels, lengths)) {
        labels[i].wanted.y = mean - labels[i].size.h / 2;
        column.push(labels[i]);
      }
      first = end;
    }
    return column;
  }

  function layoutForces(context, panel, scale, plotScale, words, out, placings) {
    const places = forcePlaces(context, panel, words, plotScale);
    const figure = { zeroX: places.x0, block: null, flangeLine: null, arrows: [] };
    const block = layoutBlock(context, panel, places, scale, words, figure);
    const { labels: forces, lengths } = layoutArrows(context, places, scale, words, out.wrapping.forces, figure);

    const y0 = scale.y(0);
    spreadColumn([block[0]], context.target.y + 1, y0 - 2);
    spreadColumn(block.slice(1), context.target.y + 1, context.captionTop);
    const stressRect = block[0].rect;
    const lo = right(stressRect) > places.labelLeft ? bottom(stressRect) + LABEL_SPACING : context.target.y + 1;
    spreadColumn(forceColumn(forces, lengths), lo, context.captionTop);

    out.forces = figure;
    out.zeroLines.push({ x1: places.x0, y1: y0 - 6, x2: places.x0, y2: scale.deepY + 6 });
    // Across the block and the arrows, ending where the leaders bend to their labels.
    const yc = scale.y(context.data.c);
    out.neutralAxis.push({ x1: panel.left + 2, y1: yc, x2: places.start + places.room + 2, y2: yc });
    placings.push(...block, ...forces);
  }

  // ---- Leaders

  // True when none of the lines but the label's own arrow lies along y between from and to.
  function clearOfLines(lines, own, y, from, to) {
    return !lines.some((level) => {
      const left = Math.min(level.line.x1, level.line.x2);
      const rightEnd = Math.max(level.line.x1, level.line.x2);
      return level.owner !== own && Math.abs(level.line.y1 - y) < 2.5 && left < to && rightEnd > from;
    });
  }

  // A force label's leader: straight where the label stands at its arrow's depth; else off
  // the arrow's end at 45 degrees to the label's height and along it, clear of the other
  // arrows and of the axis, or where that would run along one, slanting to the column.
  function forceLeader(p, lines) {
    const y = middleY(p.rect);
    const end = { x: p.rect.x, y };
    if (Math.abs(y - p.anchor.y) <= 0.5) {
      return [p.anchor, { x: p.rect.x, y: p.anchor.y }];
    }
    const knee = p.rect.x - KNEE_GAP + 4;
    const bend = p.anchor.x + Math.abs(y - p.anchor.y);
    if (bend < knee && clearOfLines(lines, p.wording.name, y, bend, end.x)) {
      return [p.anchor, { x: bend, y }, end];
    }
    return [p.anchor, { x: Math.max(p.anchor.x, knee), y }, end];
  }

  function leaderOf(p, lines) {
    const moved = Math.abs(p.rect.y - p.wanted.y) > 0.5 || Math.abs(p.rect.x - p.wanted.x) > 0.5;
    switch (p.shape) {
      case "none":
        return [];
      case "toLeft":
        return forceLeader(p, lines);
      case "toRight":
        return moved ? [p.anchor, { x: right(p.rect), y: middleY(p.rect) }] : [];
      default:
        return moved ? [p.anchor, nearestPointOnEdge(p.rect, p.anchor)] : [];
    }
  }

  // ---- The whole picture

  // The top nearest to r's own at which it covers none of placed, inside bounds.
  function freeTop(r, placed, bounds) {
    const tops = [r.y];
    for (const other of placed) {
      tops.push(bottom(other) + LABEL_SPACING, other.y - LABEL_SPACING - r.h);
    }
    tops.sort((a, b) => Math.abs(a - r.y) - Math.abs(b - r.y));
    for (const top of tops) {
      const moved = { ...r, y: top };
      if (top >= bounds.y && bottom(moved) <= bottom(bounds) && !placed.some((other) => overlaps(moved, other))) {
        return top;
      }
    }
    return r.y;
  }

  // What no column could give, in a picture too small for its labels: each label kept
  // inside, and moved up or down, as little as will do, off any label placed before it.
  function keepApart(labels, bounds) {
    const placed = [];
    for (const label of labels) {
      const r = label.rect;
      r.x = Math.max(bounds.x, Math.min(r.x, right(bounds) - r.w));
      r.y = Math.max(bounds.y, Math.min(r.y, bottom(bounds) - r.h));
      r.y = freeTop(r, placed, bounds);
      placed.push(r);
    }
  }

  function finishLabels(context, placings, out) {
    const t = context.target;
    keepApart(placings, rect(t.x, t.y, t.w, context.captionTop - t.y));
    const lines = [];
    for (const arrow of out.forces ? out.forces.arrows : []) {
      lines.push({ owner: arrow.name, line: { x1: arrow.tail.x, y1: arrow.tail.y, x2: arrow.tip.x, y2: arrow.tip.y } });
    }
    for (const axis of out.neutralAxis) {
      lines.push({ owner: null, line: axis });
    }
    for (const p of placings) {
      out.labels.push({ name: p.wording.name, lines: p.lines, rect: p.rect, anchor: p.anchor, leader: leaderOf(p, lines) });
    }
  }

  function addCaption(context, out, text, left, rightEdge) {
    const t = context.target;
    const width = Math.max(rightEdge - left, context.metrics.caption.width(text) + 4);
    const x = Math.max(t.x, Math.min((left + rightEdge) / 2 - width / 2, right(t) - width));
    out.captions.push({ text, rect: rect(x, context.captionTop, width, bottom(t) - context.captionTop) });
  }

  // Words wrapped to lines no wider than width, a word too long kept whole.
  function wrapped(text, width, measure) {
    const lines = [];
    for (const word of text.split(" ")) {
      const last = lines.length - 1;
      if (last >= 0 && measure(`${lines[last]} ${word}`) <= width) {
        lines[last] += ` ${word}`;
      } else {
        lines.push(word);
      }
    }
    return lines;
  }

  function layoutMessage(context, depths, out) {
    const left = right(out.section) + PANEL_GAP;
    const place = rect(left, depths.topY, Math.max(left, right(context.target) - 2) - left, depths.deepY - depths.topY);
    const text = `No diagrams: the section was not solved (${context.data.reason}).`;
    out.message = { text, rect: place, lines: wrapped(text, place.w, context.metrics.label.width) };
  }

  // The figures laid out in target ({x, y, w, h}), with labels as metrics measures them.
  function layoutFigures(data, target, metrics) {
    const out = {
      picture: target,
      labelPx: metrics.labelPx,
      lineHeight: metrics.label.lineHeight,
      compressionSteel: data.compressionSteel,
      tensionSteel: data.tensionSteel,
      section: null,
      strains: null,
      forces: null,
      zeroLines: [],
      neutralAxis: [],
      labels: [],
      captions: [],
      message: null,
      wrapping: { strains: false, forces: false },
    };
    const context = contextFor(data, target, metrics);
    const words = data.solved ? diagramWords(data) : null;
    const { budget, wrapping } = fittingBudget(context, words);
    out.wrapping = wrapping;
    const scale = drawingScale(context, budget);
    const plots = words ? (STRAIN_PLOT_WIDTH + BLOCK_WIDTH + ARROW_ROOM) * scale : 0;
    let spare = Math.max(0, target.w - budget.fixed - budget.perScale * scale);
    const growth = plots > 0 ? Math.min(MOST_GROWTH, 1 + spare / plots) : 1;
    spare -= plots * (growth - 1);
    const left = target.x + (words ? spare / 2 : 0);
    const body = context.captionTop - target.y;
    out.section = rect(left, target.y + Math.max(0, (body - NOTATION_HEIGHT * scale) / 2),
      NOTATION_WIDTH * scale, NOTATION_HEIGHT * scale);
    addCaption(context, out, "Section (notation)", out.section.x, right(out.section));
    const depths = depthScaleFor(out.section, scale, data.solved ? data.deepest : 1);
    if (!words) {
      layoutMessage(context, depths, out);
      return out;
    }
    const strainsLeft = right(out.section) + PANEL_GAP;
    const strains = { left: strainsLeft, right: strainsLeft + budget.strainFixed + STRAIN_PLOT_WIDTH * scale * growth };
    const forcesLeft = strains.right + PANEL_GAP;
    const forces = { left: forcesLeft, right: forcesLeft + budget.forceFixed + (BLOCK_WIDTH + ARROW_ROOM) * scale * growth };
    const placings = [];
    layoutStrains(context, strains, depths, words, out, placings);
    layoutForces(context, forces, depths, scale * growth, words, out, placings);
    finishLabels(context, placings, out);
    addCaption(context, out, "Strains", strains.left, strains.right);
    addCaption(context, out, "Stresses and forces", forces.left, forces.right);
    return out;
  }

  // The height that suits the figures at width, where the width is what there is: the
  // drawing as large as the labels beside it leave room for, between the least scale and
  // mostScale.
  function figuresHeight(data, width, metrics, mostScale) {
    const context = contextFor(data, rect(0, 0, width, 1e6), metrics);
    const { budget } = fittingBudget(context, data.solved ? diagramWords(data) : null);
    const scale = clamp((width - budget.fixed) / budget.perScale, LEAST_DRAWING_SCALE, mostScale);
    return Math.ceil(NOTATION_HEIGHT * scale + (Math.ceil(metrics.caption.lineHeight) + 4) + 2);
  }

  // The least width at which the labels still find room: the plots at the least scale and
  // labels some eight letters wide in each of the diagrams' four columns.
  function figuresMinimumWidth(labelPx) {
    const plots = NOTATION_WIDTH + STRAIN_PLOT_WIDTH + BLOCK_WIDTH + ARROW_ROOM;
    return Math.ceil(plots * LEAST_DRAWING_SCALE + 2 * PANEL_GAP + 30 * labelPx);
  }

  global.tbeamFigures = {
    layoutFigures,
    figuresHeight,
    figuresMinimumWidth,
    spreadInColumn,
    overlaps,
    constants: { HEAD_LENGTH, HEAD_HALF_WIDTH, LABEL_PADDING_X, LABEL_PADDING_Y, NOTATION_WIDTH, NOTATION_HEIGHT },
  };
})(globalThis);
