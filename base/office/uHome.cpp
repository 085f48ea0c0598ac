/*
 * Builds a start page whose top row of tiles switches between module pages, each filled with
 * buttons that open forms. The constructor creates the panels and tiles, then one hidden page per
 * module id; each page reads its entries from the shared tree dataset into items with buttons and
 * is then laid out. A module tile shows the page whose id equals its tag. An entry button carries
 * its form id in the tag, which the click handler uses to raise an open MDI child or request a new
 * form. Resizing only repositions the buttons already made; the dataset is not read again.
 */
#include "base/office/uHome.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Packages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// Layout distances: kGap separates tiles, kRow is the step from one tile row to the next and must
// stay larger than TileHeight or rows overlap, and kFirstRow leaves room below the 20-high page
// title.
constexpr int kGap = 8;
constexpr int kRow = 88;
constexpr int kFirstRow = 30;

// A missing field and a null value both give an empty string, so an entry without Parent_Id counts
// as top level.
QString text(TDataSet *d, const char *name)
{
    TField *f = d->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}
// Missing or null gives 0, which for FormID means the entry is treated as a group heading and not
// as something to open.
int number(TDataSet *d, const char *name)
{
    TField *f = d->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
bool topLevel(const QString &parent)
{
    return parent.isEmpty() || parent == QLatin1String("0");
}
}   // namespace

// The panel may still be unset, as in a TModule before createModule assigns it; such a module
// reports itself as not visible.
bool TModule::Visible() const
{
    return FPanel && FPanel->Visible();
}

void TModule::SetVisible(bool v)
{
    if (FPanel) FPanel->SetVisible(v);
}

QString TfHome::ModuleHeading(int Id)
{
    // The position in this array is the module id, the same number loadEntries compares with
    // TreeId. Reordering the strings would put wrong titles on tiles and pages; id 5, for example,
    // gives "Продажби".
    static const char *const headings[ModuleCount] = {"Бързи връзки",
                                                      "Доставки",
                                                      "Склад",
                                                      "Финанси",
                                                      "Номенклатури",
                                                      "Продажби",
                                                      "Администриране",
                                                      "Сервиз",
                                                      "Дълготрайни активи",
                                                      "Проекти",
                                                      "Електронна търговия",
                                                      "Маркетинг",
                                                      "Автомобили",
                                                      "Производство",
                                                      "Резервации"};
    return Id >= 0 && Id < ModuleCount ? QString::fromUtf8(headings[Id]) : QString();
}

TfHome::TfHome(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fHome"));
    SetCaption(QStringLiteral("Начало"));
    SetBounds(0, 0, 900, 640);
    pBackground = new TPanel(this);
    pBackground->SetName(QStringLiteral("pBackground"));
    pBackground->SetParent(this);
    pBackground->SetAlign(alClient);
    pBackground->OnResize = TNotifyEvent(this, &TfHome::pBackgroundResize);
    pModuleTiles = new TPanel(this);
    pModuleTiles->SetName(QStringLiteral("pModuleTiles"));
    pModuleTiles->SetParent(pBackground);
    pModuleTiles->SetAlign(alTop);
    pModuleTiles->SetHeight(TileHeight + 2 * kGap);
    pMenu = new TPanel(this);
    pMenu->SetName(QStringLiteral("pMenu"));
    pMenu->SetParent(pBackground);
    // A starting size only; pBackgroundResize later centres the panel and fits its height.
    pMenu->SetBounds(0, TileHeight + 2 * kGap, MenuWidth, 540);
    // The six module tiles: sales, purchases, stock, master data, finance, administration.
    const int order[] = {5, 1, 2, 4, 3, 6};
    int x = kGap;
    for (int id : order) {
        auto *tile = new TButton(this);
        tile->SetName(QStringLiteral("btnModule%1").arg(id));
        tile->SetParent(pModuleTiles);
        tile->SetCaption(ModuleHeading(id));
        tile->SetTag(id);
        tile->Font()->SetStyle(fsBold);
        tile->SetWordWrap(true);
        tile->SetBounds(x, kGap, TileWidth, TileHeight);
        tile->OnClick = TNotifyEvent(this, &TfHome::ModuleTileClick);
        ModuleTiles << tile;
        x += TileWidth + kGap;
    }
    // Records the width the pages are about to be laid out for, so a later resize to the same
    // width does not repeat the work.
    m_laidOutWidth = pMenu->Width();
    for (int id = 0; id < ModuleCount; ++id) createModule(id);
}

