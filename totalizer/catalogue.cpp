#include "totalizer/catalogue.h"

#include <cstring>

#include "platform/little_endian.h"

CatalogueRecord current_record;
char line_buffer[LINE_BUFFER_SIZE];
platform::DosFile catalogue_stream;
uint32_t amount_total = 0;

namespace {

constexpr int16_t NO_PRICE = -1;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int16_t low_16_bits(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Reads the next line into line_buffer and converts it.
uint32_t read_number_line() {
  catalogue_stream.read_line(line_buffer, LINE_BUFFER_SIZE);
  return number_of_line(line_buffer);
}

// Reads the next line into a text slot and cuts its LF. A line read holds
// at most one LF, at its end, so cutting there is strip_newline without the
// search.
void read_text_line(char* slot) {
  int length = catalogue_stream.read_line(slot, TEXT_SLOT_SIZE);
  if (length > 0 && slot[length - 1] == '\n') slot[length - 1] = '\0';
}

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

void strip_newline(char* text) {
  if (char* line_feed = std::strchr(text, '\n')) *line_feed = '\0';
}

int16_t read_record() {
  if (catalogue_stream.read_line(line_buffer, LINE_BUFFER_SIZE) == 0) return -1;
  CatalogueRecord& record = current_record;
  record.number_1 = low_16_bits(number_of_line(line_buffer));
  read_text_line(record.text_2);
  read_text_line(record.text_3);
  read_text_line(record.text_4);
  read_text_line(record.text_5);
  catalogue_stream.read_line(line_buffer, LINE_BUFFER_SIZE);  // line 6 is not kept
  record.number_7 = low_16_bits(read_number_line());
  record.price = low_16_bits(read_number_line());
  if (record.price != NO_PRICE) amount_total += static_cast<uint16_t>(record.price);
  record.number_9 = low_16_bits(read_number_line());
  read_text_line(record.text_10);
  read_text_line(record.text_11);
  record.number_12 = static_cast<int32_t>(read_number_line());
  record.date = static_cast<int32_t>(read_number_line());
  record.number_14 = low_16_bits(read_number_line());
  read_text_line(record.text_15);
  read_text_line(record.text_16);
  read_text_line(record.text_17);
  read_text_line(record.text_18);
  read_text_line(record.text_19);
  return 0;
}
