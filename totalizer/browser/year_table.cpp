// The year table: its 23 lines worked out as Shift-JIS strings, and their
// drawing on the console. On the PC-98 screen every box character and every
// kanji takes two columns, so each line of both boxes is 78 columns wide.
#include <cstdio>
#include <span>

#include "platform/text/format.h"
#include "totalizer/browser/console.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/tally/tally.h"
#include "totalizer/texts.h"
#include "version.h"

namespace {

constexpr int BAR_CELLS = 16;

// The widths of the segments of the border lines, in box characters: of the
// grand-total box (name, books, yen, years), and of the month table (name,
// books, yen, the two bars of BAR_CELLS / 2 characters).
constexpr int GRAND_TOTAL_SEGMENTS[] = {4, 6, 6, 17};
constexpr int MONTH_TABLE_SEGMENTS[] = {4, 6, 6, BAR_CELLS / 2, BAR_CELLS / 2};

// The box characters of one kind of border line.
struct BorderKind {
  const char* left;
  const char* fill;
  const char* joint;
  const char* right;
};
constexpr BorderKind TOP_BORDER = {texts::TOP_LEFT, texts::HEAVY_H, texts::TOP_JOINT,
                                   texts::TOP_RIGHT};
constexpr BorderKind BOTTOM_BORDER = {texts::BOTTOM_LEFT, texts::HEAVY_H, texts::BOTTOM_JOINT,
                                      texts::BOTTOM_RIGHT};
constexpr BorderKind HEAVY_RULE = {texts::HEAVY_LEFT_JOINT, texts::HEAVY_H, texts::HEAVY_CROSS,
                                   texts::HEAVY_RIGHT_JOINT};
constexpr BorderKind LIGHT_RULE = {texts::LIGHT_LEFT_JOINT, texts::LIGHT_H, texts::LIGHT_CROSS,
                                   texts::LIGHT_RIGHT_JOINT};

// A border line: two blanks, the left corner, then the segments (each of
// width fill characters) with a joint between them, and the right corner.
std::string border(const BorderKind& kind, std::span<const int> segments) {
  std::string line = "  ";
  line += kind.left;
  bool first = true;
  for (int width : segments) {
    if (!first) line += kind.joint;
    first = false;
    for (int i = 0; i < width; ++i) line += kind.fill;
  }
  line += kind.right;
  return line;
}

// The year of a year_index entry: the key of the cell it names over 100, its
// low 16 bits taken as a signed number.
int16_t year_of_entry(const IndexedTally& tally, int entry) {
  const auto cell = static_cast<std::size_t>(tally.years.entries[static_cast<std::size_t>(entry)]);
  const uint32_t year = tally.tally.table[cell].key / 100u;
  return static_cast<int16_t>(static_cast<uint16_t>(year));
}

std::string month_row(const YearTableView& view, int k) {
  std::string row =
      platform::format(texts::MONTH_ROW_FORMAT, k + 1, static_cast<long>(view.slots.month_count[k]),
                       static_cast<long>(view.slots.month_amount[k]));
  row += bar_text(view.slots.month_count[k], static_cast<uint32_t>(view.total_count));
  row += texts::LIGHT_V;
  row += bar_text(view.slots.month_amount[k], view.total_amount);
  row += texts::HEAVY_V;
  return row;
}

}  // namespace

YearTableView year_table_view(const IndexedTally& tally, int16_t undated, int16_t position) {
  YearTableView view{};
  view.undated = undated != 0;
  const int16_t year_count = tally.years.year_count;
  view.has_years = year_count >= 1;
  if (view.has_years) {
    view.first_year = year_of_entry(tally, 1);
    view.last_year = year_of_entry(tally, year_count);
  }
  view.shown_year = year_of_entry(tally, position);
  view.records_total = tally.tally.records_total;
  view.amount_total = tally.tally.amount_total;
  view.slots = month_slots_of(tally, position);
  if (view.undated) {
    // The undated tally's count starts at 1, one above its books.
    view.total_count = static_cast<int32_t>(view.slots.month_count[0]) - 1;
    view.total_amount = view.slots.month_amount[0];
  } else {
    for (int k = 0; k < 12; ++k) {
      view.total_count += view.slots.month_count[k];
      view.total_amount += view.slots.month_amount[k];
    }
  }
  return view;
}

int bar_cells(int64_t value, uint32_t total) {
  if (total == 0 || value <= 0) return 0;
  // Integer form of the share: exact for 0 <= value <= total.
  int64_t cells = value * BAR_CELLS / static_cast<int64_t>(total);
  return cells > BAR_CELLS ? BAR_CELLS : static_cast<int>(cells);
}

std::string bar_text(int64_t value, uint32_t total) {
  int filled = bar_cells(value, total);
  std::string bar(static_cast<size_t>(filled), '*');
  bar.append(static_cast<size_t>(BAR_CELLS - filled), ' ');
  return bar;
}

std::vector<std::string> year_table_lines(const YearTableView& view, std::string_view line_end) {
  std::vector<std::string> lines;
  lines.reserve(22);
  lines.push_back(platform::format(texts::TABLE_TITLE_FORMAT, TOVIX_VERSION));
  lines.push_back(border(TOP_BORDER, GRAND_TOTAL_SEGMENTS));
  if (view.has_years) {
    lines.push_back(
        platform::format(texts::GRAND_TOTAL_FORMAT, static_cast<long>(view.records_total),
                         static_cast<long>(view.amount_total), view.first_year, view.last_year));
  } else {
    lines.push_back(platform::format(texts::GRAND_TOTAL_NO_YEARS_FORMAT,
                                     static_cast<long>(view.records_total),
                                     static_cast<long>(view.amount_total)));
  }
  lines.push_back(border(BOTTOM_BORDER, GRAND_TOTAL_SEGMENTS));
  lines.push_back(border(TOP_BORDER, MONTH_TABLE_SEGMENTS));
  lines.push_back(view.undated ? std::string(texts::UNDATED_HEADER)
                               : platform::format(texts::YEAR_HEADER_FORMAT, view.shown_year));
  lines.push_back(border(HEAVY_RULE, MONTH_TABLE_SEGMENTS));
  for (int k = 0; k < 12; ++k)
    lines.push_back(view.undated ? std::string(texts::UNDATED_MONTH_ROW) : month_row(view, k));
  lines.push_back(border(LIGHT_RULE, MONTH_TABLE_SEGMENTS));
  lines.push_back(platform::format(texts::TOTAL_ROW_FORMAT, static_cast<long>(view.total_count),
                                   static_cast<long>(view.total_amount)));
  lines.push_back(border(BOTTOM_BORDER, MONTH_TABLE_SEGMENTS));
  for (std::string& line : lines) line += line_end;
  return lines;
}

std::string key_help_line(std::string_view line_end) {
  std::string line = texts::KEY_HELP;
  line += line_end;
  return line;
}

void draw_year_table(const IndexedTally& tally, int16_t undated, int16_t position) {
  const YearTableView view = year_table_view(tally, undated, position);
  clear_screen();
  // The console's line feed keeps the column, hence "\n\r".
  for (const std::string& line : year_table_lines(view, "\n\r")) console_printf("%s", line.c_str());
  console_printf("%s", key_help_line("\n\r").c_str());
}
