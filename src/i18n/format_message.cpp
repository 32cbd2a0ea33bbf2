/*
 * Normalising a message's printf format is passed whole to kitStandardPrintfFormat.
 */
#include "i18n/format_message.h"

std::string normalizePrintfFormat(std::string_view format) { return kitStandardPrintfFormat(format); }
