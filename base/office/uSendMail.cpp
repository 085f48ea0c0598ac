#include "base/office/uSendMail.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/report/FileTypeIcon.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

CORVAN_DIALOG(TfSendMail,
              "the mail composer other screens open by its FormID 2970 (the contragent card and list, the CRM "
              "screens)",
              R"~(
set self Caption="Изпращане на e-mail" Width=760 Height=580
set btnCancel Visible=false
object pHeader: TPanel Align=alTop Height=104
object lblProfil: TLabel in pHeader Caption="Профил" Left=8 Top=10 Width=86 Height=18
object lbxUserProfiles: TComboBox in pHeader Left=100 Top=6 Width=300 Height=24 TabOrder=0
object lblFromProfil: TLabel in pHeader Left=410 Top=10 Width=330 Height=18
object lblRecipient: TLabel in pHeader Caption="Получател" Left=8 Top=40 Width=86 Height=18
object edtRecipient: TEdit in pHeader Left=100 Top=36 Width=540 Height=24 TabOrder=1
object lblExtension: TLabel in pHeader Caption="Разширение" Left=650 Top=40 Width=90 Height=18
object gbExtended: TGroupBox in pHeader Left=100 Top=64 Width=640 Height=96 Visible=false TabOrder=2
object lblContragentMail: TLabel in gbExtended Caption="Контрагенти" Left=8 Top=12 Width=90 Height=18
object edtContragentMail: TEdit in gbExtended Left=100 Top=8 Width=500 Height=24 TabOrder=0
object btnContragentMail: TButton in gbExtended Caption="..." Left=604 Top=8 Width=28 Height=24 TabStop=false
object lblContactMail: TLabel in gbExtended Caption="Контакти" Left=8 Top=40 Width=90 Height=18
object edtContactMail: TEdit in gbExtended Left=100 Top=36 Width=500 Height=24 TabOrder=1
object btnContactMail: TButton in gbExtended Caption="..." Left=604 Top=36 Width=28 Height=24 TabStop=false
object lblTargetListMail: TLabel in gbExtended Caption="Целеви групи" Left=8 Top=68 Width=90 Height=18
object edtTargetListMail: TEdit in gbExtended Left=100 Top=64 Width=500 Height=24 TabOrder=2
object btnTargetListMail: TButton in gbExtended Caption="..." Left=604 Top=64 Width=28 Height=24 TabStop=false
object lblSubject: TLabel in pHeader Caption="Относно" Left=8 Top=70 Width=86 Height=18
object edtSubject: TEdit in pHeader Left=100 Top=66 Width=540 Height=24 TabOrder=3
object pBody: TPanel Align=alClient
object pAttach: TPanel in pBody Align=alBottom Height=36
object btnAttach: TButton in pAttach Caption="Прикачи" Left=8 Top=6 Width=100 Height=24
object acSendMail: TAction in AcListBase Caption="Изпрати" Hint="Изпращане е текущия Email"
object btnSend: TButton in pAttach Action=acSendMail Left=116 Top=6 Width=100 Height=24 ShowHint=true
object pcMail: TPageControl in pBody Align=alClient
tab pcMail tsMessage "Съобщение"
tab pcMail tsPreview "Преглед"
object mMailBody: TMemo in tsMessage Align=alClient
object pmAttachedFiles: TPopupMenu
object miDelete: TMenuItem in pmAttachedFiles Caption="Изтрване"
object miDeleteAll: TMenuItem in pmAttachedFiles Caption="Изтрии всички"
on cdsMaster.AfterOpen cdsMasterAfterOpen
on lbxUserProfiles.OnChange lbxUserProfilesChange
on acSendMail.OnExecute acSendMailExecute
on btnAttach.OnClick btnAttachClick
on btnContragentMail.OnClick btnContragentMailClick
on btnContactMail.OnClick btnContactMailClick
on btnTargetListMail.OnClick btnTargetListMailClick
on lblExtension.OnClick lblExtensionClick
on pcMail.OnChange pcMailChange
on miDelete.OnClick miDeleteClick
on miDeleteAll.OnClick miDeleteAllClick
on pmAttachedFiles.OnPopup pmAttachedFilesPopup
)~",
              {SCREEN_HANDLER(TfSendMail, cdsMasterAfterOpen), SCREEN_HANDLER(TfSendMail, lbxUserProfilesChange),
               SCREEN_HANDLER(TfSendMail, acSendMailExecute), SCREEN_HANDLER(TfSendMail, btnAttachClick),
               SCREEN_HANDLER(TfSendMail, btnContragentMailClick), SCREEN_HANDLER(TfSendMail, btnContactMailClick),
               SCREEN_HANDLER(TfSendMail, btnTargetListMailClick), SCREEN_HANDLER(TfSendMail, lblExtensionClick),
               SCREEN_HANDLER(TfSendMail, pcMailChange), SCREEN_HANDLER(TfSendMail, miDeleteClick),
               SCREEN_HANDLER(TfSendMail, miDeleteAllClick), SCREEN_HANDLER(TfSendMail, pmAttachedFilesPopup)});

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

