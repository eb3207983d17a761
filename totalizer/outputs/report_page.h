// The report page of the tally (tqvtotal --html): one self-contained HTML5
// page in UTF-8 that shows every year of the year table at once.
//
// In order: the grand totals of the table's first box; the files read; the
// years at a glance, one row per year
//   <tr data-year="Y" data-books="N" data-yen="N">
// with the numbers of that year's total row and a bar for each scaled to
// the largest year; one section per year, newest first, <section
// id="year-Y">, with twelve month rows
//   <tr data-year="Y" data-month="M" data-books="N" data-yen="N"
//       data-book-cells="C" data-yen-cells="C">
// (the cells are the screen's 16-cell bar counts, bar_cells) and the year's
// total row; last <section id="undated">, the undated books. Y is the year
// as the table shows it (signed 16-bit, unpadded), and every number is the
// table's (year_table_view). Each bar's drawn width is the exact ratio of
// its value to its total, written as calc() of the two; its share stands
// beside it as text.
//
// The page holds one <style> element and nothing else to fetch or run: no
// script, no font, image, style sheet or link outside the page.
#ifndef TOTALIZER_OUTPUTS_REPORT_PAGE_H_
#define TOTALIZER_OUTPUTS_REPORT_PAGE_H_

#include <string>
#include <vector>

#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"

// The page of the files loaded, tallied in tally. Names are converted as
// the JSON converts them (name_as_utf8) and escaped (html_text).
// REQUIRES: setlocale(LC_CTYPE, "") has run.
std::string tally_page(const IndexedTally& tally, const std::vector<LoadedCatalogue>& files);

#endif  // TOTALIZER_OUTPUTS_REPORT_PAGE_H_
