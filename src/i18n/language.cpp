#include "i18n/language.h"

// English until start-up has looked at the system language.
std::atomic<int> currentLanguage{1};
