// The revision of the totalizer, as its title line, its table, --version and
// the JSON tally show it.
#ifndef TOTALIZER_REVISION_H_
#define TOTALIZER_REVISION_H_

inline constexpr char REVISION[] = "1.50";

#endif  // TOTALIZER_REVISION_H_
