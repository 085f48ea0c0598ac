/*
 * Turns the ticked lines of a basket into one order per vendor, sends each to the address held in
 * that vendor's lines and takes the accepted lines out of the basket. The marking actions work on
 * the Checked field, which decides what is sent. Sending works on a copy of the rows of cdsMaster,
 * so the dataset is not touched while the services are called. Accepted lines are remembered by Id
 * and deleted only after the user has seen the combined result, followed by a save and a refresh.
 * The unit's last lines register the form class.
 */
#include "base/exchange/uSendOrderFromBasket.h"

#include "base/exchange/CorvanAPI.h"
#include "base/exchange/OrderXml.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <algorithm>

// The button and menu items for sending and marking work through their Action, so only the actions
// are bound to handlers. TabSheet1, AcListBase and pMainHolder are used as parents but not
// declared here, so they must already exist when the declaration is applied.
static const TScreenDeclaration Declaration(typeid(TfSendOrderFromBasket), R"~(
set self Caption="Изпращане на поръчка от кошница" Width=900 Height=520
object lbOrderNo: TLabel in TabSheet1 Caption="Поръчка №" Left=8 Top=12 Width=70 Height=15
object edtOrderNo: TEdit in TabSheet1 Left=84 Top=8 Width=140 Height=23 TabOrder=0
object lbComment: TLabel in TabSheet1 Caption="Коментар" Left=240 Top=12 Width=60 Height=15
object edtComment: TEdit in TabSheet1 Left=306 Top=8 Width=360 Height=23 TabOrder=1
object acSendOrder: TAction in AcListBase Caption="Изпращане на  поръчка"
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
object btnSendOrder: TAdvGlowButton in pMainHolder Action=acSendOrder Caption="Изпращане на  поръчка" Align=alLeft Width=170
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFunctions: TPopupMenu
object miMarkAll: TMenuItem in pmFunctions Action=acMarkAll Caption="Маркирай всички"
object miUnmarkAll: TMenuItem in pmFunctions Action=acUnmarkAll Caption="Отмаркирай всички"
object miInverseMark: TMenuItem in pmFunctions Action=acInverseMark Caption="Инверсно маркиране"
on acSendOrder.OnExecute acSendOrderExecute
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
on btnFunctions.OnClick btnFunctionsClick
)~",
                                            {SCREEN_HANDLER(TfSendOrderFromBasket, acSendOrderExecute),
                                             SCREEN_HANDLER(TfSendOrderFromBasket, acMarkAllExecute),
                                             SCREEN_HANDLER(TfSendOrderFromBasket, acUnmarkAllExecute),
                                             SCREEN_HANDLER(TfSendOrderFromBasket, acInverseMarkExecute),
                                             SCREEN_HANDLER(TfSendOrderFromBasket, btnFunctionsClick)});

namespace {
using base_helpers::messageText;

// A column the dataset lacks reads as empty text instead of raising, so callers cannot tell a
// missing field from an empty one.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A basket line as it stood when the sending began.
struct TLine {
    // Everything is held as text, including Quantity, which goes into the order just as the field
    // displays it in AsString.
    QString Id, Vendor, Name, Item, Quantity, Url, User, Password;
    bool Checked = false;
};
}   // namespace

void TfSendOrderFromBasket::btnFunctionsClick(TObject *)
{
    // The point (0, Height) is the button's lower left corner, so the menu opens directly beneath
    // it.
    const TPoint at = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(at.X, at.Y);
}

// The three marking actions differ only in the mode they pass to MarkRecords: 0 to mark, 1 to
// unmark and 2 to invert. All name the field that acSendOrderExecute later compares with "1".
void TfSendOrderFromBasket::acMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 0, QStringLiteral("Checked"));
}

void TfSendOrderFromBasket::acUnmarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, QStringLiteral("Checked"));
}

void TfSendOrderFromBasket::acInverseMarkExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, QStringLiteral("Checked"));
}

