// TfBaseEdit: operation templates and copy templates.
#include "base/forms/BaseEdit.h"

#include "platform/ui/ActnList.h"

void TfBaseEdit::acLoadOperationTemplateExecute(TObject *)
{
    ShowNotAvailableYet("TfBaseEdit.acLoadOperationTemplateExecute", QStringLiteral("Зареждането на шаблон"));
}

void TfBaseEdit::acSaveOperationTemplateExecute(TObject *)
{
    ShowNotAvailableYet("TfBaseEdit.acSaveOperationTemplateExecute", QStringLiteral("Запазването като шаблон"));
}

void TfBaseEdit::acLoadCopyTemplateExecute(TObject *)
{
    ShowNotAvailableYet("TfBaseEdit.acLoadCopyTemplateExecute", QStringLiteral("Зареждането от друг документ"));
}

void TfBaseEdit::LoadOperationTemplateDataSets(const QString &)
{
    ShowNotAvailableYet("TfBaseEdit.LoadOperationTemplateDataSets", QStringLiteral("Зареждането на шаблон"));
}

void TfBaseEdit::SaveOperationTemplateDataSets(const QString &, bool)
{
    ShowNotAvailableYet("TfBaseEdit.SaveOperationTemplateDataSets", QStringLiteral("Запазването като шаблон"));
}

void TfBaseEdit::LoadOperationTemplateDataSet(TDataSet *, int, const QString &)
{
    ShowNotAvailableYet("TfBaseEdit.LoadOperationTemplateDataSet", QStringLiteral("Зареждането на шаблон"));
}

void TfBaseEdit::SaveOperationTemplateDataSet(TDataSet *, int, bool, const QString &)
{
    ShowNotAvailableYet("TfBaseEdit.SaveOperationTemplateDataSet", QStringLiteral("Запазването като шаблон"));
}

void TfBaseEdit::DoLoadOperationTemplate(const QString &)
{
    ShowNotAvailableYet("TfBaseEdit.DoLoadOperationTemplate", QStringLiteral("Зареждането на шаблон"));
}

bool TfBaseEdit::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                        bool inSelectWithoutClose)
{
    return TfBase::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
}
