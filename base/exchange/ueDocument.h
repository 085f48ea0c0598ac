// The e-document providers: the XML of an electronic document (an e-invoice) built from a screen's datasets by
// filling a template with the values a mapping schema names. One provider object per session lives in
// DM->eDocumentProvider (made by CreateeDocumentObject, base/utils/ueDocumentFactory.h); screens reach it through
// ieDocumentIntf.
//
// The mapping schema is XML whose root element holds one entry per mapped template node, named by the node's key:
// the node's name under its parent's key joined with "_" (and the row or sibling number where a loop or Index
// numbers them; an attribute's key is "ATTR_" + its element's key + "_" + its name). An entry's child elements
// Skip, SkipIfEmpty, SkipWithValue, SkipValue, Loop, dsIndex, Field, DefVal, Index, FieldType and TypeFormat say
// whether the node is left out, which dataset and field give its value, and which dataset's rows repeat its
// children. Template nodes whose name holds a prefix ("ds:Signature") are left out with everything below them.
//
// Delivery of the produced documents is the calling screen's: ExportEDoc does nothing.
#pragma once

#include "base/StemwerkExport.h"

#include "base/forms/BaseTypes.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StringList.h"

// The settings of one mapping entry.
struct STEMWERK_API TNodeSettings {
    bool Skip = false;
    bool SkipIfEmpty = false;
    bool SkipWithValue = false;
    QString SkipValue;
    bool Index = false;
    int Loop = -1;
    int dsIndex = -1;
    QString Field;
    QString DefVal;
    QString FieldType;
    QString FieldFormat;
};

class STEMWERK_API TeDocument : public TComponent, public ieDocumentIntf {
public:
    using TComponent::TComponent;

    void LoadOptions(const QStringList &AOptions) override;
    void SaveOptions(QStringList &AOptions) override;
    void DoConfig(TComponent *AOwner) override;
    // AResultXML: the filled template, empty when either text is empty or anything fails (logged under
    // "TeDocument.GetResultXML"). The result is false, as the caller reads only the text.
    bool GetResultXML(const QString &AXMLSchema, const QString &AXMLTemplate, QString &AResultXML,
                      const QList<TCDSOptions *> &AUsedCDS) override;
    // Does nothing: the calling screen delivers the documents. True.
    bool ExportEDoc(const QString &AXMLSchema, const QString &AXMLTemplate,
                    const QList<TCDSOptions *> &AUsedCDS) override;

protected:
    TStringList fOptions;
};

class STEMWERK_API TSEPeDocument : public TeDocument {
public:
    using TeDocument::TeDocument;
};

// The bank-service provider: its settings (where the produced files go) are edited in screen 3740.
class STEMWERK_API TBSeDocument : public TeDocument {
public:
    using TeDocument::TeDocument;
    void DoConfig(TComponent *AOwner) override;
};
