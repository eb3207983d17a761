// Little-endian integers as the DOS files store them.
#ifndef PLATFORM_LITTLE_ENDIAN_H_
#define PLATFORM_LITTLE_ENDIAN_H_

#include <cstdint>
#include <string>

namespace platform {

inline uint16_t get_u16_le(const char* bytes) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) |
                               (static_cast<unsigned char>(bytes[1]) << 8));
}

inline void put_u16_le(char* bytes, uint16_t value) {
  bytes[0] = static_cast<char>(value & 0xFF);
  bytes[1] = static_cast<char>(value >> 8);
}

inline void put_u16_le(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

// For those that build a file's bytes in a string.
inline void append_u16_le(std::string& bytes, uint16_t value) {
  char pair[2];
  put_u16_le(pair, value);
  bytes.append(pair, 2);
}

}  // namespace platform

#endif  // PLATFORM_LITTLE_ENDIAN_H_
