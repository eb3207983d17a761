#include "totalizer/driver.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include "platform/console_out.h"
#include "platform/dos_file.h"
#include "platform/sjis.h"
#include "platform/terminal.h"
#include "totalizer/catalogue.h"
#include "totalizer/console.h"
#include "totalizer/tally.h"
#include "totalizer/year_view.h"

uint32_t records_total = 0;

namespace {

namespace out = platform::console_out;

constexpr char VERSION[] = "1.50";
constexpr char TITLE_FORMAT[] = "TQV Data Totalizer  --- Rev %s\n";
constexpr char LOADING_LINE[] = "Now Loading ...... \n";
constexpr char PROGRESS_FORMAT[] = "%2d --- [%-13s] --- ";  // the line end comes with the count
constexpr char COUNT_FORMAT[] = "%5d record.\n";
constexpr char USAGE_LINE[] = "  Usage : tqvtotal [tqv-files ... ] \n";
constexpr char DEFAULT_EXTENSION[] = ".tqv";

constexpr int16_t NO_MEMORY = 1;
constexpr int16_t NO_FILE = 2;
constexpr int16_t WRONG_REVISION = 3;

// メモリが確保できません。
constexpr char NO_MEMORY_MESSAGE[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";

struct FailText {
  int16_t kind;
  const char* message;
};

constexpr FailText FAIL_TEXTS[] = {
    {NO_MEMORY, NO_MEMORY_MESSAGE},
    // tqvファイルがありません。
    {NO_FILE, "tqv\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\n"},
    // tqvファイルのリビジョンが違います。
    {WRONG_REVISION,
     "tqv\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x83\x8a\x83\x72\x83\x57\x83\x87\x83\x93\x82\xaa\x88\xe1\x82\xa2"
     "\x82\xdc\x82\xb7\x81\x42\n"},
};
// 謎なエラーです。
constexpr char UNKNOWN_ERROR_MESSAGE[] = "\x93\xe4\x82\xc8\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7\x81\x42\n";

// Loads one catalogue into the tally: progress line, header check, records.
// number is the file's place on the command line, from 0.
void load_catalogue(int number, const char* argument) {
  std::string name = argument;
  add_default_extension(name, DEFAULT_EXTENSION);
  // The name comes in the locale's encoding; the output stream is Shift-JIS.
  // On a terminal no byte of a name may work as a control sequence.
  const std::string shown = out::outside_text_for_stdout(platform::sjis::from_locale(name));
  out::printf_stdout(PROGRESS_FORMAT, number, shown.c_str());

  // A directory, a device or an unreadable file is no catalogue to be had,
  // just as a missing one.
  if (catalogue_stream.open(name) != platform::OpenError::none) fail(NO_FILE);
  uint16_t record_count = 0;
  int16_t header = read_catalogue_header(catalogue_stream, record_count);
  if (catalogue_stream.failed()) fail(NO_FILE);
  if (header != 0) fail(WRONG_REVISION);
  out::printf_stdout(COUNT_FORMAT, static_cast<int16_t>(record_count));
  records_total += record_count;
  catalogue_stream.close();

  if (catalogue_stream.open(name) != platform::OpenError::none || !catalogue_stream.seek(RECORDS_OFFSET)) {
    fail(NO_FILE);
  }
  // The count is taken signed: a header of 32768 or more reads no record.
  tally_records(static_cast<int16_t>(record_count));
  bool read_failed = catalogue_stream.failed();
  catalogue_stream.close();
  // Totals of a file that could be read only in part would be wrong.
  if (read_failed) fail(NO_FILE);
}

}  // namespace

void add_default_extension(std::string& name, const char* extension) {
  std::size_t length = std::max<std::size_t>(name.size(), 4);
  if (name.find('.', length - 4) != std::string::npos) return;
  if (name.find(extension) != std::string::npos) return;
  name += extension;
}

std::string fail_message(int16_t kind) {
  const char* message = UNKNOWN_ERROR_MESSAGE;
  for (const FailText& text : FAIL_TEXTS) {
    if (text.kind == kind) message = text.message;
  }
  return std::string(message) + USAGE_LINE;
}

void fail(int16_t kind) {
  out::write_stderr(fail_message(kind));
  out::flush_stdout();
  std::exit(255);
}

int run_totalizer(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  platform::terminal::init();
  out::printf_stdout(TITLE_FORMAT, VERSION);
  if (argc < 2) fail(NO_FILE);
  if (reset_tally() != 0) {
    out::write_stderr(NO_MEMORY_MESSAGE);  // and once more through fail
    fail(NO_MEMORY);
  }
  records_total = 0;
  amount_total = 0;
  out::write_stdout(LOADING_LINE);
  for (int i = 1; i < argc; ++i) load_catalogue(i - 1, argv[i]);
  // The year index has room for YEAR_INDEX_SIZE - 1 years; refuse more
  // while the console is still in its ordinary state.
  if (count_years(tally_count) > YEAR_INDEX_SIZE - 1) fail(NO_MEMORY);

  prepare_screen();
  sort_tallies();
  build_year_index(tally_count);
  browse_years();
  release_screen();
  // Output that could not be written is told, and the run does not report
  // success for it.
  if (out::report_stdout_error()) return 255;
  return 0;
}
