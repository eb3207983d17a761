// The year table: its 23 lines worked out as Shift-JIS strings, and their
// drawing on the console. On the PC-98 screen every box character and every
// kanji takes two columns, so each line of both boxes is 78 columns wide.
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "platform/text/format.h"
#include "totalizer/catalogue.h"
#include "totalizer/console.h"
#include "totalizer/driver.h"
#include "totalizer/revision.h"
#include "totalizer/tally.h"
#include "totalizer/year_view.h"

namespace {

constexpr const char* VERSION = REVISION;
constexpr int BAR_CELLS = 16;

// PC-98 box-drawing characters: U+2500 + n is Shift-JIS 0x86, 0xA2 + n.
constexpr const char* LIGHT_H = "\x86\xa2";           // ─
constexpr const char* HEAVY_H = "\x86\xa3";           // ━
constexpr const char* LIGHT_V = "\x86\xa4";           // │
constexpr const char* HEAVY_V = "\x86\xa5";           // ┃
constexpr const char* TOP_LEFT = "\x86\xb1";          // ┏
constexpr const char* TOP_RIGHT = "\x86\xb5";         // ┓
constexpr const char* BOTTOM_LEFT = "\x86\xb9";       // ┗
constexpr const char* BOTTOM_RIGHT = "\x86\xbd";      // ┛
constexpr const char* LIGHT_LEFT_JOINT = "\x86\xc2";  // ┠
constexpr const char* HEAVY_LEFT_JOINT = "\x86\xc5";  // ┣
constexpr const char* LIGHT_RIGHT_JOINT = "\x86\xca"; // ┨
constexpr const char* HEAVY_RIGHT_JOINT = "\x86\xcd"; // ┫
constexpr const char* TOP_JOINT = "\x86\xd1";         // ┯
constexpr const char* BOTTOM_JOINT = "\x86\xd9";      // ┷
constexpr const char* LIGHT_CROSS = "\x86\xde";       // ┼
constexpr const char* HEAVY_CROSS = "\x86\xe1";       // ┿

// Title: "             ┈┈ Tessaquilvaran Rev %s  --- TQV Data Totalizer ┈┈"
constexpr const char* TITLE_FORMAT =
    "             \x86\xaa\x86\xaa Tessaquilvaran Rev %s  --- TQV Data Totalizer \x86\xaa\x86\xaa";
// "  ┃ 総  計 │  %6ld 冊 │  %6ld 円 │    %4d 年   ～   %4d 年まで    ┃"
constexpr const char* GRAND_TOTAL_FORMAT =
    "  \x86\xa5 \x91\x8d  \x8c\x76 \x86\xa4  %6ld \x8d\xfb \x86\xa4  %6ld \x89\x7e \x86\xa4"
    "    %4d \x94\x4e   \x81\x60   %4d \x94\x4e\x82\xdc\x82\xc5    \x86\xa5";
// Without a dated book there are no years to name:
// "  ┃ 総  計 │  %6ld 冊 │  %6ld 円 │    ---- 年   ～   ---- 年まで    ┃"
constexpr const char* GRAND_TOTAL_NO_YEARS_FORMAT =
    "  \x86\xa5 \x91\x8d  \x8c\x76 \x86\xa4  %6ld \x8d\xfb \x86\xa4  %6ld \x89\x7e \x86\xa4"
    "    ---- \x94\x4e   \x81\x60   ---- \x94\x4e\x82\xdc\x82\xc5    \x86\xa5";
// "  ┃ %4d年 │   冊  数   │   金  額   │    冊数割合    │    金額割合    ┃"
constexpr const char* YEAR_HEADER_FORMAT =
    "  \x86\xa5 %4d\x94\x4e \x86\xa4   \x8d\xfb  \x90\x94   \x86\xa4   \x8b\xe0  \x8a\x7a   \x86\xa4"
    "    \x8d\xfb\x90\x94\x8a\x84\x8d\x87    \x86\xa4    \x8b\xe0\x8a\x7a\x8a\x84\x8d\x87    \x86\xa5";
// "  ┃ 不  明 │   冊  数   │   金  額   │    --------    │    --------    ┃"
constexpr const char* UNDATED_HEADER =
    "  \x86\xa5 \x95\x73  \x96\xbe \x86\xa4   \x8d\xfb  \x90\x94   \x86\xa4   \x8b\xe0  \x8a\x7a   \x86\xa4"
    "    --------    \x86\xa4    --------    \x86\xa5";
// Month row, first piece: "  ┃  %2d 月 │  %6ld 冊 │  %6ld 円 │"
constexpr const char* MONTH_ROW_FORMAT =
    "  \x86\xa5  %2d \x8c\x8e \x86\xa4  %6ld \x8d\xfb \x86\xa4  %6ld \x89\x7e \x86\xa4";
// "  ┃  -- 月 │  ------ 冊 │  ------ 円 │                │                ┃"
constexpr const char* UNDATED_MONTH_ROW =
    "  \x86\xa5  -- \x8c\x8e \x86\xa4  ------ \x8d\xfb \x86\xa4  ------ \x89\x7e \x86\xa4"
    "                \x86\xa4                \x86\xa5";
// "  ┃    計  │  %6ld 冊 │  %6ld 円 │                │                ┃"
constexpr const char* TOTAL_ROW_FORMAT =
    "  \x86\xa5    \x8c\x76  \x86\xa4  %6ld \x8d\xfb \x86\xa4  %6ld \x89\x7e \x86\xa4"
    "                \x86\xa4                \x86\xa5";
// "      [↑] 前年度  ,  [↓] 次年度  ,  [p] ファイル出力  ,  [ESC/RET] 終了"
constexpr const char* KEY_HELP =
    "      [\x81\xaa] \x91\x4f\x94\x4e\x93\x78  ,  [\x81\xab] \x8e\x9f\x94\x4e\x93\x78  ,  "
    "[p] \x83\x74\x83\x40\x83\x43\x83\x8b\x8f\x6f\x97\xcd  ,  [ESC/RET] \x8f\x49\x97\xb9";


// A border line: two blanks, the left corner, then the segments (each of
// width fill characters) with a joint between them, and the right corner.
std::string border(const char* left, const char* fill, const char* joint,
                   const char* right, std::initializer_list<int> segments) {
  std::string line = "  ";
  line += left;
  bool first = true;
  for (int width : segments) {
    if (!first) line += joint;
    first = false;
    for (int i = 0; i < width; ++i) line += fill;
  }
  line += right;
  return line;
}

// The year of a YearIndex entry: the key of the cell it names over 100, its
// low 16 bits taken as a signed number.
int16_t year_of_entry(int entry) {
  uint32_t year = TallyTable[YearIndex[entry]].key / 100u;
  return static_cast<int16_t>(static_cast<uint16_t>(year));
}

std::string month_row(const YearTableView& view, int k) {
  std::string row = platform::format(MONTH_ROW_FORMAT, k + 1,
                           static_cast<long>(view.slots.month_count[k]),
                           static_cast<long>(view.slots.month_amount[k]));
  row += bar_text(view.slots.month_count[k], static_cast<uint32_t>(view.total_count));
  row += LIGHT_V;
  row += bar_text(view.slots.month_amount[k], view.total_amount);
  row += HEAVY_V;
  return row;
}

}  // namespace

