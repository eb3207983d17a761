// Readable expectations for the setup tests: texts written in UTF-8 in the
// test and turned into the Shift-JIS bytes the programme writes.
#ifndef TESTS_SETUP_SJIS_TEXT_H_
#define TESTS_SETUP_SJIS_TEXT_H_

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

// The Shift-JIS (code page 932) bytes of utf8; throws when it does not convert.
inline std::string sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  std::string out(utf8.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t out_left = out.size();
  const size_t done = iconv(cd, &in, &in_left, &to, &out_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) throw std::runtime_error("not convertible to CP932");
  out.resize(out.size() - out_left);
  return out;
}

#endif  // TESTS_SETUP_SJIS_TEXT_H_
