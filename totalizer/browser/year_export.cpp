// The table file of the p key: the screen's first 22 lines as a DOS text
// file (CR LF), replaced whole so that an older table of that name is never
// left empty or half-written.
#include <unistd.h>

#include <cstdio>

#include "platform/files/file_replace.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/console_out.h"
#include "platform/terminal/display.h"
#include "platform/text/sjis.h"
#include "totalizer/browser/console.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/texts.h"

namespace {

// The notice of a failed export stands at the start of line 24, below the
// key help: a bell, NOTICE_INDENT blanks, the opening EXPORT_FAILED, then as
// much of the reason as fits before the screen's last column (a character
// there would scroll the table). A Shift-JIS text takes a column a byte.
constexpr int SCREEN_COLUMNS = 80;
constexpr int NOTICE_INDENT = 6;
constexpr size_t REASON_COLUMNS =
    SCREEN_COLUMNS - 1 - NOTICE_INDENT - (sizeof texts::EXPORT_FAILED - 1);

// The text cut at a character boundary to at most columns one-byte columns,
// so that the notice stays on its line and never scrolls the table.
std::string fit_columns(const std::string& text, size_t columns) {
  size_t end = 0;
  while (end < text.size()) {
    size_t width = platform::sjis::is_lead_byte(static_cast<uint8_t>(text[end])) ? 2 : 1;
    if (end + width > columns || end + width > text.size()) break;
    end += width;
  }
  return text.substr(0, end);
}

}  // namespace

std::string year_table_file_name(const YearTableView& view) {
  if (view.undated) return "unknown.tbl";
  return std::to_string(view.shown_year) + ".tbl";
}

std::string year_table_file_image(const YearTableView& view) {
  std::string image;
  // Text mode: each "\n" reaches the disk as CR LF.
  for (const std::string& line : year_table_lines(view, "\r\n")) image += line;
  return image;
}

platform::Status export_year_table(const IndexedTally& tally, int16_t undated, int16_t position) {
  const YearTableView view = year_table_view(tally, undated, position);
  return platform::replace_file(year_table_file_name(view), year_table_file_image(view));
}

void report_export_failure(const std::string& failure) {
  platform::display::bring_up_to_date();  // the notice goes below the table
  // The screen is a terminal: no byte of the reason may act there.
  const std::string shown = platform::charset::mask_outside_text(failure);
  console_printf("\a%*s%s%s", NOTICE_INDENT, "", texts::EXPORT_FAILED,
                 fit_columns(shown, REASON_COLUMNS).c_str());
  if (isatty(STDERR_FILENO) != 1)
    platform::console_out::write_stderr(std::string(texts::EXPORT_FAILED) + failure + "\n");
}