TfHome::~TfHome() = default;

// Entries must be loaded before layOut, which positions the buttons loadEntries made. All pages
// fill the same pMenu area, so each one starts hidden and ModuleTileClick reveals one at a time.
void TfHome::createModule(int Id)
{
    auto m = std::make_shared<TModule>();
    m->Id = Id;
    m->FPanel = new TScrollBox(this);
    m->FPanel->SetName(QStringLiteral("pModule%1").arg(Id));
    m->FPanel->SetParent(pMenu);
    m->FPanel->SetAlign(alClient);
    m->FPanel->SetBordered(false);
    m->FPanel->SetHorzScrollBarVisible(false);
    m->FPanel->SetDoubleBuffered(true);
    m->FLabel = new TLabel(this);
    m->FLabel->SetName(QStringLiteral("lbModule%1").arg(Id));
    m->FLabel->SetParent(m->FPanel);
    m->FLabel->SetAlign(alTop);
    m->FLabel->SetHeight(20);
    m->FLabel->SetAlignment(taCenter);
    m->FLabel->Font()->SetStyle(fsBold);
    m->FLabel->Font()->SetSize(m->FLabel->Font()->Size() + 2);
    m->FLabel->SetCaption(ModuleHeading(Id));
    Modules << m;
    loadEntries(*m);
    layOut(*m);
    m->SetVisible(false);
}

