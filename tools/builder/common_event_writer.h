#pragma once
// "CommonEvent.dat" and ".common" files from CommonEvent records.

#include <cstdint>
#include <vector>

#include "builder/byte_writer.h"
#include "builder/data_file_options.h"
#include "data/common_events.h"

// How many of the optional tagged blocks a record carries: 0 none, 1 the
// parameters, 2 also the self-variable names, 3 also the note, 4 also the
// return value.
inline constexpr int kAllCommonEventBlocks = 4;

struct CommonEventFileOptions : DataFileOptions {
  uint8_t version = 0x90;
  uint8_t trailer = 0x90;
  int blocks = kAllCommonEventBlocks;
};

void writeCommonEvent(ByteWriter& out, const CommonEvent& event, int blocks = kAllCommonEventBlocks);

std::vector<uint8_t> buildCommonEventFile(const std::vector<CommonEvent>& events,
                                          const CommonEventFileOptions& options = {});

// A ".common" import file: signature, count and records, never scrambled.
std::vector<uint8_t> buildCommonImportFile(const std::vector<CommonEvent>& events, bool utf8 = true,
                                           const std::string& codePageLocale = "jpn_jpn.932",
                                           int blocks = kAllCommonEventBlocks);
