// The one style sheet of the report page, written into its <style>
// element: the light look, the dark look of a browser that prefers it, the
// narrow look (below 50rem the bars' tracks shrink; below 36rem each row
// puts its bars on a line of their own under its numbers, in a grid of
// three columns that every row of a table shares), the print look (black on
// white, a year's table kept on one page, no row repeated at the foot of
// each printed page, the bars drawn as outlines filled in black) and the
// forced colours of a high-contrast theme (the bars in its text colour).
#ifndef TOTALIZER_OUTPUTS_PAGE_STYLE_H_
#define TOTALIZER_OUTPUTS_PAGE_STYLE_H_

constexpr char PAGE_STYLE[] = R"(:root {
  color-scheme: light dark;
  --page: #fdfdfb;
  --ink: #1b1b1b;
  --muted: #5c5c5c;
  --rule: #c9c9c4;
  --head: #ecece6;
  --track: #e4e4de;
  --books: #2f6f9f;
  --yen: #a4572b;
  --link: #1f5f8f;
}
@media (prefers-color-scheme: dark) {
  :root {
    --page: #16181b;
    --ink: #e6e6e3;
    --muted: #a3a3a0;
    --rule: #3b3e43;
    --head: #23262b;
    --track: #2c3036;
    --books: #6fb0e0;
    --yen: #e59a6c;
    --link: #8cc4ee;
  }
}
body {
  margin: 1.5rem auto;
  max-width: 56rem;
  padding: 0 1rem;
  background: var(--page);
  color: var(--ink);
  font-family: "Noto Sans CJK JP", "IPAPGothic", "IPAexGothic", "Hiragino Sans", "Yu Gothic",
    "Meiryo", sans-serif;
  line-height: 1.45;
}
h1 { font-size: 1.35rem; margin: 0 0 .75rem; font-weight: bold; }
h2 { font-size: 1.1rem; margin: 1.75rem 0 .5rem; font-weight: bold; }
a { color: var(--link); }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid var(--rule); padding: .2rem .5rem; }
th { text-align: left; white-space: nowrap; font-weight: bold; }
thead th, .grand th { background: var(--head); }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tfoot th, tfoot td, .total th, .total td { border-top: 2px solid var(--ink); font-weight: bold; }
.files td:first-child { overflow-wrap: anywhere; }
td.bar { width: 11rem; white-space: nowrap; }
.track { display: inline-block; vertical-align: middle; width: 8rem; height: .75rem;
  background: var(--track); }
.fill { display: block; height: 100%; background: var(--books); }
.yen .fill { background: var(--yen); }
.share { display: inline-block; min-width: 2.8rem; margin-left: .4rem; text-align: right;
  color: var(--muted); font-size: .85em; font-variant-numeric: tabular-nums; }
.steps { margin: 0 0 .4rem; font-size: .85em; }
.steps a { margin-right: .8em; white-space: nowrap; }
@media (max-width: 50rem) {
  td.bar { width: auto; }
  .track { width: 4rem; }
}
@media (max-width: 36rem) {
  body { padding: 0 .75rem; }
  table.overview, table.months, table.overview > *, table.months > * { display: block; }
  table.overview tr, table.months tr {
    display: grid;
    grid-template-columns: minmax(0, .8fr) minmax(0, 1fr) minmax(0, 1.25fr);
    border-bottom: 1px solid var(--rule);
  }
  table.overview th, table.overview td, table.months th, table.months td {
    border: 0; padding: .1rem .3rem; min-width: 0;
  }
  table.overview thead tr, table.months thead tr { background: var(--head); }
  tfoot tr, .total { border-top: 2px solid var(--ink); }
  tfoot th, tfoot td, .total th, .total td { border-top: 0; }
  table.months thead th:nth-child(4), td.bar.books { grid-column: 2; grid-row: 2; }
  table.months thead th:nth-child(5), td.bar.yen { grid-column: 3; grid-row: 2; }
  td:empty { display: none; }
  table.overview th, table.overview .num, table.months th, table.months .num {
    white-space: normal; overflow-wrap: anywhere;
  }
  td.bar { display: flex; align-items: center; }
  .track { flex: 1 1 auto; width: auto; min-width: 1rem; }
  .share { min-width: 2.6rem; margin-left: .3rem; font-size: .8em; }
  table.grand tr { display: grid; grid-template-columns: auto minmax(0, 1fr) minmax(0, 1.3fr); }
  table.grand, table.grand tbody { display: block; }
  table.grand th, table.grand td { border: 0; border-bottom: 1px solid var(--rule); }
  table.grand td:last-child { grid-column: 1 / -1; }
}
@media print {
  :root { --page: #fff; --ink: #000; --muted: #000; --rule: #000; --head: #fff; --track: #fff;
    --books: #000; --yen: #000; --link: #000; }
  body { margin: 0; max-width: none; }
  .track { border: 1px solid #000; }
  .fill { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  a { text-decoration: none; }
  .steps { display: none; }
  tfoot { display: table-row-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  section.year { break-inside: avoid; page-break-inside: avoid; }
  h2 { break-after: avoid; page-break-after: avoid; }
}
@media (forced-colors: active) {
  .track { forced-color-adjust: none; background: Canvas; border: 1px solid CanvasText; }
  .fill, .yen .fill { forced-color-adjust: none; background: CanvasText; }
}
)";

#endif  // TOTALIZER_OUTPUTS_PAGE_STYLE_H_