void TfHome::loadEntries(TModule &Module)
{
    TClientDataSet *tree = DM ? DM->cdsTreeView() : nullptr;
    if (!tree || !tree->Active()) return;
    // The tree's own filter and order are put back afterwards: the main window's trees read the same rows.
    const QString filterBefore = tree->Filter(), orderBefore = tree->IndexFieldNames();
    const bool filteredBefore = tree->Filtered();
    try {
        tree->SetFilter(QStringLiteral("Ds_Index = 0 AND TreeId = ") + QString::number(Module.Id));
        tree->SetFiltered(true);
        // Children are attached only to top entries already in FForms, so the order of reading
        // matters: sorting by Parent_Id first is meant to bring the parents ahead, and SubIndex
        // orders the entries within one parent.
        tree->SetIndexFieldNames(QStringLiteral("Parent_Id;SubIndex"));
        for (tree->First(); !tree->Eof(); tree->Next()) {
            auto item = std::make_shared<TFormItem>();
            item->Id = text(tree, "Id");
            item->ModuleId = number(tree, "TreeId");
            item->ParentId = text(tree, "Parent_Id");
            item->SubIndex = number(tree, "SubIndex");
            item->isReport = number(tree, "isReport") == 1;
            item->FormId = number(tree, "FormID");
            item->FormClass = text(tree, "FormClass");
            item->Caption = text(tree, "Caption");
            item->Button = new TButton(this);
            item->Button->SetParent(Module.FPanel);
            item->Button->SetVisible(false);
            item->Button->SetCaption(item->Caption);
            item->Button->SetWordWrap(true);
            item->Button->SetHint(item->Caption);
            item->Button->SetShowHint(true);
            item->Button->SetTag(item->FormId);
            item->Button->OnClick = TNotifyEvent(this, &TfHome::ButtonOnClick);
            // FormId 0 marks a group. Its button is never made visible, because layOut draws a
            // label with the caption instead.
            if (item->FormId == 0) item->SubItems = std::make_unique<QList<std::shared_ptr<TFormItem>>>();
            if (topLevel(item->ParentId)) {
                Module.FForms << item;
                continue;
            }
            // Only top entries are searched, so the menu has two levels; an entry whose parent is
            // itself a child finds no match and its button stays hidden.
            for (const auto &top : Module.FForms)
                if (top->Id == item->ParentId) {
                    if (!top->SubItems) top->SubItems = std::make_unique<QList<std::shared_ptr<TFormItem>>>();
                    top->SubItems->append(item);
                    break;
                }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfHome.TModule.LoadForms");
    }
    // Placed after the catch so that the shared dataset gets its order and filter back even when
    // loading stopped on an exception.
    tree->SetIndexFieldNames(orderBefore);
    tree->SetFilter(filterBefore);
    tree->SetFiltered(filteredBefore);
}

// Places entries with a form first, then each group as a heading followed by its tiles. With a
// single row of ungrouped tiles at y 30, the first heading lands at 118 and its tiles at 146; if
// they fill one row, the next heading is at 234. It can be run repeatedly.
void TfHome::layOut(TModule &Module)
{
    const int width = pMenu->Width();
    int x = 0, y = kFirstRow;
    auto place = [&](TFormItem &item) {
        // x is the right edge of the previous tile, or 0 at the start of a block. A tile that
        // would pass the panel's width goes to the next row at x = kGap.
        if (x + TileWidth + kGap > width) {
            x = kGap;
            y += kRow;
        } else {
            x += kGap;
        }
        item.Button->SetBounds(x, y, TileWidth, TileHeight);
        item.Button->SetVisible(true);
        x += TileWidth;
    };
    // Headings are created anew on every layout, so the previous ones are deleted first; the tile
    // buttons are kept and only moved.
    for (TLabel *old : std::as_const(Module.FGroupLabels)) delete old;
    Module.FGroupLabels.clear();
    for (const auto &item : Module.FForms)
        if (item->FormId != 0) place(*item);
    // Moves below the last ungrouped row. The step is taken even without ungrouped tiles, so the
    // first heading is then still at 118.
    y += kRow;
    for (const auto &group : Module.FForms) {
        if (group->FormId != 0) continue;
        auto *heading = new TLabel(this);
        heading->SetParent(Module.FPanel);
        heading->SetCaption(group->Caption);
        heading->SetAlignment(taCenter);
        heading->Font()->SetStyle(fsBold);
        heading->Font()->SetSize(heading->Font()->Size() + 2);
        heading->SetBounds(0, y, width, 20);
        Module.FGroupLabels << heading;
        x = 0;
        y += 28;
        if (group->SubItems)
            for (const auto &item : *group->SubItems)
                if (item->FormId != 0) place(*item);
        y += kRow;
    }
}

void TfHome::ModuleTileClick(TObject *Sender)
{
    auto *tile = dynamic_cast<TComponent *>(Sender);
    if (!tile) return;
    // Showing one page and hiding the others happen in the same pass; clicking the tile of the
    // open page leaves it open.
    for (const auto &m : Modules) m->SetVisible(m->Id == tile->Tag());
}

void TfHome::pBackgroundResize(TObject *)
{
    // The menu panel takes the height below the module tiles and at most its own width, centred; the pages are
    // laid out again for a new width (their tiles wrap into rows of that width and the pages scroll).
    const int top = pModuleTiles->Height();
    // The lower bound guarantees that one tile with its gaps fits. Below it, layOut would wrap
    // before the very first tile and leave an empty row.
    const int width = qMax(TileWidth + 2 * kGap, qMin(MenuWidth, pBackground->Width()));
    pMenu->SetBounds(pBackground->Width() / 2 - width / 2, top, width, qMax(0, pBackground->Height() - top));
    // A change of height alone needs no new layout, since tile positions depend only on the width.
    if (width == m_laidOutWidth) return;
    m_laidOutWidth = width;
    for (const auto &m : Modules) layOut(*m);
}

// Looks for an MDI child that answers to the form id through either of two interfaces, and brings
// it to the front instead of opening a second one. If several match, the last one in MDIChildren
// order is used.
void TfHome::ButtonOnClick(TObject *Sender)
{
    try {
        auto *tile = dynamic_cast<TComponent *>(Sender);
        if (!tile) return;
        const int formId = tile->Tag();
        TCustomForm *main = Application()->MainForm();
        TCustomForm *found = nullptr;
        const int children = main ? main->MDIChildCount() : 0;
        for (int i = 0; i < children; ++i) {
            TCustomForm *child = main->MDIChildren(i);
            if (auto *b = Supports<IBaseIntf>(child); b && b->CheckQueryFormID(formId))
                found = child;
            else if (auto *c = Supports<IBaseCommonIntf>(child); c && c->CheckQueryFormID(formId))
                found = child;
        }
        if (found) {
            found->BringToFront();
            return;
        }
        TShowOption options;
        options.Include(so_Normal);
        // Maximizing is requested only when no MDI child is open yet and the option is set;
        // otherwise the new form opens with so_Normal alone.
        if (children == 0 && IniOptions.MaximizedWindows) options.Include(so_ShowMaximized);
        RequestForm(formId, options, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfHome.TModule.ButtonOnClick");
    }
}

static void Initialization()
{
    RegisterFormClass<TfHome>(QStringLiteral("the start page a shell may create; no menu or command opens it"));
}
// Initialization is called nowhere else here; this static object hands it over, so without it
// TfHome would not be registered.
static const TUnitSection unit("uHome", Initialization);
