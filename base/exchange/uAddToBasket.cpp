/*
 * Works through the rows of cdsMaster twice: once to replace the loaded figures with the vendors'
 * current ones, and once to send the rows that carry a wanted quantity to the server. Opening the
 * dataset starts the first walk through acGetItemStore, so the user sees only what is left after
 * the vendors have answered. The second walk starts from acAddToBasket and reads the prices that
 * the first one wrote. Both walks move the cursor of the same dataset, so each disables its
 * controls first and must enable them again on every way out.
 */
#include "base/exchange/uAddToBasket.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/CorvanAPI.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenRegistration.h"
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

// The text names methods as plain strings and the handler list after it pairs those names with the
// class's methods, so renaming a handler means changing both.
static const TScreenDeclaration
    Declaration(typeid(TfAddToBasket), R"~(
set self Caption="Добавяне в кошница" Width=900 Height=480
object acGetItemStore: TAction in AcListBase Caption="Наличности при доставчиците"
object acAddToBasket: TAction in AcListBase Caption="Добави в кошница"
object btnAddToBasket: TAdvGlowButton in pMainHolder Action=acAddToBasket Caption="Добави в кошница" Align=alLeft Width=150
on acGetItemStore.OnExecute acGetItemStoreExecute
on acAddToBasket.OnExecute acAddToBasketExecute
on pupGrid.OnPopup pupGridPopup
)~",
                {SCREEN_HANDLER(TfAddToBasket, FormCreate), SCREEN_HANDLER(TfAddToBasket, cdsMasterAfterOpen),
                 SCREEN_HANDLER(TfAddToBasket, acGetItemStoreExecute),
                 SCREEN_HANDLER(TfAddToBasket, acAddToBasketExecute), SCREEN_HANDLER(TfAddToBasket, pupGridPopup)});

namespace {
using base_helpers::messageText;

// A column the dataset lacks reads as an empty string, so callers treat it like a column with no
// value.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A field that is missing is passed over silently. The dataset must already be in edit mode, which
// is why callers wrap this in Edit and Post.
void setText(TDataSet *ds, const char *name, const QString &value)
{
    if (TField *f = ds->FindField(QString::fromLatin1(name))) f->SetAsString(value);
}

// The hourglass for the life of the object.
struct THourGlass {
    // Being tied to scope, the cursor is reset on early returns and exceptions too. It goes back
    // to crDefault, not to whatever was set before.
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(crDefault); }
};

// Accepts a decimal comma or point: "0,00" becomes 0.00 and is zero, "1,5" becomes 1.5 and is not.
// Text that does not parse, such as "abc" or an empty string, also counts as zero. The replacement
// works on a copy, so the caller's text keeps its comma.
bool isZero(const QString &quantity)
{
    bool ok = false;
    const double d = QString(quantity).replace(u',', u'.').trimmed().toDouble(&ok);
    return !ok || d == 0;
}
}   // namespace

void TfAddToBasket::FormCreate(TObject *Sender)
{
    // The base runs first, so its own setup cannot overwrite the flag set after it.
    TfBaseEditGrid::FormCreate(Sender);
    prtDoSaveCds = false;
}

void TfAddToBasket::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterOpen(DataSet);
    if (acGetItemStore) acGetItemStore->Execute();
}

