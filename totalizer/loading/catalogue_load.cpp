/*
 * Loads one catalogue through the shared catalogue_stream into the program-wide totals, and each
 * return leaves that stream closed.
 */
#include "totalizer/loading/catalogue_load.h"

#include <utility>

#include "platform/files/catalogue_file.h"
#include "totalizer/failure.h"
#include "totalizer/loading/catalogue.h"
#include "totalizer/tally/tally.h"
#include "totalizer/tally/totals.h"

namespace {

// The reason is taken by value, so its text is held before close() runs; load keeps any record
// count already read.
CatalogueLoad failed(FailKind kind, std::string reason, CatalogueLoad load) {
  catalogue_stream.close();
  load.failure = kind;
  load.reason = std::move(reason);
  return load;
}

}  // namespace

CatalogueLoad load_catalogue_file(const std::string& name,
                                  void (*header_read)(uint16_t record_count)) {
  CatalogueLoad load;
  // A directory, a device or an unreadable file is no catalogue to be had,
  // just as a missing one.
  if (!catalogue_stream.open(name).ok()) {
    return failed(FailKind::NO_FILE, catalogue_stream.reason(), load);
  }
  int16_t header = read_catalogue_header(catalogue_stream, load.record_count);
  // Asked before the header result, so that a read error is told as NO_FILE and not as
  // WRONG_REVISION.
  if (catalogue_stream.failed()) return failed(FailKind::NO_FILE, catalogue_stream.reason(), load);
  if (header != 0) return failed(FailKind::WRONG_REVISION, "", load);
  records_total += load.record_count;
  if (header_read != nullptr) header_read(load.record_count);

  // A count of 40000 becomes -25536 here, though records_total was given the full 40000.
  tally_records(static_cast<int16_t>(load.record_count), name);
  if (catalogue_stream.failed()) return failed(FailKind::NO_FILE, catalogue_stream.reason(), load);
  catalogue_stream.close();
  return load;
}
