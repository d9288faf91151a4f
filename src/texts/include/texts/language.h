// The language of the programs' texts that are not the fixed messages.
#pragma once

namespace strtbl {

// Japanese under a Japanese locale, English under any other.
enum class Language { English, Japanese };
Language LocaleLanguage();

}  // namespace strtbl
