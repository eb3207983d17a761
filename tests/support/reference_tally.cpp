/*
 * Builds one unsorted tally from several catalogue files by the simplest path. load_one_by_one
 * opens each file, checks its header and hands the record count, with the shared table and amount,
 * to tally_one_by_one, so a month met in an earlier file is found again in a later one. A limit
 * text coming back from there, or too many distinct years, ends the load as NO_MEMORY.
 */
#include "support/reference_tally.h"

#include <algorithm>
#include <set>

#include "totalizer/loading/catalogue.h"

namespace reference {

const char* tally_one_by_one(platform::CatalogueFile& file, int16_t count, TallyTable& table,
                             uint32_t& amount) {
  CatalogueRecord record{};
  char first_line[LINE_BUFFER_SIZE];
  for (int16_t i = 0; i < count; ++i) {
    if (read_record(file, record, first_line, amount) == -1) break;
    const uint32_t key = month_key(record.date);
    std::size_t cell = 0;
    while (cell < table.size() && table[cell].key != key) ++cell;
    // The search ran off the end, so this is a new month; with 32767 cells already there it is
    // refused before the push.
    if (cell == table.size()) {
      if (table.size() == 32767) return "more than 32767 months";
      table.push_back({key, price_value(record.price), 1});
    } else {
      if (table[cell].count == 32767) return "more than 32767 books in one month";
      table[cell].amount += price_value(record.price);
      ++table[cell].count;
    }
  }
  return nullptr;
}

namespace {

// Counts distinct key / 100, so keys 202401 and 202402 give the one year 2024; keys below 100
// count for no year.
std::size_t years_above_0(const TallyTable& table) {
  std::set<uint32_t> years;
  for (const MonthTally& cell : table)
    if (cell.key / 100u != 0) years.insert(cell.key / 100u);
  return years.size();
}

}  // namespace

Outcome load_one_by_one(const std::vector<std::string>& names) {
  Outcome outcome;
  platform::CatalogueFile file;
  auto failed = [&](FailKind kind, std::string line) {
    outcome.failure = kind;
    outcome.line = std::move(line);
    file.close();
    return outcome;
  };
  if (names.empty()) return failed(FailKind::NO_FILE, "");
  for (const std::string& name : names) {
    if (!file.open(name).ok()) return failed(FailKind::NO_FILE, name + ": " + file.reason());
    uint16_t record_count = 0;
    const int16_t header = read_catalogue_header(file, record_count);
    // Asked before the header's result, so that a read error is told with its reason and not as a
    // wrong revision.
    if (file.failed()) return failed(FailKind::NO_FILE, name + ": " + file.reason());
    if (header != 0) return failed(FailKind::WRONG_REVISION, "");
    outcome.tally.records_total += record_count;
    // A count above 32767 turns negative in the cast, 40000 into -25536, and no record is read,
    // though records_total has grown by 40000.
    if (const char* limit = tally_one_by_one(file, static_cast<int16_t>(record_count),
                                             outcome.tally.table, outcome.tally.amount_total))
      return failed(FailKind::NO_MEMORY, name + ": " + limit);
    if (file.failed()) return failed(FailKind::NO_FILE, name + ": " + file.reason());
    file.close();
    outcome.record_counts.push_back(record_count);
    if (years_above_0(outcome.tally.table) > YEAR_INDEX_SIZE - 1)
      return failed(FailKind::NO_MEMORY, name + ": more than 399 years");
  }
  return outcome;
}

}  // namespace reference
