/*
 * Enters keys by linear probing and doubles the places in time, so that a probe meets an empty
 * place and ends.
 */
#include "totalizer/tally/month_index.h"

void MonthIndex::clear(std::size_t size) {
  slots_.assign(size, Slot{0, NONE});
  used_ = 0;
}

void MonthIndex::put(uint32_t key, uint16_t cell) {
  std::size_t slot = home(key);
  while (slots_[slot].cell != NONE) slot = (slot + 1) & mask();
  slots_[slot] = Slot{key, cell};
}

void MonthIndex::add(uint32_t key, uint16_t cell) {
  put(key, cell);
  if (2 * ++used_ > slots_.size()) grow();
}

void MonthIndex::grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{0, NONE});
  old.swap(slots_);
  // Doubling changes mask() and so the homes: cells are entered anew.
  for (const Slot& slot : old)
    if (slot.cell != NONE) put(slot.key, slot.cell);
}
