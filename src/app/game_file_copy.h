#pragma once
// File copies asked for by scripts: "source>>destination", both below the
// game folder.

#include <string>

// Copies the file named before the first ">>" to the name after it. A text
// without ">>" is reported in the fixed English of the design; names that
// leave the game folder are reported and nothing is copied. The copy is
// written beside the destination and renamed over it, so a source that
// cannot be read, or a file copied onto itself, leaves the destination as
// it was. Failures of the file system are not reported.
void copyFileByScript(const std::string& text);

// The copy itself, between absolute paths: true when the destination now
// holds the source's bytes.
bool copyFileSafely(const std::string& source, const std::string& destination);
