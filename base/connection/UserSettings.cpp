// The user's settings row and documents, log-off, and the menu tree with the text tables.
#include "base/connection/SessionState.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsXml.h"

#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Passes the built-in text of the same key along with the request, so GetMessageText has something
// to fall back on. The key is read as Latin-1, so it must be plain ASCII or Latin-1.
QString text(TDM &dm, const char *key)
{
    const QString k = QString::fromLatin1(key);
    return dm.GetMessageText(k, BuiltInText(k));
}

// Builds the [name, value] pair that RequestData's parameter lists are made of; a full list is an
// array of such pairs.
Variant nameValue(const QString &name, const Variant &value)
{
    return VarArrayOf({Variant(name), value});
}

// The owner key of a user, company and business group: the user code's 8-bit character codes in decimal, each
// followed by "_", then the company id, "_" and the group id ("AB", 1, 2 give "65_66_1_2").
QString ownerKey(const QString &user, const QString &company, const QString &group)
{
    QString key;
    // The uchar cast keeps letters above 127 positive: Cyrillic А is 192 in Windows-1251 and gives
    // "192_", while a signed char would give "-64_".
    for (char c : StringToWin1251(user)) key += QString::number(uchar(c)) + QLatin1Char('_');
    return key + company + QLatin1Char('_') + group;
}

// Reloads an existing document object in place and makes a new one just when the pointer is empty,
// so a pointer handed out earlier by xmlSettings() or xmlUserData() still refers to the session's
// current document.
void setDocument(std::shared_ptr<QDomDocument> &doc, const QString &xml)
{
    if (!doc) doc = std::make_shared<QDomDocument>();
    // Text that cannot be read gives an empty document rather than a failure.
    LoadXmlDocument(*doc, xml);
}

}   // namespace

// Gives code outside this unit the same key that LoadLogInData compares with the tree's Owner
// column. Changing the format here means changing what the Owner values of the rows hold.
QString OwnerKeyOf(const QString &user, const QString &company, const QString &group)
{
    return ownerKey(user, company, group);
}

// Leaves the settings dataset positioned on the current user's row and fills both session
// documents from it. The first call opens the dataset through a new provider; later calls look the
// user up in the rows already held and append a row for one not found. Each failure raises before
// xmlSettingsActive is set.
void LoadUserSettingsStep(TDM &dm)
{
    TDMSessionState &s = dm.Session();
    if (!s.xmlSettings) s.xmlSettings = std::make_shared<QDomDocument>();
    TIncClientDataSet *ds = dm.cdsUserSettings();
    if (!ds) throw Exception(text(dm, "err_GetUserSettings"));
    // The proxy is asked for at every call: a call may reopen the connection and free the one before.
    if (!ds->Active()) {
        QString provider;
        dm.GetServerMethods()->CreateDynamicProvider(provider, true);
        ds->SetProviderName(provider);
        // -1 asks for all rows in one packet, so nothing is left to fetch from the provider later.
        ds->SetPacketRecords(-1);
        Variant descr;
        const Variant params = VarArrayOf({nameValue(QStringLiteral("ID"), Variant(LocalData.UserId)),
                                           nameValue(QStringLiteral("Comp_ID"), Variant(LocalData.CompanyID))});
        // Any result other than 0 counts as failure here, unlike in LoadLogInData, where negative
        // results alone do.
        if (dm.GetServerMethods()->RequestData(487, -1, provider, Variant::Null(), QString(), params, descr, 0) != 0)
            throw Exception(text(dm, "err_GetUserSettings"));
        ds->Open();
        // UserActions is optional throughout this function: FindField gives null when the column
        // is absent, whereas FieldByName, used for Settings, requires it.
        if (TField *f = ds->FindField(QStringLiteral("UserActions"))) f->SetProviderFlags(0);
        // The opening request names one user and one company, so zero rows and duplicates are both
        // refused.
        if (ds->RecordCount() != 1)
            throw Exception(text(dm, "err_GetUserSettings") + QStringLiteral("\n\r") + text(dm, "err_NoUniqueRecord"));
    } else if (!ds->Locate(QStringLiteral("Id"), Variant(LocalData.UserId))) {
        // Another user has logged in while the dataset is open. That user's row is read as a plain
        // value array and appended, which keeps the rows of earlier users and their edits.
        Variant row;
        const QString sql = QStringLiteral("exec dbo.usp_GetUserSettings ") + QuotedStr(LocalData.UserId) +
            QStringLiteral(", ") + QuotedStr(LocalData.CompanyID);
        // At least four elements are needed because the code below takes the third (settings) and
        // the fourth (user actions), counted from the array's lower bound.
        if (dm.GetServerMethods()->RequestValue(-1, sql, QString(), Variant::Null(), row, false) < 1 ||
            !row.IsArray() || row.Count() < 4)
            throw Exception(text(dm, "err_GetUserSettings"));
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetValue(Variant(LocalData.UserId));
        ds->FieldByName(QStringLiteral("Comp_id"))->SetValue(Variant(LocalData.CompanyID));
        ds->FieldByName(QStringLiteral("Settings"))->SetValue(row[row.LowBound() + 2]);
        if (TField *f = ds->FindField(QStringLiteral("UserActions"))) f->SetValue(row[row.LowBound() + 3]);
        ds->Post();
    }
    setDocument(s.xmlSettings, ds->FieldByName(QStringLiteral("Settings"))->AsString());
    // Set only after the settings document is loaded; UserLogOff and GetUserDataForUpdate do
    // nothing without it, so an unloaded document is not written over stored settings.
    s.xmlSettingsActive = true;
    const TField *actions = ds->FindField(QStringLiteral("UserActions"));
    setDocument(s.xmlUserData, actions ? actions->AsString() : QString());
}

