/*
 * Runs load_catalogue_file over good, missing, outdated and cut files and checks what it returns
 * together with the global tally it changes. The remember callback notes the state of the tally at
 * the moment the header's count is told, which shows that the telling comes before the first
 * record is added. Since the tally, the totals and the noted values are globals, each case sets
 * them back before it loads.
 */
#include "totalizer/loading/catalogue_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "totalizer/failure.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/tally/tally.h"
#include "totalizer/tally/totals.h"

namespace {

using test_support::record;

// What the tally held when the header's count was told.
int16_t cells_when_told = -1;
uint16_t count_told = 0;

void remember(uint16_t record_count) {
  cells_when_told = tally_count;
  count_told = record_count;
}

TEST(CatalogueLoad, says_which_failure_it_met_and_tallies_only_a_catalogue) {
  test_support::TempDir dir;
  const std::string two = record("100", "20240101") + record("50", "20240215");
  test_support::write_catalogue(dir, "good.tqv", 2, two);
  // The explicit length 19, 17 characters of magic and 2 count bytes, keeps the final NUL, which a
  // plain C string would lose.
  dir.write("old.tqv", std::string("Tessaquilvaran1.2\x02\x00", 19) + two);
  // One byte short of a whole header: the count has only its low byte.
  dir.write("short.tqv", std::string(CATALOGUE_MAGIC) + "\x02");
  std::filesystem::create_directory(dir.file("folder.tqv"));
  struct Case {
    const char* name;
    std::optional<FailKind> failure;
    const char* reason;
    bool told;  // the header's count was told, and the records tallied
  } cases[] = {
      {"good.tqv", std::nullopt, "", true},
      {"GOOD.TQV", std::nullopt, "", true},  // found without regard to case
      {"missing.tqv", FailKind::NO_FILE, "No such file or directory", false},
      {"folder.tqv", FailKind::NO_FILE, "Is a directory", false},
      {"old.tqv", FailKind::WRONG_REVISION, "", false},
      {"short.tqv", FailKind::WRONG_REVISION, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(reset_tally(), 0);
    records_total = 0;
    amount_total = 0;
    // Stays -1 only if the callback is not called, as a reset tally holds 1 cell.
    cells_when_told = -1;
    const CatalogueLoad load = load_catalogue_file(dir.file(c.name), remember);
    EXPECT_EQ(load.failure, c.failure);
    EXPECT_EQ(load.reason, c.reason);
    EXPECT_EQ(load.record_count, c.told ? 2 : 0);
    EXPECT_EQ(cells_when_told, c.told ? 1 : -1) << "told before any record is tallied";
    EXPECT_EQ(count_told, c.told ? 2 : count_told);
    EXPECT_EQ(records_total, c.told ? 2u : 0u);
    EXPECT_EQ(amount_total, c.told ? 150u : 0u);
    // The cell left by the reset, plus one each for January and February 2024.
    EXPECT_EQ(tally_count, c.told ? 3 : 1);
    EXPECT_FALSE(catalogue_stream.is_open());
  }
}

}  // namespace
