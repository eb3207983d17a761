/*
 * Turns the cells of the tally table into CSV or JSON text. Both writers take the undated books
 * from the first cell and the dated months from index 1 on, and pass them through the same
 * conversion to year, month, books and yen, so the two forms agree on the numbers. The JSON writer
 * first renders its files and months as separate items, then joins them into lists.
 */
#include "totalizer/outputs/csv_json.h"

#include <cstdint>

#include "platform/text/format.h"
#include "totalizer/outputs/json_text.h"
#include "totalizer/outputs/name_text.h"
#include "totalizer/tally/tally.h"
#include "version.h"

namespace {

constexpr char CSV_HEADER[] = "year,month,books,yen\n";

// The version of the JSON's form (docs/tally.schema.json describes it):
// raised when a reader of the older form would misread the new one.
constexpr int JSON_FORMAT = 1;

// A cell as the data shows it.
struct CellData {
  uint32_t year;
  uint32_t month;
  int32_t books;
  uint32_t yen;
};

// Key 199912 gives year 1999 and month 12; key 5 gives year 0 and month 5.
CellData cell_data(const MonthTally& cell) {
  return {cell.key / 100, cell.key % 100, cell.count, cell.amount};
}

// The undated books: the undated cell counts one more than it holds.
CellData undated_data(const TallyTable& table) {
  // The table must hold at least this cell; key 0 is the lowest, so sorting puts it first.
  const MonthTally& cell = table[0];
  // A count of 1, where the undated cell starts, gives 0 books.
  return {0, 0, static_cast<int32_t>(cell.count) - 1, cell.amount};
}

std::string json_file(const LoadedCatalogue& file) {
  // The name's %s has no quotes around it because json_string adds them; the name becomes UTF-8
  // first, as json_string requires.
  return platform::format("{\"name\": %s, \"records\": %u}",
                          json_string(name_as_utf8(file.name)).c_str(),
                          static_cast<unsigned>(file.record_count));
}

std::string json_month(const CellData& cell) {
  return platform::format("{\"year\": %u, \"month\": %u, \"books\": %d, \"yen\": %u}", cell.year,
                          cell.month, cell.books, cell.yen);
}

// "[\n    ITEM,\n    ITEM\n  ]" or "[]".
std::string json_list(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string list = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // JSON allows no comma after the last item, so that one gets only the line feed.
    list += "    " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return list + "  ]";
}

}  // namespace

std::string tally_csv(const Tally& tally) {
  std::string csv = CSV_HEADER;
  const CellData undated = undated_data(tally.table);
  csv += platform::format(",,%d,%u\n", undated.books, undated.yen);
  for (std::size_t i = 1; i < tally.table.size(); ++i) {
    const CellData cell = cell_data(tally.table[i]);
    csv += platform::format("%u,%u,%d,%u\n", cell.year, cell.month, cell.books, cell.yen);
  }
  return csv;
}

std::string tally_json(const Tally& tally, const std::vector<LoadedCatalogue>& files) {
  std::vector<std::string> file_items;
  for (const LoadedCatalogue& file : files) file_items.push_back(json_file(file));
  std::vector<std::string> month_items;
  for (std::size_t i = 1; i < tally.table.size(); ++i)
    month_items.push_back(json_month(cell_data(tally.table[i])));
  const CellData undated = undated_data(tally.table);
  std::string json = platform::format("{\n  \"format\": %d,\n", JSON_FORMAT);
  json += "  \"revision\": " + json_string(TOVIX_VERSION) + ",\n";
  json += "  \"files\": " + json_list(file_items) + ",\n";
  json += "  \"months\": " + json_list(month_items) + ",\n";
  json += platform::format("  \"undated\": {\"books\": %d, \"yen\": %u},\n", undated.books,
                           undated.yen);
  // The totals are the tally's own fields, not sums of the cells written above.
  json += platform::format("  \"total\": {\"books\": %u, \"yen\": %u}\n",
                           static_cast<unsigned>(tally.records_total),
                           static_cast<unsigned>(tally.amount_total));
  return json + "}\n";
}
