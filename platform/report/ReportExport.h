// CORVAN_REPORT_API marks what libcorvan_report.so exports (hidden visibility otherwise; see UiExport.h).
#pragma once

#define CORVAN_REPORT_API __attribute__((visibility("default")))
