#include "totalizer/catalogue.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/files/little_endian.h"

CatalogueRecord current_record;
char line_buffer[LINE_BUFFER_SIZE];
platform::DosFile catalogue_stream;
uint32_t amount_total = 0;

namespace {

constexpr int16_t NO_PRICE = -1;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int16_t low_16_bits(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Where each line of a record goes, line 1 first. Number lines go to lines
// of their own (line 1 to line_buffer) and are converted once all are read;
// line 6 is read and not kept.
char number_lines[RECORD_LINES + 1][LINE_BUFFER_SIZE];

char* const record_targets[RECORD_LINES] = {
    line_buffer,            current_record.text_2,  current_record.text_3,  current_record.text_4,
    current_record.text_5,  number_lines[6],        number_lines[7],        number_lines[8],
    number_lines[9],        current_record.text_10, current_record.text_11, number_lines[12],
    number_lines[13],       number_lines[14],       current_record.text_15, current_record.text_16,
    current_record.text_17, current_record.text_18, current_record.text_19,
};
constexpr bool IS_TEXT_LINE[RECORD_LINES] = {false, true,  true,  true,  true,  false, false, false, false, true,
                                             true,  false, false, false, true,  true,  true,  true,  true};
constexpr int TEXT_LINES[] = {1, 2, 3, 4, 9, 10, 14, 15, 16, 17, 18};  // where IS_TEXT_LINE holds
static_assert(LINE_BUFFER_SIZE == TEXT_SLOT_SIZE, "one size for every line of a record");

}  // namespace

int16_t read_catalogue_header(platform::DosFile& file, uint16_t& record_count) {
  char header[HEADER_SIZE];
  std::size_t got = file.read_binary(header, HEADER_SIZE);
  if (got < static_cast<std::size_t>(MAGIC_SIZE) || std::memcmp(header, CATALOGUE_MAGIC, MAGIC_SIZE) != 0) {
    return -1;
  }
  // A file that breaks off within the count is no catalogue either: the
  // editor always writes the whole header.
  if (got < static_cast<std::size_t>(HEADER_SIZE)) return -1;
  record_count = platform::get_u16_le(header + RECORD_COUNT_OFFSET);
  return 0;
}

uint32_t number_of_line(const char* line) {
  while (is_blank(*line)) ++line;
  bool negative = *line == '-';
  if (*line == '+' || *line == '-') ++line;
  uint32_t value = 0;
  for (; *line >= '0' && *line <= '9'; ++line) value = value * 10u + static_cast<uint32_t>(*line - '0');
  return negative ? 0u - value : value;
}

namespace {

// number_of_line of a line given without its LF.
uint32_t number_of_text(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end && is_blank(*at)) ++at;
  bool negative = at < end && *at == '-';
  if (at < end && (*at == '+' || *at == '-')) ++at;
  uint32_t value = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at) value = value * 10u + static_cast<uint32_t>(*at - '0');
  return negative ? 0u - value : value;
}