const int kItemHeight = 20;   // a row of the attachments' list

// A filter of one or more rows [field, operator, value, joiner].
Variant filterRows(const QList<QStringList> &rows)
{
    TVariantArray out;
    for (const QStringList &r : rows)
        out.append(VarArrayOf({Variant(r[0]), Variant(r[1]), Variant(r[2]), Variant(r.value(3))}));
    return Variant(out);
}

// The rows a RequestValue read with blnReturnAll gave (each an array of the requested columns).
QList<TVariantArray> rowsOf(const Variant &v)
{
    QList<TVariantArray> rows;
    if (!v.IsArray()) return rows;
    for (const Variant &r : v.Elements()) rows.append(r.IsArray() ? r.Elements() : TVariantArray{r});
    return rows;
}
}   // namespace

TfSendMail::~TfSendMail() = default;

void TfSendMail::FormCreate(TObject *Sender)
{
    TfBaseEdit::FormCreate(Sender);
    mMailBody->SetWordWrap(false);
    wbPreview = new TRichEdit(this);
    wbPreview->SetName(QStringLiteral("wbPreview"));
    wbPreview->SetParent(tsPreview);
    wbPreview->SetAlign(alClient);
    wbPreview->SetReadOnly(true);
    lvAttachedFiles = new TListView(this);
    lvAttachedFiles->SetName(QStringLiteral("lvAttachedFiles"));
    lvAttachedFiles->SetParent(pBody);
    lvAttachedFiles->SetAlign(alBottom);
    lvAttachedFiles->SetViewStyle(vsSmallIcon);
    ilAttachedFiles = new TImageList(this);
    ilAttachedFiles->SetName(QStringLiteral("ilAttachedFiles"));
    lvAttachedFiles->SetSmallImages(ilAttachedFiles);
    lvAttachedFiles->SetReadOnly(true);
    lvAttachedFiles->SetMultiSelect(true);
    lvAttachedFiles->SetVisible(false);
    lvAttachedFiles->SetPopupMenu(pmAttachedFiles);
    lvAttachedFiles->OnKeyDown = TKeyEvent(this, &TfSendMail::lvAttachedFilesKeyDown);
    lvAttachedFiles->OnDblClick = TNotifyEvent(this, &TfSendMail::lvAttachedFilesDblClick);
    for (TEdit *e : std::initializer_list<TEdit *>{edtContragentMail, edtContactMail, edtTargetListMail}) {
        e->OnChange = TNotifyEvent(this, &TfSendMail::ExtendedEditChange);
        e->OnKeyDown = TKeyEvent(this, &TfSendMail::ExtendedEditKeyDown);
    }
    lblExtension->SetCursor(crHandPoint);
    lblExtension->OnMouseEnter = TNotifyEvent(this, &TfSendMail::lblExtensionMouseEnter);
    lblExtension->OnMouseLeave = TNotifyEvent(this, &TfSendMail::lblExtensionMouseLeave);
    pcMail->SetActivePage(tsMessage);
}

