// The one style sheet of the report page, written into its <style>
// element: the light look, the dark look of a browser that prefers it, and
// the print look (black on white, a year's table kept on one page, the bars
// drawn as outlines filled in black so that they print in black and white).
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
  font-family: "IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "Hiragino Sans", "Yu Gothic",
    "Meiryo", sans-serif;
  line-height: 1.45;
}
h1 { font-size: 1.35rem; margin: 0 0 .75rem; }
h2 { font-size: 1.1rem; margin: 1.75rem 0 .5rem; }
a { color: var(--link); }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid var(--rule); padding: .2rem .5rem; }
thead th, .grand th { background: var(--head); font-weight: 600; }
th { text-align: left; white-space: nowrap; }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tfoot th, tfoot td, .total th, .total td { border-top: 2px solid var(--ink); font-weight: 600; }
.files td:first-child { overflow-wrap: anywhere; }
td.bar { width: 11rem; white-space: nowrap; }
.track { display: inline-block; vertical-align: middle; width: 8rem; height: .75rem;
  background: var(--track); }
.fill { display: block; height: 100%; background: var(--books); }
.yen .fill { background: var(--yen); }
.share { display: inline-block; min-width: 2.8rem; margin-left: .4rem; text-align: right;
  color: var(--muted); font-size: .85em; font-variant-numeric: tabular-nums; }
.back { margin: .4rem 0 0; font-size: .85em; }
@media print {
  :root { --page: #fff; --ink: #000; --muted: #000; --rule: #000; --head: #fff; --track: #fff;
    --books: #000; --yen: #000; --link: #000; }
  body { margin: 0; max-width: none; }
  .track { border: 1px solid #000; }
  .fill { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  a { text-decoration: none; }
  .back { display: none; }
  section.year { break-inside: avoid; page-break-inside: avoid; }
  h2 { break-after: avoid; page-break-after: avoid; }
}
)";

#endif  // TOTALIZER_OUTPUTS_PAGE_STYLE_H_
