/*
 * Each of the three calls returns at once without any effect.
 */
#include "net/download_stand_ins.h"

void applyNetDownload() {}
void pollDownload() {}
void abortDownload() {}
