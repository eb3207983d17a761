// The catalogue file as the totalizer reads it: the header, and the record
// reader that turns the next 19 text lines into a CatalogueRecord.
//
// File layout (integers little-endian):
//   offset  0, 17 bytes  magic         "Tessaquilvaran1.3", no terminator
//   offset 17,  2 bytes  record_count  unsigned 16-bit
//   offset 19, the rest  records       record_count records of 19 text lines
// The header is read in binary; the records in text mode (CR bytes dropped,
// Ctrl-Z ends the data), Shift-JIS text.
#ifndef TOTALIZER_LOADING_CATALOGUE_H_
#define TOTALIZER_LOADING_CATALOGUE_H_

#include <cstdint>
#include <string_view>

#include "platform/files/catalogue_file.h"
#include "totalizer/tally/month_tally.h"

constexpr int MAGIC_SIZE = 17;
constexpr char CATALOGUE_MAGIC[MAGIC_SIZE + 1] = "Tessaquilvaran1.3";
constexpr int RECORD_COUNT_OFFSET = MAGIC_SIZE;
constexpr int RECORD_COUNT_SIZE = 2;
constexpr int RECORDS_OFFSET = RECORD_COUNT_OFFSET + RECORD_COUNT_SIZE;  // 19
constexpr int HEADER_SIZE = RECORDS_OFFSET;
constexpr int RECORD_LINES = 19;

// A line is read with at most 79 bytes: a line of up to 78 characters and
// its LF whole, a longer one in pieces of 79 bytes, each a line of its own.
constexpr int LINE_BUFFER_SIZE = 80;

// A text field. The editor keeps up to 63 characters; a longer line (up to
// a whole 79-byte piece) is kept whole rather than cut.
constexpr int TEXT_SLOT_SIZE = LINE_BUFFER_SIZE;

// One record, its fields in line order. Line 6 is read and not kept. Only
// price and date are used by the totalizer.
struct CatalogueRecord {
  int16_t number_1;             // line 1
  char text_2[TEXT_SLOT_SIZE];  // lines 2 to 5
  char text_3[TEXT_SLOT_SIZE];
  char text_4[TEXT_SLOT_SIZE];
  char text_5[TEXT_SLOT_SIZE];
  int16_t number_7;              // line 7
  int16_t price;                 // line 8: yen; NO_PRICE (also read from "65535") means none
  int16_t number_9;              // line 9
  char text_10[TEXT_SLOT_SIZE];  // lines 10 and 11
  char text_11[TEXT_SLOT_SIZE];
  int32_t number_12;             // line 12
  int32_t date;                  // line 13: YYYYMMDD; 0 when undated
  int16_t number_14;             // line 14
  char text_15[TEXT_SLOT_SIZE];  // lines 15 to 19
  char text_16[TEXT_SLOT_SIZE];
  char text_17[TEXT_SLOT_SIZE];
  char text_18[TEXT_SLOT_SIZE];
  char text_19[TEXT_SLOT_SIZE];
};

// The record lines that the tally reads, numbered from 1 as in the record.
constexpr int PRICE_LINE = 8;
constexpr int DATE_LINE = 13;

// Reads the header of file (open, at its start) in binary. Returns 0 and
// sets record_count when the file begins with the magic and holds the whole
// record count; -1 when the magic differs or the file ends within the header.
int16_t read_catalogue_header(platform::CatalogueFile& file, uint16_t& record_count);

// Reads the next record of file (open, past its header) into record, line
// by line (line 1 into first_line, LINE_BUFFER_SIZE bytes; every field of
// record overwritten), and adds its price_value to amount. Returns 0 when a
// record was read; -1, changing nothing, when the data ends before the first
// line of a record. Lines missing at the end of the data read as empty
// lines: number 0, text "".
int16_t read_record(platform::CatalogueFile& file, CatalogueRecord& record, char* first_line,
                    uint32_t& amount);

// read_record for the tally, several records at a time: reads up to most
// records (at least one) of file as read_record would read them one after
// the other, with the same amount and the same lines taken, and stores the
// price and the date of record k in prices[k] and dates[k]. Returns how many
// it read; 0 when the data ends before the first line of a record. Records
// whose lines need no byte-by-byte look are read in place; any other record
// goes through read_record alone. Each thread that loads reads its own file
// through this. REQUIRES: most >= 1; prices and dates hold most entries.
int16_t read_prices_and_dates(platform::CatalogueFile& file, int16_t most, int16_t* prices,
                              int32_t* dates, uint32_t& amount);

// Replaces the first LF of text by the terminating zero; text without LF is
// left unchanged.
void strip_newline(char* text);

#endif  // TOTALIZER_LOADING_CATALOGUE_H_
