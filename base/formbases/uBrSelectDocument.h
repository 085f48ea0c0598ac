// TfBrSelectDocument: the base of the document-line pickers. The lines come grouped by document (ordered by
// document number and line number); a column of the document's own data shows its value on the first line of
// each document only (FieldGetText as the column's text handler), and a click on a column's title changes
// nothing (the grouping stays).
#pragma once

#include "base/formbases/BaseBrowse.h"

#include <QtCore/QSet>

class STEMWERK_API TfBrSelectDocument : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

    // The text of a document-level column: the value on the first line of a document, empty on the others.
    virtual void FieldGetText(TField *Sender, QString &Text, bool DisplayText);
    // Whether the current record of the master is the first line of its document.
    bool IsFirstLineOfDocument() const;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    virtual void dbgMasterTitleButtonClick(TObject *Sender, const QString &AFieldName);

private:
    QSet<int> m_firstLines;   // record numbers of the documents' first lines
};