TModalResult TfSendMail::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                    const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                    const TDefaultValues &DefValues, const Variant &Params)
{
    try {
        for (const TDefaultValue &d : DefValues)
            if (d.FieldName.compare(QLatin1String("MailTo"), Qt::CaseInsensitive) == 0)
                edtRecipient->SetText(VarToStr(d.Value));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSendMail.FormShow -Unsuccessful geting targetlist mail"));
    }
    // The composer has no menu node, so the menu tree carries no right of it: the server answers its accounts only
    // to the roles with its read right, and the screen edits nothing.
    pblFormRights.ReadRight = true;
    pblFormRights.EditRight = pblFormRights.InsertRight = pblFormRights.DeleteRight = false;
    return TfBaseEdit::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues, Params);
}

void TfSendMail::SetCurrentProfile(const QString &Value)
{
    FCurrentProfile = Value;
    QString text = messageText("str_eMailProfil", QStringLiteral("Изпращане от: %s"));
    text.replace(text.indexOf(QLatin1String("%s")) >= 0 ? text.indexOf(QLatin1String("%s")) : text.size(),
                 text.contains(QLatin1String("%s")) ? 2 : 0, Value);
    lblFromProfil->SetCaption(text);
}

void TfSendMail::cdsMasterAfterOpen(TDataSet *)
{
    try {
        QString current;
        QStringList accounts;
        TField *account = cdsMaster->FindField(QStringLiteral("N_EMailAccount_Account_Id"));
        TField *isDefault = cdsMaster->FindField(QStringLiteral("isDefault"));
        if (!account) return;
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            accounts << account->AsString();
            if (current.isEmpty() && isDefault && isDefault->AsInteger() == 1) current = account->AsString();
            cdsMaster->Next();
        }
        if (current.isEmpty() && !accounts.isEmpty()) current = accounts.first();
        lbxUserProfiles->Items()->Assign(accounts);
        lbxUserProfiles->SetItemIndex(int(accounts.indexOf(current)));
        lbxUserProfilesChange(lbxUserProfiles);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSendMail.cdsMasterAfterOpen"));
    }
}

void TfSendMail::lbxUserProfilesChange(TObject *)
{
    const QString chosen = lbxUserProfiles->Text();
    if (cdsMaster->Active() && !chosen.isEmpty())
        cdsMaster->Locate(QStringLiteral("N_EMailAccount_Account_Id"), Variant(chosen));
    SetCurrentProfile(chosen);
}

void TfSendMail::ExtendedEditChange(TObject *Sender)
{
    auto *e = dynamic_cast<TEdit *>(Sender);
    if (!e || !e->Text().contains(u'|')) return;
    const int at = e->SelStart();
    e->SetText(QString(e->Text()).replace(u'|', u';'));
    e->SetSelStart(at);
}

void TfSendMail::ExtendedEditKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key != VK_DOWN || !(Shift & ssAlt)) return;
    Key = 0;
    if (Sender == edtContragentMail)
        btnContragentMail->Click();
    else if (Sender == edtContactMail)
        btnContactMail->Click();
    else if (Sender == edtTargetListMail)
        btnTargetListMail->Click();
}

