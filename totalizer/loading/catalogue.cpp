#include "totalizer/loading/catalogue.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/files/little_endian.h"
#include "platform/text/number_text.h"

namespace {

using platform::number_text::value_of;

int16_t low_16_bits(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Where line n of a record goes (1 to 19): line 1 to first_line, the text
// lines to their fields of record, line 6 (read and not kept) and the other
// number lines to number_lines[n].
char* line_slot(int line, CatalogueRecord& record, char* first_line,
                char (*number_lines)[LINE_BUFFER_SIZE]) {
  switch (line) {
    case 1:
      return first_line;
    case 2:
      return record.text_2;
    case 3:
      return record.text_3;
    case 4:
      return record.text_4;
    case 5:
      return record.text_5;
    case 10:
      return record.text_10;
    case 11:
      return record.text_11;
    case 15:
      return record.text_15;
    case 16:
      return record.text_16;
    case 17:
      return record.text_17;
    case 18:
      return record.text_18;
    case 19:
      return record.text_19;
    default:
      return number_lines[line];
  }
}
bool is_text_line(int line) {
  return (line >= 2 && line <= 5) || line == 10 || line == 11 || line >= 15;
}
static_assert(LINE_BUFFER_SIZE == TEXT_SLOT_SIZE, "one size for every line of a record");

// The number of a line (value_of) for a line that may be read past its end
// (LineRuns::READABLE bytes from its start): a line of one to eight digits,
// with or without a minus sign before them, is converted eight bytes at
// once; any other goes through value_of.
[[gnu::always_inline]] inline uint32_t number_of_run_line(std::string_view text) {
  static_assert(platform::TextReader::LineRuns::READABLE >= 9,
                "a sign and eight digits are read at once");
  if constexpr (std::endian::native != std::endian::little) return value_of(text);
  const char* digits = text.data();
  std::size_t length = text.size();
  const bool negative = length != 0 && *digits == '-';
  digits += negative;
  length -= negative;
  if (length - 1 >= 8) return length == 0 && !negative ? 0 : value_of(text);
  uint64_t word;
  std::memcpy(&word, digits, sizeof word);
  // The line's bytes moved to the top of the word (the first digit lowest,
  // as they stand in memory), each digit made its value and the bytes below
  // them zero: leading zeros.
  const unsigned shift = static_cast<unsigned>(8 - length) * 8;
  word = (word << shift) ^ (0x3030303030303030u << shift);
  // Every byte a digit: below 10, which adding 0x76 keeps below 0x80.
  if ((((word + 0x7676767676767676u) | word) & 0x8080808080808080u) != 0) return value_of(text);
  // Pairs, then fours, then all eight digits; the first digit is the most
  // significant.
  word = ((word * 2561) >> 8) & 0x00FF00FF00FF00FFu;
  word = ((word * 6553601) >> 16) & 0x0000FFFF0000FFFFu;
  const auto value = static_cast<uint32_t>((word * 42949672960001u) >> 32);
  return negative ? 0u - value : value;
}

}  // namespace

int16_t read_catalogue_header(platform::CatalogueFile& file, uint16_t& record_count) {
  char header[HEADER_SIZE];
  std::size_t got = file.read_binary(header, HEADER_SIZE);
  if (got < static_cast<std::size_t>(MAGIC_SIZE) ||
      std::memcmp(header, CATALOGUE_MAGIC, MAGIC_SIZE) != 0) {
    return -1;
  }
  // A file that breaks off within the count is no catalogue either: the
  // editor always writes the whole header.
  if (got < static_cast<std::size_t>(HEADER_SIZE)) return -1;
  record_count = platform::get_u16_le(header + RECORD_COUNT_OFFSET);
  return 0;
}

void strip_newline(char* text) {
  if (char* line_feed = std::strchr(text, '\n')) *line_feed = '\0';
}

int16_t read_record(platform::CatalogueFile& file, CatalogueRecord& record, char* first_line,
                    uint32_t& amount) {
  // The number lines of the record, each in a line of its own, by line
  // number; they are converted once the whole record is read.
  char number_lines[RECORD_LINES + 1][LINE_BUFFER_SIZE];
  // Only line 1 is tested for the end of the data; a line missing after it
  // reads as an empty line.
  if (file.read_line(first_line, LINE_BUFFER_SIZE) == 0) return -1;
  for (int line = 2; line <= RECORD_LINES; ++line) {
    char* slot = line_slot(line, record, first_line, number_lines);
    file.read_line(slot, LINE_BUFFER_SIZE);
    if (is_text_line(line)) strip_newline(slot);
  }
  record.number_1 = low_16_bits(value_of(first_line));
  record.number_7 = low_16_bits(value_of(number_lines[7]));
  record.price = low_16_bits(value_of(number_lines[PRICE_LINE]));
  amount += price_value(record.price);
  record.number_9 = low_16_bits(value_of(number_lines[9]));
  record.number_12 = static_cast<int32_t>(value_of(number_lines[12]));
  record.date = static_cast<int32_t>(value_of(number_lines[DATE_LINE]));
  record.number_14 = low_16_bits(value_of(number_lines[14]));
  return 0;
}

int16_t read_prices_and_dates(platform::CatalogueFile& file, int16_t most, int16_t* prices,
                              int32_t* dates, uint32_t& amount_read) {
  platform::TextReader::LineRuns runs;
  const std::size_t taken =
      file.take_line_runs(RECORD_LINES, LINE_BUFFER_SIZE, static_cast<std::size_t>(most), runs);
  if (taken == 0) {
    // A record that needs a byte-by-byte look goes through read_record.
    CatalogueRecord one;
    char first_line[LINE_BUFFER_SIZE];
    if (read_record(file, one, first_line, amount_read) == -1) return 0;
    prices[0] = one.price;
    dates[0] = one.date;
    return 1;
  }
  platform::TextReader::LineRuns record = runs;  // from the first line of record r on
  uint32_t amount = amount_read;
  for (std::size_t r = 0; r < taken; ++r) {
    // The record's line n (counted from 1) is line n - 1 of record.
    prices[r] = low_16_bits(number_of_run_line(record.line(PRICE_LINE - 1)));
    amount += price_value(prices[r]);
    dates[r] = static_cast<int32_t>(number_of_run_line(record.line(DATE_LINE - 1)));
    record = record.from(RECORD_LINES);
  }
  amount_read = amount;
  return static_cast<int16_t>(taken);
}
