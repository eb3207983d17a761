// What tqvtotal writes while it loads, as the whole-program tests expect it
// byte for byte (Shift-JIS).
#ifndef TESTS_TOTALIZER_LOADING_TEXTS_H_
#define TESTS_TOTALIZER_LOADING_TEXTS_H_

#include <string>

#include "support/sjis_text.h"
#include "version.h"

namespace loading_texts {

const std::string TITLE = "TQV Data Totalizer  --- Rev " + std::string(TOVIX_VERSION) + "\n";
const std::string LOADING = "Now Loading ...... \n";
const std::string USAGE = "  Usage : tqvtotal [tqv-files ... ] \n";
const std::string NO_MEMORY = test_support::sjis("メモリが確保できません。\n");
const std::string NO_FILE = test_support::sjis("tqvファイルがありません。\n");
const std::string WRONG_REVISION = test_support::sjis("tqvファイルのリビジョンが違います。\n");

}  // namespace loading_texts

#endif  // TESTS_TOTALIZER_LOADING_TEXTS_H_
