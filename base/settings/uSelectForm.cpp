/*
 * Shows a checklist of the screens that have saved settings of one kind and clears that kind for
 * the ticked ones. The opener sets buttonId and then calls FillListBox, which gathers node names
 * from the settings document, reduces them to FormIDs and lists the screens by caption, with a
 * TIdStore beside the caption to carry the id. On Ok, CheckedFormIds turns the ticks back into ids
 * and btnOkClick hands them to DeleteUserSettings. The list box does not free the TIdStore objects
 * itself, so clearList has to run before a refill and at destruction.
 */
#include "base/settings/uSelectForm.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtXml/QDomDocument>

namespace {

const QString kFormId = QStringLiteral("Form_Id");
const QString kTagId = QStringLiteral("Tag_Id");

// The names of the document element's children that contain Part in their name, each once.
void childrenContaining(QDomDocument *XML, const QString &Part, TStrings &List)
{
    for (QDomElement e = XML->documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().contains(Part) && List.IndexOf(e.tagName()) < 0) List.Add(e.tagName());
}

// The FormID a node name stands for: "Form_Id410" and "Form_Id410Tag_Id2" give 410; -1 for any other name.
int formIdOfNode(QString name)
{
    // The tag part is cut first so that its digits cannot join the id: "Form_Id410Tag_Id2" becomes
    // "Form_Id410", then "410".
    const int tag = name.indexOf(kTagId);
    if (tag >= 0) name = name.left(tag);
    const int at = name.indexOf(kFormId);
    if (at >= 0) name = name.mid(at + kFormId.size());
    if (name.isEmpty()) return -1;
    // toInt would also take a sign, so the characters are checked one by one: "-5" gives -1 here
    // instead of a negative id.
    for (const QChar ch : name)
        if (!ch.isDigit()) return -1;
    bool ok = false;
    const int id = name.toInt(&ok);
    // A run of digits too long for an int, such as 9999999999, passes the digit test but fails in
    // toInt and gives -1.
    return ok ? id : -1;
}

}

