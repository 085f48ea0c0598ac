/*
 * Registers the list screen with its caption and overrides two hooks that answer fixed codes for
 * its documents.
 */
#include "sales/posted/uBrPostedSale.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrPostedSale, R"~(
set self Caption="Осчетоводени документи за продажба"
)~");

void TfBrPostedSale::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

QString TfBrPostedSale::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}
