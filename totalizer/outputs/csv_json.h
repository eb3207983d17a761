// The tally as data for spreadsheets and scripts: the cells of the month
// tally table as CSV or JSON text, ASCII and UTF-8 (never Shift-JIS).
//
// A cell's year is its key / 100 and its month its key modulo 100, both in
// full (unsigned 32-bit), so the cells of year 0 and those whose month part
// is 0 or above 12 are written too, as they are. Counts and amounts are
// those the table shows: a cell's count, its amount as the unsigned 32-bit
// sum; for the undated cell the number of undated books (its count less 1).
#ifndef TOTALIZER_OUTPUTS_CSV_JSON_H_
#define TOTALIZER_OUTPUTS_CSV_JSON_H_

#include <string>
#include <vector>

#include "totalizer/loading/load_catalogues.h"
#include "totalizer/tally/tally.h"

// RFC 4180 with LF line ends: the header line "year,month,books,yen", then
// one line per cell in table order; the undated cell, first, with year and
// month empty (",,BOOKS,YEN"), the dated cells after it in ascending order.
// REQUIRES: the table is sorted (sort_tallies).
std::string tally_csv(const Tally& tally);

// One JSON object, keys in this order (docs/tally.schema.json):
//   "format"    the version of this form, 1
//   "revision"  the totalizer's revision, a string
//   "files"     [{"name": the name as typed (name_as_utf8), "records": the
//               header's record count}, ...] in command-line order
//   "months"    [{"year", "month", "books", "yen"}, ...]: the dated cells, as
//               the CSV lines after the undated one
//   "undated"   {"books", "yen"}: the undated books
//   "total"     {"books": records_total, "yen": amount_total}: the grand
//               totals of the table's first box
// Numbers are non-negative integers; the text ends with a line feed.
// REQUIRES: the table is sorted (sort_tallies).
std::string tally_json(const Tally& tally, const std::vector<LoadedCatalogue>& files);

#endif  // TOTALIZER_OUTPUTS_CSV_JSON_H_