void TfAddToBasket::acGetItemStoreExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    THourGlass hourGlass;
    try {
        cdsMaster->DisableControls();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            const QString url = text(cdsMaster, "URLAddress");
            // A vendor without a URL is not called at all and goes straight to the zero stock
            // branch.
            bool zero = url.isEmpty();
            if (!zero) {
                // The handler sits inside the loop so that one failing vendor costs only its own
                // row and the walk goes on to the next.
                try {
                    TCorvanRecords items;
                    QString errMsg;
                    const int result = GetICorvanAPI(false, url)
                                           .GetItemQty(text(cdsMaster, "UserName"), text(cdsMaster, "Password"),
                                                       text(cdsMaster, "Item_id"), items, errMsg);
                    // A non-zero result comes with a text, which is shown to the user. An
                    // exception below gives the same zero stock without a message.
                    if (result != 0) {
                        MessageDlgEx(errMsg, mtError, MsgButtons({mbOK}), 0);
                        zero = true;
                    } else {
                        // Every returned item is written to the same row, so where two items carry
                        // the same key the later value stands.
                        for (const QVariantMap &item : items) {
                            cdsMaster->Edit();
                            // Copies only keys present in the answer; for an absent key the field
                            // keeps the value it was loaded with.
                            auto take = [&](const char *field, const char *from) {
                                const QString key = QString::fromLatin1(from);
                                if (item.contains(key)) setText(cdsMaster, field, item.value(key).toString());
                            };
                            take("Quantity", "FreeQty");
                            take("BGQuantity", "FreeQtyBG");
                            take("CustomerPrice", "Price");
                            take("UnitPrice", "DiscountedPrice");
                            take("Currency_id", "Currency_Id");
                            cdsMaster->Post();
                        }
                    }
                } catch (const std::exception &) {
                    // An unreachable vendor, a fault or an answer that is not the service's: no stock there.
                    zero = true;
                }
            }
            if (zero) {
                cdsMaster->Edit();
                setText(cdsMaster, "Quantity", QStringLiteral("0"));
                cdsMaster->Post();
            }
            cdsMaster->Next();
        }
        // Only the vendors with stock stay on the screen (nothing is saved).
        cdsMaster->First();
        // Delete leaves the cursor on the row that followed, so Next is called only for a kept
        // row. With quantities 0, 0, 5, calling Next after the first Delete would step over the
        // second zero row.
        while (!cdsMaster->Eof()) {
            TField *q = cdsMaster->FindField(QStringLiteral("Quantity"));
            if (!q || q->IsNull() || q->AsFloat() == 0)
                cdsMaster->Delete();
            else
                cdsMaster->Next();
        }
        // The vendors' figures are what the screen shows, no change of its own: nothing is pending to be saved.
        cdsMaster->MergeChangeLog();
        cdsMaster->First();
        cdsMaster->EnableControls();
    } catch (const std::exception &e) {
        cdsMaster->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfAddToBasket.acGetItemStoreExecute"));
    }
}

void TfAddToBasket::acAddToBasketExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    THourGlass hourGlass;
    cdsMaster->DisableControls();
    QString added, notAdded;
    auto append = [](QString &list, const QString &line) {
        if (!list.isEmpty()) list += QStringLiteral("\r\n");
        list += line;
    };
    try {
        // A row still being edited is posted first, so a quantity just typed is part of the walk.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            const QString qty = text(cdsMaster, "QtyForBasket");
            if (!qty.trimmed().isEmpty() && !isZero(qty)) {
                // The values carry no names, so their order has to match the procedure's
                // parameters. UnitPrice here is the vendor's DiscountedPrice and CustomerPrice its
                // Price, and the quantity goes as the user typed it.
                const int result = DM->GetServerMethods()->ExecuteStoredProcedure(
                    QStringLiteral("usp_AddBasketLine"),
                    VarArrayOf({Variant(LocalData.CompanyID), Variant(text(cdsMaster, "Contragent_id")),
                                Variant(text(cdsMaster, "Item_id")), Variant(qty),
                                Variant(text(cdsMaster, "UnitPrice")), Variant(text(cdsMaster, "CustomerPrice")),
                                Variant(LocalData.UserId), Variant(LocalData.BGId)}));
                const QString line = text(cdsMaster, "Name") + QStringLiteral(" -> ") + text(cdsMaster, "Item_id") +
                    QStringLiteral(" : ") + qty;
                // Only 0 counts as added. Another result puts the row in the second list and the
                // loop continues, so one refused row does not hold back the rest.
                append(result == 0 ? added : notAdded, line);
            }
            cdsMaster->Next();
        }
    } catch (const std::exception &e) {
        // After an exception the screen stays open and no summary is shown, though rows earlier in
        // the walk have already been sent.
        cdsMaster->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfAddToBasket.acAddToBasketExecute"));
        return;
    }
    cdsMaster->EnableControls();
    const QString addedHead = messageText("msg_AddedToBasket_A1S", QString());
    const QString notAddedHead = messageText("err_NotAddToBasket_A1S", QString());
    QString message;
    if (!added.isEmpty() && !notAdded.isEmpty())
        message = addedHead + QStringLiteral("\r\n") + added + QStringLiteral("\r\n") + notAddedHead +
            QStringLiteral("\r\n") + notAdded;
    else if (!added.isEmpty())
        message = addedHead + QStringLiteral("\r\n") + added + QStringLiteral("\r\n");
    else if (!notAdded.isEmpty())
        message = notAddedHead + QStringLiteral("\r\n") + notAdded;
    // When no row had a quantity both lists are empty, and the screen closes without a message.
    if (!message.isEmpty()) MessageDlgEx(message, mtInformation, MsgButtons({mbOK}), 0);
    Close();
}

void TfAddToBasket::pupGridPopup(TObject *)
{
    if (miColumnProps) miColumnProps->SetEnabled(true);
}

// The screen catalogue opens it by its FormID (the basket's screens).
static void Initialization()
{
    RegisterFormClass<TfAddToBasket>();
}
static const TUnitSection unit("uAddToBasket", Initialization);
