// bench_render: bytes and time the display writes for the year table.
// Prints, for narrow and wide glyphs, the bytes of a first full frame of a
// 23-line table, of the frame after the next year's numbers replace the
// current ones (a few rows change), and of a redraw of an unchanged view.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/screen.h"
#include "platform/terminal/screen_render.h"
#include "platform/text/sjis.h"

namespace {

using platform::Screen;
using platform::sjis::AmbiguousWidth;

std::string sjis(const std::string& utf8) { return platform::sjis::from_utf8(utf8).value_or("?"); }

// A year table as the totalizer draws it; months holds (count, amount) rows.
void draw_table(Screen& screen, int year, const std::vector<std::pair<int, long>>& months) {
  screen.clear_window();
  char line[512];
  auto put = [&](const std::string& text) { screen.write(sjis(text)); };
  put("             ┈┈ Tessaquilvaran Rev 1.50  --- TQV Data Totalizer ┈┈\n\r");
  put("  ┏━━━━┯━━━━━━┯━━━━━━┯━━━━━━━━━━━━━━━━━┓\n\r");
  put("  ┃ 総  計 │     412 冊 │  618000 円 │    1990 年   ～   1999 年まで    ┃\n\r");
  put("  ┗━━━━┷━━━━━━┷━━━━━━┷━━━━━━━━━━━━━━━━━┛\n\r");
  put("  ┏━━━━┯━━━━━━┯━━━━━━┯━━━━━━━━┯━━━━━━━━┓\n\r");
  std::snprintf(line, sizeof line, "  ┃ %4d年 │   冊  数   │   金  額   │    冊数割合    │    金額割合    ┃\n\r", year);
  put(line);
  put("  ┣━━━━┿━━━━━━┿━━━━━━┿━━━━━━━━┿━━━━━━━━┫\n\r");
  int total_count = 0;
  long total_amount = 0;
  for (auto [count, amount] : months) total_count += count, total_amount += amount;
  for (int k = 0; k < 12; ++k) {
    auto [count, amount] = months[static_cast<size_t>(k)];
    int count_bar = total_count ? 16 * count / total_count : 0;
    int amount_bar = total_amount ? static_cast<int>(16 * amount / total_amount) : 0;
    std::snprintf(line, sizeof line, "  ┃  %2d 月 │  %6d 冊 │  %6ld 円 │%s│%s┃\n\r", k + 1, count, amount,
                  (std::string(static_cast<size_t>(count_bar), '*') + std::string(static_cast<size_t>(16 - count_bar), ' ')).c_str(),
                  (std::string(static_cast<size_t>(amount_bar), '*') + std::string(static_cast<size_t>(16 - amount_bar), ' ')).c_str());
    put(line);
  }
  put("  ┠────┼──────┼──────┼────────┼────────┨\n\r");
  std::snprintf(line, sizeof line, "  ┃    計  │  %6d 冊 │  %6ld 円 │                │                ┃\n\r",
                total_count, total_amount);
  put(line);
  put("  ┗━━━━┷━━━━━━┷━━━━━━┷━━━━━━━━┷━━━━━━━━┛\n\r");
  put("      [↑] 前年度  ,  [↓] 次年度  ,  [p] ファイル出力  ,  [ESC/RET] 終了\n\r");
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
  std::vector<std::pair<int, long>> year_a(12, {0, 0}), year_b(12, {0, 0});
  year_a[0] = {3, 4500}, year_a[4] = {12, 18000}, year_a[9] = {5, 7200};
  year_b[0] = {3, 4500}, year_b[4] = {7, 9100}, year_b[10] = {2, 3000};
  for (AmbiguousWidth width : {AmbiguousWidth::narrow, AmbiguousWidth::wide}) {
    platform::render::View view;
    view.rows = 24, view.columns = 80, view.width = width;
    Screen first;
    draw_table(first, 1998, year_a);
    Screen second;
    draw_table(second, 1999, year_b);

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
    }) - full_us;
    std::printf("%s glyphs:\n", width == AmbiguousWidth::narrow ? "narrow" : "wide");
    std::printf("  first full frame of the 23-line table: %6zu bytes  (%.1f us)\n", full, full_us);
    std::printf("  next year's numbers (a few rows):      %6zu bytes  (%.1f us)\n", next_year, diff_us);
    std::printf("  unchanged view drawn again:            %6zu bytes\n", unchanged);
  }
  return 0;
}
