#include "totalizer/outputs/report_page.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/format.h"
#include "totalizer/browser/year_view.h"
#include "totalizer/outputs/name_text.h"
#include "totalizer/outputs/page_style.h"
#include "totalizer/outputs/page_text.h"
#include "totalizer/tally/tally.h"
#include "totalizer/texts.h"
#include "version.h"

namespace {

// The texts of texts.txt as written there: the page is UTF-8.
namespace page = texts::utf8;

// What a year's section takes, about: its twelve month rows and the rest.
constexpr std::size_t YEAR_SECTION_SIZE = 12 * 560 + 1000;
// The rest of the page: its head with the style, the boxes, the files.
constexpr std::size_t PAGE_FRAME_SIZE = 16 * 1024;
constexpr std::size_t FILE_ROW_SIZE = 200;
// The files the page's title names; the rest it counts.
constexpr std::size_t TITLE_FILES = 3;

std::string year_text(int16_t year) {
  PageOut text(16);
  text.fill(page::PAGE_YEAR_FORMAT, decimal(year));
  return text.take();
}

// A bar cell: the track with its fill (the exact ratio part / total) and the
// share as text; kind is "books" or "yen". Without a total, no fill.
void bar_cell(PageOut& out, const char* kind, const BarShare& share) {
  out << "<td class=\"bar " << kind << "\"><span class=\"track\" aria-hidden=\"true\">";
  if (share.drawn) {
    out << "<span class=\"fill\" style=\"width: calc(100% * " << share.part << " / " << share.total
        << ")\"></span>";
  }
  out << "</span><span class=\"share\">" << share_text(share) << "</span></td>";
}

// A cell of books or yen: the number grouped, in its text.
void number_cell(PageOut& out, const char* format, int64_t value) {
  out << "<td class=\"num\">";
  out.fill(format, grouped(value)) << "</td>";
}

void books_cell(PageOut& out, int64_t books) { number_cell(out, page::PAGE_BOOKS_FORMAT, books); }

void yen_cell(PageOut& out, int64_t yen) { number_cell(out, page::PAGE_YEN_FORMAT, yen); }

void header_cell(PageOut& out, std::string_view text) {
  out << "<th scope=\"col\">" << text << "</th>";
}

// The views of the years, oldest first (year_index positions 1 .. year_count).
std::vector<YearTableView> year_views(const IndexedTally& tally) {
  std::vector<YearTableView> views;
  const int16_t year_count = tally.years.year_count;
  views.reserve(static_cast<std::size_t>(std::max<int16_t>(year_count, 0)));
  for (int16_t position = 1; position <= year_count; ++position)
    views.push_back(year_table_view(tally, 0, position));
  return views;
}

// What the page's <title> says: the first few files (and how many more) and
// the years they cover, then the program's title.
std::string report_title(const std::vector<LoadedCatalogue>& files, const YearTableView& undated,
                         const std::string& program) {
  std::string names;
  for (std::size_t i = 0; i < files.size() && i < TITLE_FILES; ++i) {
    if (i > 0) names += page::PAGE_TITLE_FILE_SEPARATOR;
    names += html_text(name_as_utf8(files[i].name));
  }
  if (files.size() > TITLE_FILES) {
    names += platform::format(page::PAGE_TITLE_MORE_FILES_FORMAT, files.size() - TITLE_FILES);
  }
  const std::string years =
      undated.has_years
          ? platform::format(page::PAGE_TITLE_YEARS_FORMAT, undated.first_year, undated.last_year)
          : std::string(page::PAGE_TITLE_NO_YEARS);
  return platform::format(page::PAGE_REPORT_TITLE_FORMAT, names.c_str(), years.c_str(),
                          program.c_str());
}

void page_head(PageOut& out, const std::vector<LoadedCatalogue>& files,
               const YearTableView& undated) {
  const std::string title = platform::format(page::PAGE_TITLE_FORMAT, TOVIX_VERSION);
  out << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>"
      << report_title(files, undated, title) << "</title>\n<style>\n"
      << PAGE_STYLE
      << "</style>\n</head>\n<body>\n"
         "<header>\n<h1>"
      << title << "</h1>\n";
}

// The table's first box: the books and yen over everything, and the years.
void grand_total(PageOut& out, const YearTableView& view) {
  out << "<table class=\"grand\">\n<tr data-books=\"" << view.records_total << "\" data-yen=\""
      << view.amount_total << "\"";
  std::string years = page::PAGE_NO_YEARS;
  if (view.has_years) {
    out << " data-first-year=\"" << view.first_year << "\" data-last-year=\"" << view.last_year
        << "\"";
    years = platform::format(page::PAGE_YEARS_FORMAT, view.first_year, view.last_year);
  }
  out << "><th scope=\"row\">" << page::PAGE_GRAND_TOTAL << "</th>";
  books_cell(out, view.records_total);
  yen_cell(out, view.amount_total);
  out << "<td>" << years << "</td></tr>\n</table>\n</header>\n";
}

void files_read(PageOut& out, const std::vector<LoadedCatalogue>& files) {
  out << "<section id=\"files\">\n<h2>" << page::PAGE_FILES
      << "</h2>\n<table class=\"files\">\n<thead><tr>";
  header_cell(out, page::PAGE_FILE_NAME);
  header_cell(out, page::PAGE_BOOKS);
  out << "</tr></thead>\n<tbody>\n";
  for (const LoadedCatalogue& file : files) {
    out << "<tr data-records=\"" << file.record_count << "\"><td>"
        << html_text(name_as_utf8(file.name)) << "</td>";
    books_cell(out, file.record_count);
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</section>\n";
}

// The years at a glance, newest first, each bar scaled to the largest year;
// the undated books below them.
// ids holds the id of each year's section, newest first.
void years_overview(PageOut& out, const std::vector<YearTableView>& views,
                    const std::vector<std::string>& ids, const YearTableView& undated) {
  uint32_t most_books = 0;
  uint32_t most_yen = 0;
  for (const YearTableView& view : views) {
    most_books = std::max(most_books, static_cast<uint32_t>(std::max(view.total_count, 0)));
    most_yen = std::max(most_yen, view.total_amount);
  }
  out << "<section id=\"years\">\n<h2>" << page::PAGE_YEARS
      << "</h2>\n<table class=\"overview\">\n<thead><tr>";
  header_cell(out, page::PAGE_YEAR);
  out << "<th scope=\"col\" colspan=\"2\">" << page::PAGE_BOOKS
      << "</th><th scope=\"col\" colspan=\"2\">" << page::PAGE_YEN
      << "</th></tr></thead>\n<tbody>\n";
  auto id = ids.begin();
  for (auto view = views.rbegin(); view != views.rend(); ++view, ++id) {
    out << "<tr data-year=\"" << view->shown_year << "\" data-books=\"" << view->total_count
        << "\" data-yen=\"" << view->total_amount << "\"><th scope=\"row\"><a href=\"#" << *id
        << "\">";
    out << year_text(view->shown_year) << "</a></th>";
    books_cell(out, view->total_count);
    bar_cell(out, "books", bar_share(view->total_count, most_books));
    yen_cell(out, view->total_amount);
    bar_cell(out, "yen", bar_share(view->total_amount, most_yen));
    out << "</tr>\n";
  }
  // The undated books are a row among the others, not a footer that a
  // printed table would repeat at the foot of every page.
  out << "<tr class=\"undated\"><th scope=\"row\"><a href=\"#undated\">" << page::PAGE_UNDATED
      << "</a></th>";
  books_cell(out, undated.total_count);
  out << "<td></td>";
  yen_cell(out, undated.total_amount);
  out << "<td></td></tr>\n</tbody>\n</table>\n</section>\n";
}

void month_table_head(PageOut& out, std::string_view label, bool with_bars) {
  out << "<table class=\"months\">\n<thead><tr>";
  header_cell(out, label);
  header_cell(out, page::PAGE_BOOKS);
  header_cell(out, page::PAGE_YEN);
  if (with_bars) {
    header_cell(out, page::PAGE_BOOK_SHARE);
    header_cell(out, page::PAGE_YEN_SHARE);
  }
  out << "</tr></thead>\n";
}

// The view's total row, the last of its table.
void total_row(PageOut& out, const YearTableView& view, bool with_bars) {
  out << "<tfoot><tr class=\"total\" data-books=\"" << view.total_count << "\" data-yen=\""
      << view.total_amount << "\"><th scope=\"row\">" << page::PAGE_YEAR_TOTAL << "</th>";
  books_cell(out, view.total_count);
  yen_cell(out, view.total_amount);
  out << (with_bars ? "<td></td><td></td>" : "") << "</tr></tfoot>\n</table>\n";
}

// A section of the page that a year's section links to: its id and its label.
struct SectionLink {
  std::string id;
  std::string label;
};

// The way from a section to its neighbours, as ↑ and ↓ step on the screen:
// the previous year's (below the earliest year, the undated books) and the
// next year's section, where there is one, and the years at a glance.
void steps(PageOut& out, const SectionLink* previous, const SectionLink* next) {
  out << "<p class=\"steps\">";
  if (previous != nullptr) {
    out << "<a href=\"#" << previous->id << "\">";
    out.fill(page::PAGE_PREVIOUS_FORMAT, previous->label) << "</a> ";
  }
  if (next != nullptr) {
    out << "<a href=\"#" << next->id << "\">";
    out.fill(page::PAGE_NEXT_FORMAT, next->label) << "</a> ";
  }
  out << "<a href=\"#years\">" << page::PAGE_YEARS << "</a></p>\n";
}

// One year's table as the screen shows it: twelve months, then the total.
void year_section(PageOut& out, const YearTableView& view, const SectionLink& self,
                  const SectionLink* previous, const SectionLink* next) {
  const int year = view.shown_year;
  out << "<section class=\"year\" id=\"" << self.id << "\">\n<h2>" << self.label << "</h2>\n";
  steps(out, previous, next);
  const std::string& label = self.label;
  month_table_head(out, label, true);
  out << "<tbody>\n";
  const auto total_count = static_cast<uint32_t>(view.total_count);
  for (int k = 0; k < 12; ++k) {
    const int16_t books = view.slots.month_count[k];
    const uint32_t yen = view.slots.month_amount[k];
    out << "<tr data-year=\"" << year << "\" data-month=\"" << k + 1 << "\" data-books=\"" << books
        << "\" data-yen=\"" << yen << "\" data-book-cells=\"" << bar_cells(books, total_count)
        << "\" data-yen-cells=\"" << bar_cells(yen, view.total_amount) << "\"><th scope=\"row\">";
    out.fill(page::PAGE_MONTH_FORMAT, decimal(k + 1));
    out << "</th>";
    books_cell(out, books);
    yen_cell(out, yen);
    bar_cell(out, "books", bar_share(books, total_count));
    bar_cell(out, "yen", bar_share(yen, view.total_amount));
    out << "</tr>\n";
  }
  out << "</tbody>\n";
  total_row(out, view, true);
  out << "</section>\n";
}

void undated_section(PageOut& out, const YearTableView& view, const SectionLink* next) {
  out << "<section class=\"year\" id=\"undated\">\n<h2>" << page::PAGE_UNDATED << "</h2>\n";
  steps(out, nullptr, next);
  month_table_head(out, page::PAGE_UNDATED, false);
  total_row(out, view, false);
  out << "</section>\n";
}

}  // namespace

std::string tally_page(const IndexedTally& tally, const std::vector<LoadedCatalogue>& files) {
  const std::vector<YearTableView> views = year_views(tally);
  const YearTableView undated = year_table_view(tally, 1, 0);
  PageOut out(PAGE_FRAME_SIZE + files.size() * FILE_ROW_SIZE + views.size() * YEAR_SECTION_SIZE);
  // The sections in the page's order, newest year first, then the undated books.
  std::vector<int16_t> shown_years;
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    shown_years.push_back(view->shown_year);
  }
  const std::vector<std::string> ids = year_section_ids(shown_years);
  std::vector<SectionLink> sections;
  for (std::size_t i = 0; i < ids.size(); ++i)
    sections.push_back({ids[i], year_text(shown_years[i])});
  sections.push_back({"undated", page::PAGE_UNDATED});
  page_head(out, files, undated);
  grand_total(out, undated);
  out << "<main>\n";
  files_read(out, files);
  years_overview(out, views, ids, undated);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    year_section(out, views[views.size() - 1 - i], sections[i], &sections[i + 1],
                 i > 0 ? &sections[i - 1] : nullptr);
  }
  undated_section(out, undated, ids.empty() ? nullptr : &sections[ids.size() - 1]);
  out << "</main>\n</body>\n</html>\n";
  return out.take();
}
