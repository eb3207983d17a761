// The month tally: one cell per calendar month met in the loaded catalogues,
// cell 0 for the undated books, and the index of the first cell of each year.
// All state is program-wide; the driver resets it, loading fills it, the
// browser, the table and the export only read it.
#ifndef TOTALIZER_TALLY_TALLY_H_
#define TOTALIZER_TALLY_TALLY_H_

#include <cstdint>
#include <string>

#include "totalizer/tally/month_tally.h"

constexpr int YEAR_INDEX_SIZE = 400;

extern MonthTally* tally_table;  // heap array of exactly tally_count cells
extern int16_t tally_count;
extern int16_t year_index[YEAR_INDEX_SIZE];  // entry 0 is 0; 1..year_count first cells
extern int16_t year_count;

// Resets the table to the single undated cell {0, 0, 1} and every year_index
// entry to -1. Returns 0, or -1 when the first allocation fails.
int16_t reset_tally();

// Reads up to count records through read_prices_and_dates (read_record with
// only price and date kept) from catalogue_stream (fewer when the file ends
// first) and adds each to the table by the rule of add_to_tally (with
// tally_count cells and the record's month key), or as a new last cell when
// no cell has the key; current_record then holds the price and date of the
// last record read (its other fields as read_record left them). Returns
// tally_count. A failed growth of the table ends the run through
// fail(FailKind::NO_MEMORY) (a failure of the index's own memory throws
// std::bad_alloc), and a table that cannot take the record through
// fail_at_limit: a new month key when it holds 32767 cells already
// (tally_count is 16-bit); the line after the message names file.
int16_t tally_records(int16_t count, const std::string& file = "");

// Adds current_record's price_value and one book to the cell with key among
// the first cells cells. Returns 0, or -1 (nothing changed) when no cell has
// key. Ends the run through fail_at_limit when that cell holds 32767 books
// already (count is 16-bit). (Looks the key up in a hash index of the
// table, not cell by cell; the result is that of the search from cell 0.)
// REQUIRES: the table was set up by reset_tally and grown by tally_records.
int16_t add_to_tally(int16_t cells, uint32_t key);

// What merge_file_tally met: the limit reached (its text for the line
// after the memory message), or memory exhausted; neither when merged.
struct MergeResult {
  const char* limit;
  bool out_of_memory;
};

// Adds the records of one file loaded on its own (FileTally, its cells'
// books and yen) to the table, new months as new last cells in the order
// the file met them: the table that tally_records on the file would have
// made. When adding its records one by one would reach a limit (a 32768th
// cell, a 32768th book in a month), changes nothing and says which limit
// the first record to reach one reached; when the table cannot grow,
// changes nothing and says so. Never ends the run.
struct FileTally;
MergeResult merge_file_tally(const FileTally& part);

// The number of distinct years above 0 among the first cells cells, sorted or
// not. The year_index holds YEAR_INDEX_SIZE - 1 of them.
int32_t count_years(int16_t cells);

// Sort order of the table: 1, -1 or 0 as a's key is greater, smaller or equal
// (keys compared unsigned).
int compare_tallies(const void* a, const void* b);

// Sorts the first tally_count cells by compare_tallies.
void sort_tallies();

// REQUIRES: the first cells cells are sorted. Fills year_index and year_count.
// Years are compared in 32 bits, so a year above 32767 gets one entry like any
// other. Entries past the last of year_index are never written: at most
// YEAR_INDEX_SIZE - 1 years are indexed (the driver refuses more).
void build_year_index(int16_t cells);

#endif  // TOTALIZER_TALLY_TALLY_H_