YearTableView year_table_view(int16_t undated, int16_t position) {
  YearTableView view{};
  view.undated = undated != 0;
  view.has_years = year_count >= 1;
  if (view.has_years) {
    view.first_year = year_of_entry(1);
    view.last_year = year_of_entry(year_count);
  }
  view.shown_year = year_of_entry(position);
  view.records_total = records_total;
  view.amount_total = amount_total;
  view.slots = month_slots;
  if (view.undated) {
    // The undated tally's count starts at 1, one above its books.
    view.total_count = static_cast<int32_t>(month_slots.month_count[0]) - 1;
    view.total_amount = month_slots.month_amount[0];
  } else {
    for (int k = 0; k < 12; ++k) {
      view.total_count += month_slots.month_count[k];
      view.total_amount += month_slots.month_amount[k];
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

std::vector<std::string> year_table_lines(const YearTableView& view,
                                          std::string_view line_end) {
  std::vector<std::string> lines;
  lines.reserve(22);
  lines.push_back(platform::format(TITLE_FORMAT, VERSION));
  lines.push_back(border(TOP_LEFT, HEAVY_H, TOP_JOINT, TOP_RIGHT, {4, 6, 6, 17}));
  if (view.has_years) {
    lines.push_back(platform::format(GRAND_TOTAL_FORMAT, static_cast<long>(view.records_total),
                           static_cast<long>(view.amount_total), view.first_year,
                           view.last_year));
  } else {
    lines.push_back(platform::format(GRAND_TOTAL_NO_YEARS_FORMAT, static_cast<long>(view.records_total),
                           static_cast<long>(view.amount_total)));
  }
  lines.push_back(border(BOTTOM_LEFT, HEAVY_H, BOTTOM_JOINT, BOTTOM_RIGHT, {4, 6, 6, 17}));
  lines.push_back(border(TOP_LEFT, HEAVY_H, TOP_JOINT, TOP_RIGHT, {4, 6, 6, 8, 8}));
  lines.push_back(view.undated ? std::string(UNDATED_HEADER)
                               : platform::format(YEAR_HEADER_FORMAT, view.shown_year));
  lines.push_back(
      border(HEAVY_LEFT_JOINT, HEAVY_H, HEAVY_CROSS, HEAVY_RIGHT_JOINT, {4, 6, 6, 8, 8}));
  for (int k = 0; k < 12; ++k)
    lines.push_back(view.undated ? std::string(UNDATED_MONTH_ROW) : month_row(view, k));
  lines.push_back(
      border(LIGHT_LEFT_JOINT, LIGHT_H, LIGHT_CROSS, LIGHT_RIGHT_JOINT, {4, 6, 6, 8, 8}));
  lines.push_back(platform::format(TOTAL_ROW_FORMAT, static_cast<long>(view.total_count),
                         static_cast<long>(view.total_amount)));
  lines.push_back(border(BOTTOM_LEFT, HEAVY_H, BOTTOM_JOINT, BOTTOM_RIGHT, {4, 6, 6, 8, 8}));
  for (std::string& line : lines) line += line_end;
  return lines;
}

std::string key_help_line(std::string_view line_end) {
  std::string line = KEY_HELP;
  line += line_end;
  return line;
}

void draw_year_table(int16_t undated, int16_t position) {
  YearTableView view = year_table_view(undated, position);
  clear_screen();
  // The console's line feed keeps the column, hence "\n\r".
  for (const std::string& line : year_table_lines(view, "\n\r"))
    console_printf("%s", line.c_str());
  console_printf("%s", key_help_line("\n\r").c_str());
}
