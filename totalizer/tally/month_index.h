// The months of a tally by key: an open-addressing index from a month key to
// the position of its cell, which the tally of one file and the merge into
// the program's table both look months up in.
#ifndef TOTALIZER_TALLY_MONTH_INDEX_H_
#define TOTALIZER_TALLY_MONTH_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "totalizer/tally/month_tally.h"

class MonthIndex {
 public:
  static constexpr uint16_t NONE = 0xFFFF;  // find: no cell has the key
  // The places an index of many months begins with: some 80 years of
  // months, each in a place of its own (see home).
  static constexpr std::size_t MANY_MONTHS = 8192;

  // The places a small index begins with.
  static constexpr std::size_t FEW_MONTHS = 64;

  // An empty index of size places (a power of two).
  explicit MonthIndex(std::size_t size = FEW_MONTHS) { clear(size); }

  // Empties the index to size places (a power of two), keeping the room it
  // had, so that one index serves file after file without allocating.
  void clear(std::size_t size);

  // Makes room for size places now, touching none of it (clear to that
  // size then allocates nothing). May throw std::bad_alloc.
  void reserve(std::size_t size) { slots_.reserve(size); }

  // The cell of key, or NONE.
  uint16_t find(uint32_t key) const {
    for (std::size_t slot = home(key);; slot = (slot + 1) & mask()) {
      if (slots_[slot].cell == NONE) return NONE;
      if (slots_[slot].key == key) return slots_[slot].cell;
    }
  }

  // Enters key as the key of cell; the index doubles its places once more
  // than half are in use. REQUIRES: key is not in the index; cell != NONE.
  void add(uint32_t key, uint16_t cell);

 private:
  struct Slot {
    uint32_t key;
    uint16_t cell;  // NONE: empty
  };
  std::size_t mask() const { return slots_.size() - 1; }
  // Keys within one stretch of 8192 (YYYYMM keys of some 80 years) go to
  // places of their own, in key order, so that the months met in a
  // catalogue share few cache lines and never collide; the stretches are
  // scattered by a multiplicative hash.
  std::size_t home(uint32_t key) const {
    return static_cast<std::size_t>((key + (key >> 13) * 2654435761u) & mask());
  }
  void put(uint32_t key, uint16_t cell);
  void grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

#endif  // TOTALIZER_TALLY_MONTH_INDEX_H_