// Runs in fixed stages: copy the rows, group the ticked ones by vendor, send one order per group,
// report, then delete what was placed. A vendor whose service cannot be reached does not stop the
// others.
void TfSendOrderFromBasket::acSendOrderExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    if (btnSendOrder) btnSendOrder->SetEnabled(false);
    Screen()->SetCursor(crHourGlass);
    cdsMaster->DisableControls();
    // Undoes the three steps above. It is called before each message is shown, so the user does
    // not face a dialog with the hourglass on and the grid frozen.
    auto restore = [&] {
        cdsMaster->EnableControls();
        Screen()->SetCursor(crDefault);
        if (btnSendOrder) btnSendOrder->SetEnabled(true);
    };
    try {
        // A row still being edited, for instance one whose mark was just changed, is posted first
        // so that the copy holds its current values.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        // The copy of the rows with their current values.
        QList<TLine> lines;
        // The scan moves the cursor through the whole dataset; the bookmark brings the user back
        // to the row they were on. It can be empty, hence the test before the jump.
        const TBookmark at = cdsMaster->GetBookmark();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            TLine l;
            l.Id = text(cdsMaster, "Id");
            l.Vendor = text(cdsMaster, "Contragent_id");
            l.Name = text(cdsMaster, "Name");
            l.Item = text(cdsMaster, "Item_id");
            l.Quantity = text(cdsMaster, "Quantity");
            l.Url = text(cdsMaster, "URLAddress");
            l.User = text(cdsMaster, "UserName");
            l.Password = text(cdsMaster, "Password");
            TField *checked = cdsMaster->FindField(QStringLiteral("Checked"));
            // A missing or null Checked field counts as not ticked.
            l.Checked = checked && !checked->IsNull() && checked->AsString().trimmed() == QLatin1String("1");
            lines.append(l);
            cdsMaster->Next();
        }
        if (!at.IsEmpty()) cdsMaster->GotoBookmark(at);

        QStringList vendors;
        // Vendors are listed once each, in the order of their first ticked line. Ticked lines of
        // vendors 7, 4 and 7 give the list 7, 4 and so two orders.
        for (const TLine &l : lines)
            if (l.Checked && !vendors.contains(l.Vendor)) vendors.append(l.Vendor);
        if (vendors.isEmpty()) {
            restore();
            MessageDlgEx(messageText("err_NoSendedLineFound", QString()), mtError, MsgButtons({mbOK}), 0);
            return;
        }

        QString documents, errors;
        auto append = [](QString &list, const QString &entry) {
            if (!list.isEmpty()) list += QStringLiteral("\r\n");
            list += entry;
        };
        QStringList placed;   // the remembered basket rows
        for (const QString &vendor : vendors) {
            QList<TLine> mine;
            for (const TLine &l : lines)
                if (l.Checked && l.Vendor == vendor) mine.append(l);
            // Items are compared as text, so "10" comes before "9", and lines with the same item
            // keep their basket order. The sort also decides which line is first, and that line
            // supplies the address, the credentials and the vendor name for the whole order.
            std::stable_sort(mine.begin(), mine.end(), [](const TLine &a, const TLine &b) { return a.Item < b.Item; });
            if (mine.isEmpty()) continue;
            TOrderXml order;
            order.Username = mine.first().User;
            order.Password = mine.first().Password;
            order.ContragentOrderNo = edtOrderNo ? edtOrderNo->Text() : QString();
            order.Comment = edtComment ? edtComment->Text() : QString();
            for (const TLine &l : mine) order.Items.append({l.Item, l.Quantity});
            const QString xml = OrderXmlBase64(order);
            QString documentNo, errMsg;
            int result = 0;
            // The inner try limits a failed call to its own vendor: the error is noted, the loop
            // goes on, and the vendor's lines are not added to placed, so they stay in the basket.
            try {
                result = GetICorvanAPI(false, mine.first().Url).PlaceOrder(xml, documentNo, errMsg);
            } catch (const std::exception &) {
                append(errors, mine.first().Name + QStringLiteral(" -> Не беше установена връзка със сървиса!"));
                continue;
            }
            // Only a result of 0 adds the lines to placed, and only placed lines are deleted
            // later. With -1 the text returned by the service joins the errors.
            if (result == 0) {
                append(documents, mine.first().Name + QStringLiteral(" : ") + documentNo);
                // Every sent line of the vendor leaves the basket with its placed order.
                for (const TLine &l : mine) placed.append(l.Id);
            } else if (result == -1) {
                append(errors, errMsg);
            }
        }

        const QString heading = QStringLiteral("Бяха направени следните документи при доставчици: ");
        const QString errorHeading = QStringLiteral("Възникнаха следните грешки: ");
        QString message;
        // Three forms: documents alone when there were no errors, both lists when some vendors
        // succeeded and others failed, and errors alone when no document was made.
        if (errors.isEmpty())
            message = heading + QStringLiteral("\r\n") + documents;
        else if (!documents.isEmpty())
            message = heading + QStringLiteral("\r\n") + documents + QStringLiteral("\r\n") + errorHeading +
                QStringLiteral("\r\n") + errors;
        else
            message = errorHeading + QStringLiteral("\r\n") + errors;
        restore();
        ShowMessage(message);

        if (!placed.isEmpty()) {
            // The marks are no data of the basket: they go before the deletions, which alone are saved.
            cdsMaster->CancelUpdates();
            // Each row is searched for by Id, because deleting moves the cursor and no position
            // stays valid. An Id that is no longer found is skipped.
            for (const QString &id : placed)
                if (cdsMaster->Locate(QStringLiteral("Id"), Variant(id))) cdsMaster->Delete();
            // Saving comes before refreshing, so that the deletions are stored before the basket
            // is read again.
            if (acSave) acSave->Execute();
            if (acRefresh) acRefresh->Execute();
        }
    } catch (const std::exception &e) {
        restore();
        MessageDlgEx(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")), mtError,
                     MsgButtons({mbOK}), 0);
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfSendOrderFromBasket.acSendOrderExecute"));
    }
}

// The screen catalogue opens it by its FormID (the basket's screens).
static void Initialization()
{
    RegisterFormClass<TfSendOrderFromBasket>();
}
// A static object, constructed when the program or its library is loaded; it is given
// Initialization, which registers the form class.
static const TUnitSection unit("uSendOrderFromBasket", Initialization);
