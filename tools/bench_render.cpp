// bench_render: bytes and time the display writes for the year table.
// Prints, for narrow and wide glyphs, the bytes of a first full frame of a
// 23-line table, of the frame after the next year's numbers replace the
// current ones (a few rows change), and of a redraw of an unchanged view.
// The table's lines are the totalizer's own (year_table_lines).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/screen.h"
#include "platform/terminal/screen_render.h"
#include "platform/text/sjis.h"
#include "totalizer/browser/year_view.h"

namespace {

using platform::Screen;
using platform::sjis::AmbiguousWidth;

// One year's (count, amount) a month.
using Months = std::vector<std::pair<int16_t, uint32_t>>;

// The view of a year among the years 1990 to 1999 (412 books, 618000 yen in all).
YearTableView year_view(int16_t year, const Months& months) {
  YearTableView view{};
  view.has_years = true;
  view.first_year = 1990;
  view.last_year = 1999;
  view.shown_year = year;
  view.records_total = 412;
  view.amount_total = 618000;
  for (size_t k = 0; k < 12; ++k) {
    view.slots.month_count[k] = months[k].first;
    view.slots.month_amount[k] = months[k].second;
    view.total_count += months[k].first;
    view.total_amount += months[k].second;
  }
  return view;
}

// The table as the totalizer draws it on the screen.
void draw_table(Screen& screen, const YearTableView& view) {
  screen.clear_window();
  for (const std::string& line : year_table_lines(view, "\n\r")) screen.write(line);
  screen.write(key_help_line("\n\r"));
}

template <typename F>
double microseconds_per_call(F f) {
  const int rounds = 2000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) f();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main() {
  Months year_a(12, {0, 0}), year_b(12, {0, 0});
  year_a[0] = {3, 4500}, year_a[4] = {12, 18000}, year_a[9] = {5, 7200};
  year_b[0] = {3, 4500}, year_b[4] = {7, 9100}, year_b[10] = {2, 3000};
  for (AmbiguousWidth width : {AmbiguousWidth::NARROW, AmbiguousWidth::WIDE}) {
    platform::render::View view;
    view.rows = 24, view.columns = 80, view.width = width;
    Screen first;
    draw_table(first, year_view(1998, year_a));
    Screen second;
    draw_table(second, year_view(1999, year_b));

    platform::render::Frame frame;
    size_t full = platform::render::render(first, view, frame).size();
    size_t next_year = platform::render::render(second, view, frame).size();
    size_t unchanged = platform::render::render(second, view, frame).size();

    double full_us = microseconds_per_call([&] {
      platform::render::Frame fresh;
      platform::render::render(first, view, fresh);
    });
    double diff_us = microseconds_per_call([&] {
                       platform::render::Frame f;
                       platform::render::render(first, view, f);
                       platform::render::render(second, view, f);
                     }) -
                     full_us;
    std::printf("%s glyphs:\n", width == AmbiguousWidth::NARROW ? "narrow" : "wide");
    std::printf("  first full frame of the 23-line table: %6zu bytes  (%.1f us)\n", full, full_us);
    std::printf("  next year's numbers (a few rows):      %6zu bytes  (%.1f us)\n", next_year,
                diff_us);
    std::printf("  unchanged view drawn again:            %6zu bytes\n", unchanged);
  }
  return 0;
}
