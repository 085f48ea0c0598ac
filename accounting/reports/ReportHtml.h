// The result of a GL report as an HTML page: the header lines (company, object, report, period), then one table
// column per visible field (text fields left-aligned, others right-aligned) and one row per record, the cells of a
// record marked Bold, Italic or Underline wrapped in <b>, <i>, <u> (underline outermost). Cell and header texts are
// escaped; the page is Windows-1251 with CR LF, as its charset line says, a character the code page lacks written as
// a character reference.
#pragma once

#include "accounting/LedgeronExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TDataSet;

namespace reports {

struct THtmlHeader {
    QString Company, Object, Report, StartDate, EndDate;
};

// Text escaped for an HTML page ("&", "<", ">", '"').
LEDGERON_API QString HtmlEscaped(const QString &Text);

// The page of the dataset's records (the dataset is left on its first record).
LEDGERON_API QByteArray ReportHtml(TDataSet *Rows, const THtmlHeader &Header);

}   // namespace reports
