/*
 * Lets a user edit one formatted document, either in a modal selector or inside another screen's
 * holder. FormCreate builds the text control and its format bar, on which the other methods rely,
 * so it has to run first. As a selector, DoShowForm sets the options and rights, FormShow loads
 * the first default value through Set_RichText, and acSelectExecute writes three forms of the text
 * into the cdsMaster record before the base class takes over. Embed instead moves the controls
 * into a holder, whose owner then loads and reads the text directly. The flag fBlocked keeps loads
 * from nesting and from being reported through OnChange.
 */
#include "base/office/urtfEditorSelector.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/office/RtfFormatBar.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"

CORVAN_DIALOG(TfRTFEditorSelector,
              "the rich-text editor a rich-text field's selector opens by its FormID 4610, and cards embed",
              R"~(
set self Caption="Редактор на текст" Width=760 Height=520
object acOk: TAction in AcListBase Caption="Запази" Hint="Запази"
object acExit: TAction in AcListBase Caption="Затвори" Hint="Затвори"
object pButtons: TPanel Align=alBottom Height=40
object btnOk: TButton in pButtons Action=acOk Left=520 Top=8 Width=110 Height=26
object btnClose: TButton in pButtons Action=acExit Left=640 Top=8 Width=110 Height=26
on acOk.OnExecute acSelectExecute
on acExit.OnExecute acExitExecute
)~",
              {SCREEN_HANDLER(TfRTFEditorSelector, acExitExecute)});

// One character above U+00FF sends the whole text through code page 1251, since it cannot stand
// for a raw byte. For example, "Щ" (U+0429) becomes the byte D9, while a text that stays within
// U+00FF keeps its character values as bytes, so U+00E9 becomes E9.
QByteArray RtfBytesOf(const QString &Value)
{
    // A blob's bytes come one character a byte; a text typed as characters is 8-bit in code page 1251.
    for (const QChar c : Value)
        if (c.unicode() > 0xff) return StringToWin1251(Value);
    return Value.toLatin1();
}

namespace {

QString errorOf(const std::exception &e)
{
    // The platform's own Exception carries its text in Message(); other standard exceptions give
    // what(), read as UTF-8.
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

}   // namespace

TfRTFEditorSelector::~TfRTFEditorSelector() = default;

void TfRTFEditorSelector::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    pblShowOption.Include(so_ImportData);
    reDescription = new TRichTextEdit(this);
    reDescription->SetName(QStringLiteral("reDescription"));
    FormatBar = std::make_unique<TRtfFormatBar>(this, this, reDescription);
    reDescription->SetParent(this);
    reDescription->SetAlign(alClient);
    reDescription->OnSelectionChange = TNotifyEvent([this](TObject *) {
        if (FormatBar) FormatBar->UpdateFromText();
    });
    reDescription->OnChange = TNotifyEvent([this](TObject *) {
        if (!fBlocked && OnChange) OnChange(this);
    });
}

void TfRTFEditorSelector::FormShow(TObject *Sender)
{
    try {
        TfBase::FormShow(Sender);
        // Only the first default value is read, whatever its name; without default values the text
        // stays as it is.
        if (!pblDefaultValues.isEmpty()) {
            Set_RichText(RtfBytesOf(VarToStr(pblDefaultValues.first().Value)));
        }
        FormatBar->UpdateFromText();
        if (reDescription->CanFocus()) reDescription->SetFocus();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("FormShow"));
    }
}

void TfRTFEditorSelector::Set_RichText(const QByteArray &S)
{
    // A call made from inside a running load is dropped, not queued.
    if (fBlocked) return;
    fBlocked = true;
    try {
        QString error;
        QStringList dropped;
        const bool ok = reDescription->Model().SetRtf(S, &error, &dropped);
        LastLoadNotes = dropped;
        // The reader's reason goes ahead of the dropped parts, so a refused text with two dropped
        // parts leaves three notes.
        if (!ok)
            LastLoadNotes.prepend(
                QStringLiteral("Текстът е зареден до мястото, където не може да се чете: %1").arg(error));
        if (!LastLoadNotes.isEmpty())
            TELException(QStringLiteral("Неподдържани части на текста не са заредени: %1")
                             .arg(LastLoadNotes.join(QStringLiteral("; "))),
                         QStringLiteral("Set_RichText"));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("Set_RichText"));
    }
    // Reached after a logged exception too, because the catch above falls through; left true, the
    // flag would turn later loads into no-ops and keep OnChange silent.
    fBlocked = false;
    if (FormatBar) FormatBar->UpdateFromText();
}

