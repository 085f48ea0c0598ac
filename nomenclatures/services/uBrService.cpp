/*
 * Fills a service grid and a tree of service groups from two server queries, and narrows the grid
 * to the branch chosen in the tree. The screen text declares the controls, and AfterConstruction
 * connects the tree's change event to the query that refills the grid. Both reads keep one order:
 * the data set is closed, RequestData returns a field description, this goes into the set's slot
 * of pblUsedCDS, and only then is the set opened. FormCreate and FormClose restore and save the
 * panel state under one settings node, so their key names must match.
 */
#include "nomenclatures/services/uBrService.h"

#include "nomenclatures/services/ServiceCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ToolPanel.h"

// The command entries are described wholly by their form, condition and defaults, while discounts
// and norm hours run C++ code and so need an action, a menu item and an event line. Their handler
// names must match the SCREEN_HANDLER list below. For a row with Id S-10 the sale price entry
// filters on Item_Id = S-10 and gives new rows Item_Id=S-10 and ItemType=1.
CORVAN_SCREEN(TfBrService, R"~(
set self Caption="Услуги"
set btnCard Caption="Услуга"
object cdsServices: TIncClientDataSet
object dsServices: TDataSource DataSet=cdsServices
object pSlideShow: TAdvToolPanelTab Position=ppRight
object tpServiceGroups: TAdvToolPanel in pSlideShow Caption="Групи услуги"
object tvServiceGroups: TTreeView in tpServiceGroups Align=alClient
dataset cdsMaster
object miServiceSeparator: TMenuItem in pmCard Caption="-"
command acServiceRecords "Записи" handler=miRecordsClick form=2190 in=pmCard options=so_Normal \
    restrict="Service_Id,=,<#Field(Id)#>," defaults="Service_Id=<#Field(Id)#>"
command acMaterialNorms "Разх. норми на материали" handler=miMaterialNormsClick form=3130 in=pmCard \
    options=so_Normal restrict="Service_Id,=,<#Field(Id)#>," defaults="Service_Id=<#Field(Id)#>"
object miServiceSeparator2: TMenuItem in pmCard Caption="-"
command acSalePrices "Цени - продажби" handler=miSalePricesClick form=2250 in=pmCard options=so_Normal \
    filter="Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>;ItemType=1"
object acDiscounts: TAction in AcListBase Caption="Отстъпки - продажби"
object miDiscounts: TMenuItem in pmCard Action=acDiscounts
on acDiscounts.OnExecute miDiscountsClick
object acNormHours: TAction in AcListBase Caption="Нормовремена"
object miNormHours: TMenuItem in pmCard Action=acNormHours
on acNormHours.OnExecute miNormHoursClick
)~",
              {SCREEN_HANDLER(TfBrService, miDiscountsClick), SCREEN_HANDLER(TfBrService, miNormHoursClick)});

TfBrService::~TfBrService() = default;

namespace {
const QString kPanelOptions = QStringLiteral("PanelOptions");
// FormClose writes these texts and FormCreate reads them back with StrToBoolDef, so a change of
// the format must suit both.
QString boolText(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}
// One message covers a missing DM, missing server calls and a nonzero result of RequestData. The
// function does not return, so the callers use the field description after the check without a
// further test.
[[noreturn]] void raiseNoSql()
{
    throw Exception(MessageTextOr(QStringLiteral("err_NoSQL_Found"),
                                  QStringLiteral("В базата не е намерена SQL заявка за тази форма!")));
}
}   // namespace

void TfBrService::AfterConstruction()
{
    TfBaseBrowseCard::AfterConstruction();
    tvServiceGroups->OnChange = TTVChangedEvent(this, &TfBrService::tvServiceGroupsChange);
    // Keeps the chosen group marked after the focus moves to the grid, so the user still sees
    // which group the rows belong to.
    tvServiceGroups->SetHideSelection(false);
}

void TfBrService::FormCreate(TObject *Sender)
{
    TfBaseBrowseCard::FormCreate(Sender);
    tpServiceGroups->SetVisible(false);
    pSlideShow->SetVisible(false);
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // Without settings the panel stays hidden until FormShow makes it visible.
    if (!xml) return;
    TStringList options;
    GetNodeFromXml(xml, kPanelOptions, options, false);
    tpServiceGroups->SetDocking(StrToBoolDef(options.Values(QStringLiteral("Docking")), true));
    // A panel that was locked at closing comes back open: with AutoLock=-1 and OpenWidth=220 it
    // gets the width 220, is shown, rolled out and then locked. With AutoLock=0 or no such key the
    // saved width is not applied here.
    if (StrToBoolDef(options.Values(QStringLiteral("AutoLock")), false)) {
        tpServiceGroups->SetOpenWidth(StrToIntDef(options.Values(QStringLiteral("OpenWidth")), 0));
        tpServiceGroups->SetVisible(true);
        pSlideShow->SetVisible(true);
        tpServiceGroups->RollOut();
        tpServiceGroups->SetLocked(true);
    }
}

bool TfBrService::PanelLocked() const
{
    return tpServiceGroups->Locked();
}

void TfBrService::SetPanelLocked(bool Locked)
{
    // Rolling out first makes the lock hold the panel open. Unlocking does not roll it in.
    if (Locked) tpServiceGroups->RollOut();
    tpServiceGroups->SetLocked(Locked);
}

