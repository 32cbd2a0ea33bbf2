#include "media/sound_report_location.h"

#include "core/processing_location.h"

std::string soundReportLocation() { return formatProcessingLocation(); }