void TfSendMail::selectRecipients(int FormId, const QString &Field, TEdit *Edit)
{
    try {
        bool inSelector = false;
        TSelectionList selected;
        GetControlSelector(FormId, Field, Variant::Null(), Variant::Null(), false, {Edit}, inSelector, selected, true,
                           {so_SelectMulty}, TDefaultValues(), this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSendMail.selectRecipients"));
    }
}

void TfSendMail::btnContragentMailClick(TObject *)
{
    selectRecipients(410, QStringLiteral("E_Mail"), edtContragentMail);
}

void TfSendMail::btnContactMailClick(TObject *)
{
    selectRecipients(2900, QStringLiteral("EMAIL"), edtContactMail);
}

void TfSendMail::btnTargetListMailClick(TObject *)
{
    selectRecipients(2930, QStringLiteral("Caption"), edtTargetListMail);
}

void TfSendMail::lblExtensionClick(TObject *)
{
    const int shift = gbExtended->Height() + 3;
    FExtendedShown = !FExtendedShown;
    const int by = FExtendedShown ? shift : -shift;
    gbExtended->SetVisible(FExtendedShown);
    lblSubject->SetTop(lblSubject->Top() + by);
    edtSubject->SetTop(edtSubject->Top() + by);
    // The body fills what the header leaves: it moves down and shortens by the same amount.
    pHeader->SetHeight(pHeader->Height() + by);
    if (FExtendedShown && edtContragentMail->CanFocus()) edtContragentMail->SetFocus();
}

void TfSendMail::lblExtensionMouseEnter(TObject *)
{
    lblExtension->Font()->SetStyle(lblExtension->Font()->Style() | fsUnderline);
}

void TfSendMail::lblExtensionMouseLeave(TObject *)
{
    lblExtension->Font()->SetStyle(lblExtension->Font()->Style() & ~fsUnderline);
}

QString TfSendMail::GetToMailList()
{
    QString result = edtRecipient->Text();
    auto join = [&result](const QString &part) {
        if (part.isEmpty()) return;
        if (!result.isEmpty()) result += u';';
        result += part;
    };
    const QString company = LocalData.CompanyID;
    // 1. The contragents' addresses.
    try {
        const QString list = edtContragentMail->Text();
        const int count = GetItemsCountInList(list, QStringLiteral(";"));
        const QStringList items = list.split(u';');
        for (int i = 0; i < count && i < items.size(); ++i)
            if (!items[i].trimmed().isEmpty()) join(items[i]);
    } catch (const std::exception &e) {
        TELException(QStringLiteral("Unsuccessful geting contragent mail: ") + errorText(e),
                     QStringLiteral("TfSendMail.GetToMailList"));
    }
    // 2. The contacts' addresses as they are.
    try {
        join(edtContactMail->Text());
    } catch (const std::exception &e) {
        TELException(QStringLiteral("Unsuccessful geting contact mail: ") + errorText(e),
                     QStringLiteral("TfSendMail.GetToMailList"));
    }
    // 3. The members of the target lists.
    try {
        TrdmCorvanClient *server = DM->GetServerMethods();
        for (const QString &raw : edtTargetListMail->Text().split(u';')) {
            const QString caption = raw.trimmed();
            if (caption.isEmpty()) continue;
            Variant lists;
            const int found = server->RequestValue(
                0, QStringLiteral("N_CRMTargetList"), QStringLiteral("Id"),
                filterRows(
                    {{QStringLiteral("N_CRMTargetList.Caption"), QStringLiteral("="), caption, QStringLiteral("AND")},
                     {QStringLiteral("N_CRMTargetList.Comp_Id"), QStringLiteral("="), company, QString()}}),
                lists, true);
            if (found > 1) throw Exception(QStringLiteral("Ima poveche ot edin target list."));
            if (found < 1) continue;
            const QString listId = VarToStr(rowsOf(lists).value(0).value(0));
            Variant members;
            server->RequestValue(0, QStringLiteral("R_CRMTargetListDetail"), QStringLiteral("TargetType,Target_Id"),
                                 filterRows({{QStringLiteral("R_CRMTargetListDetail.Master_Id"), QStringLiteral("="),
                                              listId, QStringLiteral("AND")},
                                             {QStringLiteral("R_CRMTargetListDetail.Comp_Id"), QStringLiteral("="),
                                              company, QString()}}),
                                 members, true);
            for (const TVariantArray &m : rowsOf(members)) {
                const bool contact = VarToStr(m.value(0)).trimmed() == QLatin1String("0");
                const QString target = VarToStr(m.value(1));
                Variant mail;
                const int n = contact
                    ? server->RequestValue(
                          0, QStringLiteral("N_CRMContacts"), QStringLiteral("EMail"),
                          filterRows(
                              {{QStringLiteral("N_CRMContacts.Id"), QStringLiteral("="), target, QStringLiteral("AND")},
                               {QStringLiteral("N_CRMContacts.Comp_Id"), QStringLiteral("="), company, QString()}}),
                          mail, true)
                    : server->RequestValue(0, QStringLiteral("N_Contragent"), QStringLiteral("E_Mail"),
                                           filterRows({{QStringLiteral("N_Contragent.Code"), QStringLiteral("="),
                                                        target, QStringLiteral("AND")},
                                                       {QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="),
                                                        company, QString()}}),
                                           mail, true);
                if (n > 1)
                    throw Exception(contact ? QStringLiteral("Ima poveche ot edin kontakt.")
                                            : QStringLiteral("Ima poveche ot edin klient."));
                if (n == 1) join(VarToStr(rowsOf(mail).value(0).value(0)).trimmed());
            }
        }
    } catch (const std::exception &e) {
        TELException(QStringLiteral("Unsuccessful geting targetlist mail: ") + errorText(e),
                     QStringLiteral("TfSendMail.GetToMailList"));
    }
    return result;
}

bool TfSendMail::ParseToMail(const QString &Text, QStringList &Recipients)
{
    try {
        if (Text.isEmpty()) {
            MessageDlgEx(messageText("err_EmailToIncorrect", QStringLiteral("Не е посочен получател на писмото!")),
                         mtError, MsgButtons({mbOK}), 0);
            return false;
        }
        QString t = Text;
        t.replace(u';', u'\n').replace(u',', u'\n').replace(u'\r', u'\n');
        for (const QString &line : t.split(u'\n'))
            if (!line.trimmed().isEmpty()) Recipients << line.trimmed();
        return !Recipients.isEmpty();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSendMail.ParseToMail"));
        return false;
    }
}

void TfSendMail::GetAttachedFiles(QStringList &Files, QString &FileList)
{
    Files.clear();
    for (int i = 0; i < lvAttachedFiles->Count(); ++i) Files << lvAttachedFiles->Items(i)->SubItems.value(0);
    FileList = Files.join(u';');
}

void TfSendMail::acSendMailExecute(TObject *)
{
    LastSendOk = false;
    Screen()->SetCursor(crHourGlass);
    struct Restore {
        ~Restore() { Screen()->SetCursor(crDefault); }
    } restore;
    try {
        const QString to = GetToMailList();
        QStringList recipients;
        if (!ParseToMail(to, recipients)) return;
        QString password;
        if (TField *f = cdsMaster->FindField(QStringLiteral("N_EMailAccount_Password")); f && !f->AsString().isEmpty())
            password = StrDecode(f->AsString(), c_FormatUUAlt);
        QStringList files;
        QString fileList;
        GetAttachedFiles(files, fileList);
        // The mail goes in Windows-1251: a character it cannot hold would arrive as "?"; the user decides.
        const QString written = edtSubject->Text() + mMailBody->Text();
        if (!CanEncodeWin1251(written)) {
            QString lost;
            for (const QChar c : written)
                if (!c.isLowSurrogate() && !CanEncodeWin1251(QString(c)) && !lost.contains(c)) lost += c;
            if (MessageDlgEx(QStringLiteral("Знаците „%1“ не могат да бъдат изпратени в кодировка Windows-1251 и ще "
                                            "пристигнат като „?“.\r\nДа бъде ли изпратено писмото?")
                                 .arg(lost.left(20)),
                             mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes)
                return;
        }
        TField *host = cdsMaster->FindField(QStringLiteral("N_EmailAccount_Host"));
        TField *port = cdsMaster->FindField(QStringLiteral("N_EMailAccount_Port"));
        QString why;
        const bool sent = SendMail(
            host ? host->AsString() : QString(), CurrentProfile(), password, edtSubject->Text(), mMailBody->Text(),
            recipients, files, uint16_t(port ? port->AsInteger() : 0),
            [this](QChar &encoding, QString &charSet) { EMailMessageInitializeISO(encoding, charSet); },
            QStringLiteral("text/plain; charset=\"Windows-1251\""), true, &why);
        if (!sent) {
            // What went wrong under the message: the user (or the one he calls) can act on it.
            QString text = messageText("inf_MailWasNotSend", QStringLiteral("Изпращането не беше успешно!"));
            if (!why.isEmpty()) text += QStringLiteral("\r\n") + why;
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
            return;
        }
        LastSendOk = true;
        DM->GetServerMethods()->SaveEMailHistory(to, lbxUserProfiles->Text(), edtSubject->Text(), mMailBody->Text(),
                                                 fileList);
        MessageDlgEx(messageText("inf_MailSendSuccessfull", QStringLiteral("Изпращането беше успешно!")), mtInformation,
                     MsgButtons({mbOK}), 0);
        Close();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSendMail.acSendMailExecute"));
    }
}

void TfSendMail::FormCloseQuery(TObject *Sender, bool &CanClose)
{
    TfBaseEdit::FormCloseQuery(Sender, CanClose);
    if (!CanClose || LastSendOk) return;
    const bool written = !edtSubject->Text().trimmed().isEmpty() || !mMailBody->Text().trimmed().isEmpty() ||
        (lvAttachedFiles && lvAttachedFiles->Count() > 0);
    if (!written) return;
    CanClose = MessageDlgEx(QStringLiteral("Писмото не е изпратено. Да бъде ли затворено без изпращане?"),
                            mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
}

void TfSendMail::AttachFiles(const QStringList &Files)
{
    for (const QString &file : Files) {
        if (file.isEmpty()) continue;
        TListItem *item = lvAttachedFiles->Add();
        item->Caption = QFileInfo(file).fileName();
        item->SubItems = QStringList{QFileInfo(file).absoluteFilePath()};
        // The type from the name and the first bytes (what the file is, whatever its name says).
        QFile content(file);
        const QByteArray head = content.open(QIODevice::ReadOnly) ? content.read(4096) : QByteArray();
        item->ImageIndex = ilAttachedFiles->AddPicture(FileTypeIconIco(item->Caption, head));
        lvAttachedFiles->ItemChanged(item);
    }
    fitAttachedFiles();
}

void TfSendMail::btnAttachClick(TObject *)
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Всички файлове|*.*");
    request.MultiSelect = true;
    if (!UIService()->OpenFileDialog(request)) return;
    AttachFiles(request.Files.isEmpty() ? QStringList{request.FileName} : request.Files);
}

// The list shows while it has items, tall enough for all of them (no scroll bars).
void TfSendMail::fitAttachedFiles()
{
    const int count = lvAttachedFiles->Count();
    lvAttachedFiles->SetVisible(count > 0);
    if (count > 0) lvAttachedFiles->SetHeight(count * kItemHeight + 2 + 4);
}

void TfSendMail::pmAttachedFilesPopup(TObject *)
{
    miDelete->SetEnabled(lvAttachedFiles->SelCount() > 0);
}

void TfSendMail::miDeleteClick(TObject *)
{
    for (int i = lvAttachedFiles->Count() - 1; i >= 0; --i)
        if (lvAttachedFiles->Items(i)->Selected()) lvAttachedFiles->Delete(i);
    // The pictures of the items left, in their order again.
    QList<QByteArray> kept;
    for (int i = 0; i < lvAttachedFiles->Count(); ++i)
        kept << ilAttachedFiles->PictureData(lvAttachedFiles->Items(i)->ImageIndex);
    ilAttachedFiles->Clear();
    for (int i = 0; i < lvAttachedFiles->Count(); ++i) {
        lvAttachedFiles->Items(i)->ImageIndex = ilAttachedFiles->AddPicture(kept.at(i));
        lvAttachedFiles->ItemChanged(lvAttachedFiles->Items(i));
    }
    fitAttachedFiles();
}

void TfSendMail::miDeleteAllClick(TObject *)
{
    lvAttachedFiles->Clear();
    ilAttachedFiles->Clear();
    fitAttachedFiles();
}

void TfSendMail::lvAttachedFilesKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    if (Key != VK_DELETE) return;
    Key = 0;
    if ((Shift & ssCtrl))
        miDeleteAllClick(this);
    else if (lvAttachedFiles->SelCount() > 0)
        miDeleteClick(this);
}

void TfSendMail::lvAttachedFilesDblClick(TObject *)
{
    if (TListItem *item = lvAttachedFiles->Selected())
        UIService()->OpenUrl(QUrl::fromLocalFile(item->SubItems.value(0)).toString());
}

void TfSendMail::LoadHtmlIntoBrowser(TRichEdit *Browser, const QString &Text)
{
    Browser->SetRichText(Text);
}

void TfSendMail::pcMailChange(TObject *)
{
    if (pcMail->ActivePage() == tsPreview)
        LoadHtmlIntoBrowser(wbPreview, mMailBody->Text());
    else
        wbPreview->SetRichText(QString());
}
