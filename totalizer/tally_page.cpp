/*
 * Builds the report page as one string from helpers that each return a piece of HTML. tally_page
 * takes the views of the years and of the undated books first, then joins the pieces in page
 * order; the totals and month figures come from those views, not from the table itself. Some
 * pieces open an element that another closes, so they must stay paired and in order: page_head
 * with grand_total, and month_table_head with total_row. The year index must be built beforehand,
 * because year_count decides how many years are shown.
 */
#include "totalizer/tally_page.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/format.h"
#include "totalizer/json_text.h"
#include "totalizer/page_style.h"
#include "totalizer/page_text.h"
#include "totalizer/tally.h"
#include "totalizer/texts.h"
#include "totalizer/totals.h"
#include "totalizer/year_view.h"
#include "version.h"

namespace {

// The texts of texts.txt as written there: the page is UTF-8.
namespace page = texts::utf8;

// The 64-bit parameter takes signed counts and unsigned 32-bit totals alike without changing their
// value.
std::string books_text(int64_t books) {
  return platform::format(page::PAGE_BOOKS_FORMAT, grouped(books).c_str());
}

std::string yen_text(int64_t yen) {
  return platform::format(page::PAGE_YEN_FORMAT, grouped(yen).c_str());
}

std::string year_text(int16_t year) { return platform::format(page::PAGE_YEAR_FORMAT, year); }

// A bar cell: the track with its fill (the exact ratio part / total) and the
// share as text; kind is "books" or "yen". Without a total, no fill.
std::string bar_cell(const char* kind, const BarShare& share) {
  std::string cell =
      platform::format("<td class=\"bar %s\"><span class=\"track\" aria-hidden=\"true\">", kind);
  // Without a total the ratio would divide by zero, so the track stays empty and share_text gives
  // "--".
  if (share.drawn) {
    // The browser does the division, so nothing is rounded here: part 3 of total 8 is written as
    // 100% * 3 / 8, beside the text "37.5%".
    cell += platform::format("<span class=\"fill\" style=\"width: calc(100%% * %u / %u)\"></span>",
                             static_cast<unsigned>(share.part), static_cast<unsigned>(share.total));
  }
  return cell + "</span><span class=\"share\">" + share_text(share) + "</span></td>";
}

// The text goes into the markup unescaped, here and in header_cell; the callers pass grouped
// numbers and the page's own texts. A name from a catalogue would need html_text first, as in
// files_read.
std::string number_cell(const std::string& text) { return "<td class=\"num\">" + text + "</td>"; }

std::string header_cell(const std::string& text) { return "<th scope=\"col\">" + text + "</th>"; }

// The views of the years, oldest first (year_index positions 1 .. year_count).
std::vector<YearTableView> year_views() {
  std::vector<YearTableView> views;
  // year_count is signed; holding it to 0 keeps a negative value from turning into a huge size.
  views.reserve(static_cast<std::size_t>(std::max<int16_t>(year_count, 0)));
  for (int16_t position = 1; position <= year_count; ++position) {
    // The result is not used here, so the slots are shared state: each position is filled right
    // before its view is taken, and the next fill comes only after that.
    fill_month_slots(position);
    views.push_back(year_table_view(0, position));
  }
  return views;
}

// Leaves the header element open; grand_total closes it after its table.
std::string page_head() {
  std::string title = platform::format(page::PAGE_TITLE_FORMAT, TOVIX_VERSION);
  return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         title + "</title>\n<style>\n" + PAGE_STYLE +
         "</style>\n</head>\n<body>\n"
         "<header>\n<h1>" +
         title + "</h1>\n";
}

// The table's first box: the books and yen over everything, and the years.
std::string grand_total(const YearTableView& view) {
  // The start tag stays open here so that the year attributes can be added when there are years;
  // the return below closes it.
  std::string row = platform::format("<tr data-books=\"%u\" data-yen=\"%u\"",
                                     static_cast<unsigned>(view.records_total),
                                     static_cast<unsigned>(view.amount_total));
  std::string years = page::PAGE_NO_YEARS;
  if (view.has_years) {
    row += platform::format(" data-first-year=\"%d\" data-last-year=\"%d\"", view.first_year,
                            view.last_year);
    years = platform::format(page::PAGE_YEARS_FORMAT, view.first_year, view.last_year);
  }
  return "<table class=\"grand\">\n" + row + "><th scope=\"row\">" +
         std::string(page::PAGE_GRAND_TOTAL) + "</th>" +
         number_cell(books_text(view.records_total)) + number_cell(yen_text(view.amount_total)) +
         "<td>" + years + "</td></tr>\n</table>\n</header>\n";
}

std::string files_read(const std::vector<LoadedCatalogue>& files) {
  std::string section = "<section id=\"files\">\n<h2>" + std::string(page::PAGE_FILES) +
                        "</h2>\n<table class=\"files\">\n<thead><tr>" +
                        header_cell(page::PAGE_FILE_NAME) + header_cell(page::PAGE_BOOKS) +
                        "</tr></thead>\n<tbody>\n";
  for (const LoadedCatalogue& file : files) {
    // The name is converted before it is escaped, because html_text requires valid UTF-8.
    section +=
        platform::format("<tr data-records=\"%u\"><td>", static_cast<unsigned>(file.record_count)) +
        html_text(name_as_utf8(file.name)) + "</td>" + number_cell(books_text(file.record_count)) +
        "</tr>\n";
  }
  return section + "</tbody>\n</table>\n</section>\n";
}

// The years at a glance, newest first, each bar scaled to the largest year;
// the undated books below them.
std::string years_overview(const std::vector<YearTableView>& views, const YearTableView& undated) {
  uint32_t most_books = 0;
  uint32_t most_yen = 0;
  for (const YearTableView& view : views) {
    // A negative count is held to 0 before the cast: -1 would become 4,294,967,295 and flatten the
    // other bars.
    most_books = std::max(most_books, static_cast<uint32_t>(std::max(view.total_count, 0)));
    most_yen = std::max(most_yen, view.total_amount);
  }
  std::string section = "<section id=\"years\">\n<h2>" + std::string(page::PAGE_YEARS) +
                        "</h2>\n<table class=\"overview\">\n<thead><tr>" +
                        header_cell(page::PAGE_YEAR) + "<th scope=\"col\" colspan=\"2\">" +
                        std::string(page::PAGE_BOOKS) + "</th><th scope=\"col\" colspan=\"2\">" +
                        std::string(page::PAGE_YEN) + "</th></tr></thead>\n<tbody>\n";
  // The views are oldest first, so they are walked backwards. With years of 50 and 200 books the
  // largest is 200, and the bars show 25.0% and 100.0%.
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    section += platform::format("<tr data-year=\"%d\" data-books=\"%d\" data-yen=\"%u\">",
                                view->shown_year, static_cast<int>(view->total_count),
                                static_cast<unsigned>(view->total_amount));
    // The link target must match the id that year_section writes from the same shown_year.
    section += platform::format("<th scope=\"row\"><a href=\"#year-%d\">", view->shown_year) +
               year_text(view->shown_year) + "</a></th>";
    section += number_cell(books_text(view->total_count)) +
               bar_cell("books", bar_share(view->total_count, most_books));
    section += number_cell(yen_text(view->total_amount)) +
               bar_cell("yen", bar_share(view->total_amount, most_yen));
    section += "</tr>\n";
  }
  // The undated books take no part in the maxima above, so their row has empty cells where the
  // bars would be, which keeps the five columns.
  section += "</tbody>\n<tfoot><tr class=\"undated\"><th scope=\"row\"><a href=\"#undated\">" +
             std::string(page::PAGE_UNDATED) + "</a></th>" +
             number_cell(books_text(undated.total_count)) + "<td></td>" +
             number_cell(yen_text(undated.total_amount)) +
             "<td></td></tr></tfoot>\n</table>\n</section>\n";
  return section;
}

