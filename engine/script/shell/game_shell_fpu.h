#pragma once

// A new game runs the scripts' arithmetic at the x87 unit's extended precision, as game scripts were
// written against it; the report names the control word's fields for whoever wants to look at it.

#include <cstddef>
#include <cstdint>

const size_t FPU_REPORT_SIZE = 1000;

// Sets precision control to extended (bits 8 and 9), keeping rounding and the exception masks, and
// describes the control word in report. Returns the word; on a processor without an x87 unit nothing is
// set and the report describes the default word.
uint16_t ReportFpuControlWord(char* report, size_t size);