// The session keeps ownership. The result is null while the session has no document, and non-null
// does not yet mean loaded: LoadUserSettingsStep creates the object before it reads anything.
QDomDocument *TDM::xmlSettings()
{
    return Session().xmlSettings.get();
}

QDomDocument *TDM::xmlUserData()
{
    return Session().xmlUserData.get();
}

TIncClientDataSet *TDM::cdsTreeView()
{
    return Session().cdsTreeView.get();
}

// The session holds this dataset through a weak reference, so the result is null before
// LoadLogInData has created it and again after it is freed.
TIncClientDataSet *TDM::cdsConstants()
{
    return Session().cdsConstants.get();
}

TIncClientDataSet *TDM::cdsCaptions()
{
    return Session().cdsCaptions.get();
}

// Writes the settings document back into the dataset's current row, which must still be the row
// LoadUserSettingsStep stopped at. The change is posted to the dataset; this method itself sends
// nothing to the server. It returns 0 also when there was nothing to store.
int TDM::UserLogOff()
{
    SessionLogged(QStringLiteral("TDM.UserLogOff"), [&] {
        TDMSessionState &s = Session();
        TIncClientDataSet *ds = cdsUserSettings();
        if (!s.xmlSettings || !s.xmlSettingsActive || !ds || !ds->Active()) return;
        ds->Edit();
        ds->FieldByName(QStringLiteral("Settings"))->SetAsString(XmlDocumentText(*s.xmlSettings));
        ds->Post();
    });
    return 0;
}

// Builds one SQL batch that updates the user's row for the company or inserts it when there is
// none. An empty result means no settings were loaded and there is nothing to run.
QString TDM::GetUserDataForUpdate()
{
    TDMSessionState &s = Session();
    if (!s.xmlSettings || !s.xmlSettingsActive) return QString();
    const QString user = QuotedStr(LocalData.UserId), company = QuotedStr(LocalData.CompanyID),
                  group = QuotedStr(LocalData.BGId), xml = QuotedStr(XmlDocumentText(*s.xmlSettings)),
                  day = QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Date()));
    // The insert names no columns, so its values must stay in the table's column order: user,
    // company, settings, business group, changing user, day.
    return QStringLiteral("IF Exists (Select Id from s_UserSettings where Id = ") + user +
        QStringLiteral(" and Comp_Id = ") + company + QStringLiteral(")") +
        QStringLiteral("Update s_UserSettings Set settings = ") + xml + QStringLiteral(",C_dateTime=") + day +
        QStringLiteral(", C_Businessgroup_Id=") + group + QStringLiteral(", C_User_Id=") + user +
        QStringLiteral("where Id = ") + user + QStringLiteral(" and Comp_Id = ") + company +
        QStringLiteral("ELSE insert into s_UserSettings values (") + user + QStringLiteral(",") + company +
        QStringLiteral(",") + xml + QStringLiteral(",") + group + QStringLiteral(",") + user + QStringLiteral(",") +
        day + QStringLiteral(")");
}