QByteArray TfRTFEditorSelector::Get_RichText()
{
    try {
        return reDescription->Model().Rtf();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("Get_RichText"));
        return QByteArray();
    }
}

QString TfRTFEditorSelector::Get_htmltext()
{
    try {
        return reDescription->Model().Html();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("Get_htmltext"));
        return QString();
    }
}

QString TfRTFEditorSelector::Get_Text()
{
    return reDescription->Model().PlainText();
}

void TfRTFEditorSelector::Embed(TWinControl *Holder)
{
    // The move happens once: a null holder or a second call changes nothing.
    if (!Holder || m_holder) return;
    btnOk->SetVisible(false);
    btnClose->SetVisible(false);
    pButtons->SetVisible(false);
    FormatBar->FirstSeparator->SetVisible(false);
    // The tool bars and the text move into the holder in their order (so they stack as they did); the window
    // itself is never shown and is no open screen of its own: the card it lives in is. The window still owns
    // them, and freeing it takes them out of the holder.
    QList<TControl *> parts;
    // Gathered before anything moves, because a new parent takes a control out of the list this
    // loop indexes; moving at once would skip the control that slides into the freed place.
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i) != pButtons) parts.append(Controls(i));
    for (TControl *c : parts) c->SetParent(Holder);
    m_holder = Holder;
    Screen()->RemoveForm(this);
    FormatBar->UpdateFromText();
}

bool TfRTFEditorSelector::Embedded() const
{
    return m_holder != nullptr;
}

void TfRTFEditorSelector::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // Enter breaks the line in the editor; an embedded editor leaves the other keys to its card.
    if (Key == 13 || Embedded()) return;
    TfBase::FormKeyDown(Sender, Key, Shift);
}

void TfRTFEditorSelector::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter arrives both as a key and as a character, so the rule of FormKeyDown is repeated here
    // to keep the character from the base form as well.
    if (Key == QChar(13) || Embedded()) return;
    TfBase::FormKeyPress(Sender, Key);
}

void TfRTFEditorSelector::acSelectExecute(TObject *Sender)
{
    try {
        // A closed cdsMaster is no error: nothing is written and the selection goes on. An open
        // one must be in edit or insert state before its fields are set, so a record already being
        // edited is used as it stands, an empty set gets a new record, and otherwise the current
        // record is edited.
        if (cdsMaster->Active()) {
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) {
                if (cdsMaster->IsEmpty())
                    cdsMaster->Append();
                else
                    cdsMaster->Edit();
            }
            // Stored one character a byte, the form that RtfBytesOf turns back into the same bytes
            // when the value is loaded again.
            cdsMaster->FieldByName(QStringLiteral("RTF"))->SetAsString(QString::fromLatin1(Get_RichText()));
            cdsMaster->FieldByName(QStringLiteral("HTML"))->SetAsString(Get_htmltext());
            cdsMaster->FieldByName(QStringLiteral("TXT"))->SetAsString(Get_Text());
        }
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfRTFEditorSelector.acSelectExecute"));
        // Leaves before the base class's handler, so a record with only some of its fields written
        // is not handed over.
        return;
    }
    TfBase::acSelectExecute(Sender);
}

void TfRTFEditorSelector::acExitExecute(TObject *)
{
    Close();
}

TModalResult TfRTFEditorSelector::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &,
                                             const Variant &, TSelectionList &SelectedRecords,
                                             const TDefaultValues &DefValues, const Variant &)
{
    TShowOption options = ShowOption;
    options.Include(so_SelectSingle);
    options.Include(so_ShowModal);
    // A caller that forbids selecting gets a viewer: OK, typing and the format bar are all locked,
    // while the text still loads and shows.
    if (options.Contains(so_CannotSelect)) {
        acOk->SetEnabled(false);
        reDescription->SetReadOnly(true);
        FormatBar->FormattingLocked = true;
    }
    // The editor checks no right of its own: whoever may edit the field that opens it may use it. Its record is
    // handed to the caller and never saved.
    pblFormRights.ReadRight = pblFormRights.EditRight = pblFormRights.InsertRight = true;
    return TfBase::DoShowForm(Form_Id, options, Variant::Null(), Variant::Null(), SelectedRecords, DefValues,
                              Variant::Null());
}