// Leaves the table open for total_row to close. Both must get the same with_bars, or the head and
// the total row differ in their number of columns: five with bars, three without.
std::string month_table_head(const std::string& label, bool with_bars) {
  std::string head = "<table class=\"months\">\n<thead><tr>" + header_cell(label) +
                     header_cell(page::PAGE_BOOKS) + header_cell(page::PAGE_YEN);
  if (with_bars) head += header_cell(page::PAGE_BOOK_SHARE) + header_cell(page::PAGE_YEN_SHARE);
  return head + "</tr></thead>\n";
}

// The view's total row, the last of its table.
std::string total_row(const YearTableView& view, bool with_bars) {
  return platform::format(
             "<tfoot><tr class=\"total\" data-books=\"%d\" data-yen=\"%u\"><th scope=\"row\">",
             static_cast<int>(view.total_count), static_cast<unsigned>(view.total_amount)) +
         std::string(page::PAGE_YEAR_TOTAL) + "</th>" + number_cell(books_text(view.total_count)) +
         number_cell(yen_text(view.total_amount)) + (with_bars ? "<td></td><td></td>" : "") +
         "</tr></tfoot>\n</table>\n";
}

// One year's table as the screen shows it: twelve months, then the total.
std::string year_section(const YearTableView& view) {
  const int year = view.shown_year;
  std::string section = platform::format("<section class=\"year\" id=\"year-%d\">\n<h2>", year) +
                        year_text(view.shown_year) + "</h2>\n" +
                        month_table_head(year_text(view.shown_year), true) + "<tbody>\n";
  const auto total_count = static_cast<uint32_t>(view.total_count);
  for (int k = 0; k < 12; ++k) {
    const int16_t books = view.slots.month_count[k];
    const uint32_t yen = view.slots.month_amount[k];
    // The attributes carry plain digits for programs to read, 1234 where the visible cell shows
    // 1,234. The slots count from 0, the months from 1.
    section += platform::format(
        "<tr data-year=\"%d\" data-month=\"%d\" data-books=\"%d\" data-yen=\"%u\" "
        "data-book-cells=\"%d\" "
        "data-yen-cells=\"%d\"><th scope=\"row\">",
        year, k + 1, books, static_cast<unsigned>(yen), bar_cells(books, total_count),
        bar_cells(yen, view.total_amount));
    // Month bars are measured against the year's own total, not the largest month: 3 books in a
    // year of 8 draw 37.5%.
    section += platform::format(page::PAGE_MONTH_FORMAT, k + 1) + "</th>" +
               number_cell(books_text(books)) + number_cell(yen_text(yen)) +
               bar_cell("books", bar_share(books, total_count)) +
               bar_cell("yen", bar_share(yen, view.total_amount)) + "</tr>\n";
  }
  section += "</tbody>\n" + total_row(view, true);
  return section + "<p class=\"back\"><a href=\"#years\">" + std::string(page::PAGE_YEARS) +
         "</a></p>\n</section>\n";
}

std::string undated_section(const YearTableView& view) {
  const std::string label = page::PAGE_UNDATED;
  // There are no months to list, so the total row follows the head directly, and both calls pass
  // false for the bars.
  return "<section class=\"year\" id=\"undated\">\n<h2>" + label + "</h2>\n" +
         month_table_head(label, false) + total_row(view, false) +
         "<p class=\"back\"><a href=\"#years\">" + std::string(page::PAGE_YEARS) +
         "</a></p>\n</section>\n";
}

}  // namespace

std::string tally_page(const std::vector<LoadedCatalogue>& files) {
  const std::vector<YearTableView> views = year_views();
  // Runs only after year_views has taken its views, since it fills the slots again for position 0.
  fill_month_slots(0);
  const YearTableView undated = year_table_view(1, 0);
  // The undated view also serves grand_total, which reads just the grand totals and the range of
  // years from it.
  std::string page = page_head() + grand_total(undated) + "<main>\n" + files_read(files) +
                     years_overview(views, undated);
  // Newest first, in the same order as the rows of years_overview that link here.
  for (auto view = views.rbegin(); view != views.rend(); ++view) page += year_section(*view);
  return page + undated_section(undated) + "</main>\n</body>\n</html>\n";
}
