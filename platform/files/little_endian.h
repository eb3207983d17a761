// Little-endian integers as the DOS files store them.
#ifndef PLATFORM_LITTLE_ENDIAN_H_
#define PLATFORM_LITTLE_ENDIAN_H_

#include <cstdint>

namespace platform {

inline uint16_t get_u16_le(const char* bytes) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) |
                               (static_cast<unsigned char>(bytes[1]) << 8));
}

inline void put_u16_le(char* bytes, uint16_t value) {
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>(value >> 8);
}

}  // namespace platform

#endif  // PLATFORM_LITTLE_ENDIAN_H_