bool TfBrService::PanelDocking() const
{
    return tpServiceGroups->Docking();
}

int TfBrService::PanelOpenWidth() const
{
    return tpServiceGroups->OpenWidth();
}

void TfBrService::SetPanelOpenWidth(int Width)
{
    tpServiceGroups->SetOpenWidth(Width);
}

void TfBrService::FormShow(TObject *Sender)
{
    TfBaseBrowseCard::FormShow(Sender);
    Screen()->SetCursor(crHourGlass);
    try {
        // A second show with groups already loaded keeps the tree and its selection. A company
        // without groups is asked for again at each show.
        if (cdsServices->IsEmpty()) {
            if (cdsServices->Active()) cdsServices->Close();
            const Variant filter = GetAllFilter(Variant(TVariantArray{ServiceCommands::Row(
                                                    QStringLiteral("N_ServiceGroup.Comp_Id"), QStringLiteral("="),
                                                    Variant(LocalData.CompanyID), QString())}),
                                                Variant::Null());
            // Slot 1 belongs to cdsServices; slot 0, used in tvServiceGroupsChange, belongs to
            // cdsMaster.
            TCDSOptions &entry = pblUsedCDS[1];
            Variant descr;
            if (!DM || !DM->ServerCalls() ||
                DM->ServerCalls()->RequestData(2260, 0, entry.ProviderName, filter, pblSortOrder, pblParams, descr,
                                               1) != 0)
                raiseNoSql();
            entry.vFieldsDescr = descr;
            entry.TagsFetched = false;
            cdsServices->Open();
            // Drawing the tree has its own handler, which keeps its errors apart from those of the
            // read. A failed read goes to the outer handler and skips the lines that show the
            // panel.
            try {
                ClearDBTreeView(cdsServices, tvServiceGroups);
                DStoTV(cdsServices, tvServiceGroups, QStringLiteral("Id"), QString(), true, nullptr,
                       QStringLiteral("Description"));
            } catch (const std::exception &e) {
                TELException(QString::fromUtf8(e.what()), "RedrawDBTreeView");
            }
        }
        tpServiceGroups->SetVisible(true);
        pSlideShow->SetVisible(true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fBrService.FormShow");
    }
    Screen()->SetCursor(crDefault);
}

void TfBrService::tvServiceGroupsChange(TObject *, TTreeNode *Node)
{
    if (!Node) return;
    // Keeps the grid from following the data set while it is closed and reopened; EnableControls
    // below must balance this call.
    if (cdsMaster) cdsMaster->DisableControls();
    Screen()->SetCursor(crHourGlass);
    try {
        const QString code = TreeNodeKey(Node);
        pblFiltered = true;
        if (cdsMaster->Active()) cdsMaster->Close();
        // The operator opens two brackets and the value closes them, so neither half is valid SQL
        // alone. For company 1 and group 5 they join to: in (SELECT Id FROM
        // fn_GetTreeRecursionItems('1',2,'5')).
        const Variant row = Variant(TVariantArray{ServiceCommands::Row(
            QStringLiteral("N_Service.ServiceGroup_Id"), QStringLiteral("in (SELECT Id FROM fn_GetTreeRecursionItems("),
            Variant(QLatin1Char('\'') + LocalData.CompanyID + QStringLiteral("',2,'") + code + QStringLiteral("'))")),
            QString())});
        // The group condition is added to the list's own filter and its restriction. The result
        // stays in a local and is not stored in pblFilter, so the next group replaces this one
        // instead of narrowing it further.
        const Variant filter = GetAllFilter(GetAllFilter(pblFilter, row), pblRestrictFilter);
        TCDSOptions &entry = pblUsedCDS[0];
        Variant descr;
        if (!DM || !DM->ServerCalls() ||
            DM->ServerCalls()->RequestData(pblForm_Id, 0, entry.ProviderName, filter, pblSortOrder, pblParams, descr,
                                           1) != 0)
            raiseNoSql();
        entry.vFieldsDescr = descr;
        entry.TagsFetched = false;
        cdsMaster->Open();
        Application()->ProcessMessages();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fBrService.tvServiceGroupsChange");
    }
    // Stands after the handler, together with the release of the controls and the cursor, because
    // these steps are needed after a failed read too.
    DoLoadGridView(dbgMaster);
    if (cdsMaster) cdsMaster->EnableControls();
    Screen()->SetCursor(crDefault);
}

void TfBrService::FormClose(TObject *Sender, TCloseAction &Action)
{
    try {
        QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
        if (xml) {
            TStringList options;
            options.Add(QStringLiteral("AutoLock=") + boolText(PanelLocked()));
            options.Add(QStringLiteral("Docking=") + boolText(PanelDocking()));
            options.Add(QStringLiteral("OpenWidth=") + QString::number(PanelOpenWidth()));
            SaveNodeToXml(xml, kPanelOptions, options, false);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrService.FormClose");
    }
    // The base call stands outside the try and the settings check, so the form also closes
    // properly when there is no settings document.
    TfBaseBrowseCard::FormClose(Sender, Action);
}

void TfBrService::miDiscountsClick(TObject *)
{
    ServiceCommands::OpenDiscounts(this, cdsMaster);
}

void TfBrService::miNormHoursClick(TObject *)
{
    ServiceCommands::OpenNormHours(this, cdsMaster);
}