TfSelectForm::TfSelectForm(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fSelectForm"));
    SetCaption(QStringLiteral("Форми"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 380, 420);

    pButtons = new TPanel(this);
    pButtons->SetName(QStringLiteral("pButtons"));
    pButtons->SetParent(this);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(44);
    pButtons->SetCaption(QString());
    gbForms = new TGroupBox(this);
    gbForms->SetName(QStringLiteral("gbForms"));
    gbForms->SetParent(this);
    gbForms->SetAlign(alClient);
    gbForms->SetCaption(QStringLiteral("Избор на форми "));
    lbxForms = new TCheckListBox(this);
    lbxForms->SetName(QStringLiteral("lbxForms"));
    lbxForms->SetParent(gbForms);
    lbxForms->SetBounds(10, 22, 300, 320);
    auto tool = [&](const char *name, const char *caption, const char *hint, int top) {
        auto *b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(gbForms);
        b->SetBounds(320, top, 40, 28);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetHint(QString::fromUtf8(hint));
        b->SetShowHint(true);
        return b;
    };
    btnSelectAll = tool("btnSelectAll", "✓", "Избери Всички", 22);
    btnUnselectAll = tool("btnUnselectAll", "✗", "Откажи Всички", 56);
    btnInvert = tool("btnInvert", "⇄", "Инверсно", 90);
    btnOk = new TButton(this);
    btnOk->SetName(QStringLiteral("btnOk"));
    btnOk->SetParent(pButtons);
    btnOk->SetBounds(176, 8, 90, 28);
    btnOk->SetCaption(QStringLiteral("Ok"));
    btnOk->SetDefault(true);
    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(pButtons);
    btnCancel->SetBounds(272, 8, 90, 28);
    btnCancel->SetCaption(QStringLiteral("Отказ"));
    btnCancel->SetCancel(true);
    // Cancel ends the modal loop through its result alone, while Ok gets a handler because the
    // deletion has to run before the dialog closes.
    btnCancel->SetModalResult(mrCancel);

    OnShow = TNotifyEvent(this, &TfSelectForm::FormShow);
    btnSelectAll->OnClick = TNotifyEvent(this, &TfSelectForm::btnSelectAllClick);
    btnUnselectAll->OnClick = TNotifyEvent(this, &TfSelectForm::btnUnselectAllClick);
    btnInvert->OnClick = TNotifyEvent(this, &TfSelectForm::btnInvertClick);
    btnOk->OnClick = TNotifyEvent(this, &TfSelectForm::btnOkClick);
}

TfSelectForm::~TfSelectForm()
{
    clearList();
}

void TfSelectForm::clearList()
{
    if (!lbxForms) return;
    // The id holders are deleted while the list still has their pointers; clearing first would
    // lose them.
    for (int i = 0; i < lbxForms->Items()->Count(); ++i) delete lbxForms->Items()->Objects(i);
    lbxForms->Items()->Clear();
}

void TfSelectForm::FillListBox()
{
    // The old entries go first, so each early return below leaves an empty list rather than that
    // of an earlier kind.
    clearList();
    try {
        QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
        if (!xml || xml->documentElement().isNull()) return;
        TStringList names;
        switch (buttonId) {
        case 1:
            GetNodeParentList(xml, QStringLiteral("Filter"), names);
            GetNodeParentList(xml, QStringLiteral("SortOrder"), names);
            break;
        case 2:
            childrenContaining(xml, kTagId, names);
            break;
        case 3:
            GetNodeParentList(xml, QStringLiteral("FormHeight"), names);
            GetNodeParentList(xml, QStringLiteral("FormWidth"), names);
            break;
        default:
            return;
        }
        for (int i = 0; i < names.Count(); ++i) {
            const int formId = formIdOfNode(names.Strings(i));
            if (formId < 0) continue;
            // The catalogue, else the server; a FormID neither knows is said (err_NoRegisteredForm) and skipped.
            TFormData *entry = GetFromDataObject(QString::number(formId), 0);
            if (!entry || entry->Caption.isEmpty()) continue;
            // Several nodes can lead to one screen: "Form_Id410Tag_Id1" and "Form_Id410Tag_Id2"
            // both give 410, and the second finds its caption already listed.
            if (lbxForms->Items()->IndexOf(entry->Caption) >= 0) continue;
            lbxForms->Items()->AddObject(entry->Caption, new TIdStore(QString::number(formId)));
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfSelectForm.FillListBox"));
    }
}

QList<int> TfSelectForm::CheckedFormIds() const
{
    QList<int> ids;
    for (int i = 0; i < lbxForms->Items()->Count(); ++i) {
        if (!lbxForms->Checked(i)) continue;
        // An item with no object, or with one of another class, makes the cast null and is passed
        // over.
        if (auto *store = dynamic_cast<TIdStore *>(lbxForms->Items()->Objects(i))) ids << store->id.toInt();
    }
    return ids;
}

void TfSelectForm::FormShow(TObject *)
{
    if (DM && DM->cdsCaptions() && DM->cdsCaptions()->Active()) {
        TForm *self = this;
        GetMultiLangCaptions(self);
    }
}

void TfSelectForm::btnSelectAllClick(TObject *)
{
    for (int i = 0; i < lbxForms->Items()->Count(); ++i) lbxForms->SetChecked(i, true);
}

void TfSelectForm::btnUnselectAllClick(TObject *)
{
    for (int i = 0; i < lbxForms->Items()->Count(); ++i) lbxForms->SetChecked(i, false);
}

void TfSelectForm::btnInvertClick(TObject *)
{
    for (int i = 0; i < lbxForms->Items()->Count(); ++i) lbxForms->SetChecked(i, !lbxForms->Checked(i));
}

void TfSelectForm::btnOkClick(TObject *)
{
    try {
        // buttonId sets exactly one of the three flags: 2 gives true, false, false (grid layouts),
        // 1 sets the second flag (filters and sort orders), 3 the third (window sizes). An
        // exception ends the loop, so the ids after the failing one are not handled.
        for (int formId : CheckedFormIds()) DeleteUserSettings(formId, buttonId == 2, buttonId == 1, buttonId == 3);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfSelectForm.btnOkClick"));
    }
    // A modal showing must end through its result so that ShowModal returns mrOk to the opener;
    // otherwise the window is simply closed.
    if (Modal())
        SetModalResult(mrOk);
    else
        Close();
}