// number_of_text for a line of a LineRun, which may be read past its end:
// a line of one to eight digits, with or without a minus sign before them,
// is converted eight bytes at once; any other goes byte by byte.
[[gnu::always_inline]] inline uint32_t number_of_run_line(std::string_view text) {
  static_assert(platform::TextReader::LineRun::READABLE >= 9, "a sign and eight digits are read at once");
  if constexpr (std::endian::native != std::endian::little) return number_of_text(text);
  if (text.empty()) return 0;
  const char* digits = text.data();
  std::size_t length = text.size();
  const bool negative = *digits == '-';
  digits += negative;
  length -= negative;
  if (length == 0 || length > 8) return number_of_text(text);
  uint64_t word;
  std::memcpy(&word, digits, sizeof word);
  // Only the line's bytes, moved to the top of the word (the first digit
  // lowest, as they stand in memory), with '0' bytes before them.
  const unsigned shift = static_cast<unsigned>(8 - length) * 8;
  word = shift == 0 ? word : (word << shift) | (0x3030303030303030u >> (64 - shift));
  // Every byte a digit: its high nibble is 3 and adding 6 keeps it 3.
  if ((((word & 0xF0F0F0F0F0F0F0F0u) - 0x3030303030303030u) |
       (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) - 0x3030303030303030u)) != 0) {
    return number_of_text(text);
  }
  // Pairs, then fours, then all eight digits; the first digit is the most
  // significant.
  word = ((word & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  const auto value = static_cast<uint32_t>(((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);
  return negative ? 0u - value : value;
}

constexpr std::size_t PRICE_LINE = 7;  // lines counted from 0
constexpr std::size_t DATE_LINE = 12;

}  // namespace

int16_t read_prices_and_dates(int16_t most, int16_t* prices, int32_t* dates) {
  platform::TextReader::LineRuns runs;
  const std::size_t taken =
      catalogue_stream.take_line_runs(RECORD_LINES, LINE_BUFFER_SIZE, static_cast<std::size_t>(most), runs);
  if (taken == 0) {
    if (read_record() == -1) return 0;
    prices[0] = current_record.price;
    dates[0] = current_record.date;
    return 1;
  }
  uint32_t amount = amount_total;
  for (std::size_t r = 0; r < taken; ++r) {
    const platform::TextReader::LineRun run = runs.run(r);
    const int16_t price = low_16_bits(number_of_run_line(run.line(PRICE_LINE)));
    if (price != NO_PRICE) amount += static_cast<uint16_t>(price);
    prices[r] = price;
    dates[r] = static_cast<int32_t>(number_of_run_line(run.line(DATE_LINE)));
  }
  amount_total = amount;
  current_record.price = prices[taken - 1];
  current_record.date = dates[taken - 1];
  return static_cast<int16_t>(taken);
}

void strip_newline(char* text) {
  if (char* line_feed = std::strchr(text, '\n')) *line_feed = '\0';
}

int16_t read_record() {
  // Most lines at once, the rest (a long line, a stray CR, the end of a
  // block) one by one. Only line 1 is tested for the end of the data; a line
  // missing after it reads as an empty line.
  int lengths[RECORD_LINES];
  int done = catalogue_stream.read_lines(record_targets, lengths, RECORD_LINES, LINE_BUFFER_SIZE);
  if (done == 0) {
    if (catalogue_stream.read_line(line_buffer, LINE_BUFFER_SIZE) == 0) return -1;
    done = 1 + catalogue_stream.read_lines(record_targets + 1, lengths + 1, RECORD_LINES - 1, LINE_BUFFER_SIZE);
  }
  CatalogueRecord& record = current_record;
  // The text lines lose their LF; a line holds at most one, at its end, so
  // cutting there is strip_newline without the search. A line of the batch
  // always ends in its LF.
  for (int line : TEXT_LINES) {
    if (line < done) record_targets[line][lengths[line] - 1] = '\0';
  }
  for (int line = done; line < RECORD_LINES; ++line) {
    char* text = record_targets[line];
    int length = catalogue_stream.read_line(text, LINE_BUFFER_SIZE);
    if (IS_TEXT_LINE[line] && length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
  }
  record.number_1 = low_16_bits(number_of_line(line_buffer));
  record.number_7 = low_16_bits(number_of_line(number_lines[7]));
  record.price = low_16_bits(number_of_line(number_lines[8]));
  if (record.price != NO_PRICE) amount_total += static_cast<uint16_t>(record.price);
  record.number_9 = low_16_bits(number_of_line(number_lines[9]));
  record.number_12 = static_cast<int32_t>(number_of_line(number_lines[12]));
  record.date = static_cast<int32_t>(number_of_line(number_lines[13]));
  record.number_14 = low_16_bits(number_of_line(number_lines[14]));
  return 0;
}
