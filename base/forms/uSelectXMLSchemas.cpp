/*
 * Confirms one entry of a list box by double click and releases the id objects attached to the
 * entries when the dialog is destroyed.
 */
#include "base/forms/uSelectXMLSchemas.h"

#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIds.h"

static const TScreenDeclaration SelectXMLSchemasDeclaration(typeid(TfSelectXMLSchemas), R"~(
object gbxHolder: TGroupBox in tsBaseSheet Align=alClient Caption="XML схеми"
object lbXMLSchemas: TListBox in gbxHolder Align=alClient
on lbXMLSchemas.OnDblClick lbXMLSchemasDblClick
on self.OnDestroy FormDestroy
set btnOk Caption="Ok"
set btnCancel Caption="Отказ"
)~",
                                                            {SCREEN_HANDLER(TfSelectXMLSchemas, lbXMLSchemasDblClick),
                                                             SCREEN_HANDLER(TfSelectXMLSchemas, FormDestroy)});

void TfSelectXMLSchemas::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetWidth(368);
    SetHeight(232);
}

void TfSelectXMLSchemas::lbXMLSchemasDblClick(TObject *)
{
    // With no entry selected the index is -1 and the dialog stays open.
    if (lbXMLSchemas->ItemIndex() >= 0) SetModalResult(1);
}

void TfSelectXMLSchemas::FormDestroy(TObject *Sender)
{
    TfBaseCommon::FormDestroy(Sender);
    if (!lbXMLSchemas) return;
    for (int i = 0; i < lbXMLSchemas->Items()->Count(); ++i)
        if (auto *store = dynamic_cast<TIdStore *>(lbXMLSchemas->Items()->Objects(i))) {
            // The slot is emptied before the object is deleted, so the list keeps no pointer to a
            // deleted store. Objects of other types are left alone.
            lbXMLSchemas->Items()->SetObjects(i, nullptr);
            delete store;
        }
}