// Makes the menu tree show the current user's rows and loads the text tables once. Rows of several
// logins share one dataset and are told apart by Owner, so a user who logs in again with the same
// company and group is served from memory.
void TDM::LoadLogInData()
{
    TDMSessionState &s = Session();
    TIncClientDataSet *temp = nullptr;
    SessionLogged(QStringLiteral("DM.LoadLogInData"), [&] {
        const QString key = ownerKey(LocalData.UserId, LocalData.CompanyID, LocalData.BGId);
        // The proxy is asked for at every call: a call may reopen the connection and free the one before.
        QString tempProvider;
        GetServerMethods()->CreateDynamicProvider(tempProvider, true);
        temp = m_services.Remote->CreateClientDataSet(QStringLiteral("cdsTreeTemp"), tempProvider);
        temp->SetPacketRecords(-1);

        // Skips a text table that is already open, so a second login reuses its rows. A closed one
        // gets a fresh provider, and the dataset object is created only if the slot is empty.
        auto bindText = [&](TWeak<TIncClientDataSet> &slot, const QString &name) {
            if (slot && slot->Active()) return;
            QString provider;
            GetServerMethods()->CreateDynamicProvider(provider, true);
            if (!slot) slot.reset(m_services.Remote->CreateClientDataSet(name, provider));
            slot->SetProviderName(provider);
            slot->SetPacketRecords(-1);
        };
        bindText(s.cdsConstants, QStringLiteral("cdsConstants"));
        bindText(s.cdsCaptions, QStringLiteral("cdsCaptions"));

        bool ready = false;
        const bool firstLogin = !s.cdsTreeView || !s.cdsTreeView->Active();
        // For user AB, company 1 and group 2 the filter reads Owner='65_66_1_2'.
        const QString ownerFilter = QStringLiteral("Owner=") + QuotedStr(key);
        if (!firstLogin) {
            TIncClientDataSet *tree = s.cdsTreeView.get();
            tree->SetFiltered(false);
            tree->SetFilter(ownerFilter);
            tree->SetFiltered(true);
            // The count is taken under the owner filter, so 0 means this login's rows were never
            // loaded. The filter then comes off before the new rows are appended.
            if (tree->RecordCount() == 0)
                tree->SetFiltered(false);
            else
                ready = true;
        } else {
            if (!s.cdsTreeView)
                s.cdsTreeView.reset(
                    m_services.Remote->CreateClientDataSet(QStringLiteral("cdsTreeView"), tempProvider));
            s.cdsTreeView->SetProviderName(tempProvider);
            s.cdsTreeView->SetPacketRecords(-1);
        }

        if (!ready) {
            const Variant params = VarArrayOf(
                {nameValue(QStringLiteral("Comp_Id"), Variant(LocalData.CompanyID)),
                 nameValue(QStringLiteral("Bg_Id"), Variant(LocalData.BGId)),
                 nameValue(QStringLiteral("User_id"), Variant(LocalData.UserId)),
                 nameValue(QStringLiteral("isAdmin"), Variant(LocalData.UserId == QLatin1String("SYSADMIN") ? 1 : 0)),
                 nameValue(QStringLiteral("Language_Id"), Variant(LocalData.LanguageID))});
            Variant descr;
            if (GetServerMethods()->RequestData(103, 0, tempProvider, Variant::Null(), QString(), params, descr, 0) < 0)
                throw Exception(text(*this, "err_GetUserData"));
            TIncClientDataSet *tree = s.cdsTreeView.get();
            // On the first login the tree opens on the requested provider directly. Later its rows
            // must be kept, so the new ones arrive in temp and are copied over.
            if (firstLogin) {
                tree->Open();
            } else {
                temp->Open();
                for (temp->First(); !temp->Eof(); temp->Next()) {
                    tree->Append();
                    // Fields are matched by position, not by name, and the shorter of the two
                    // field lists sets the limit.
                    for (int i = 0; i < temp->FieldCount() && i < tree->FieldCount(); ++i)
                        tree->Fields().at(i)->SetValue(temp->Fields().at(i)->Value());
                    tree->Post();
                }
                tree->SetFilter(ownerFilter);
                tree->SetFiltered(true);
            }
        }
        temp->Close();

        if (!s.cdsConstants->Active()) {
            GetServerMethods()->GetConstants(s.cdsConstants->ProviderName(), 1);
            s.cdsConstants->Open();
        }
        if (!s.cdsCaptions->Active()) {
            GetServerMethods()->GetConstants(s.cdsCaptions->ProviderName(), 2);
            s.cdsCaptions->Open();
        }
    });
    // Always: the tree keeps its rows in memory, its provider goes.
    SessionLogged(QStringLiteral("DM.LoadLogInData"), [&] {
        if (TIncClientDataSet *tree = s.cdsTreeView.get()) {
            const QString provider = tree->ProviderName();
            // The dataset is detached from the server before its provider is deleted, so the open
            // rows no longer depend on either.
            tree->SetRemoteServer(nullptr);
            if (!provider.isEmpty()) GetServerMethods()->DeleteDynamicProvider(provider);
            tree->SetProviderName(QString());
        }
    });
    // temp stays null if a step before its creation fails, hence the test.
    if (temp) temp->Free();
}
