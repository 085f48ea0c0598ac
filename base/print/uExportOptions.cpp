/*
 * Lets the user pick fields, their order, a file kind and a path, and leaves the outcome as
 * comma-separated label strings. The choice lives in a nested list, dataset by field, with a
 * position counter per dataset. The two list views show that data, and their rows carry the
 * indexes that lead back into it. An action changes the data first and then rebuilds both views.
 * FillListBox has to run before fields are moved or a profile is loaded, and the strings are built
 * from the rows of the chosen list just before an export or a save.
 */
#include "base/print/uExportOptions.h"

#include "base/connection/DataModule.h"
#include "base/forms/Base.h"
#include "base/forms/BaseTypes.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <algorithm>

// ModalResult=0 keeps btnOk from closing the dialog by itself: btnExportClick decides that after
// its checks. The buttons named ToSource take rows out of lvSource into the chosen list, and those
// named ToTarget take them back, as the arrows in their captions show.
static const TScreenDeclaration ExportOptionsDeclaration(
    typeid(TfExportOptions), R"~(
set self Caption="Експорт на данни"
set tsBaseSheet Caption="Общи данни"
object rgbType: TRadioGroup in tsBaseSheet Caption="Export към" Left=8 Top=6 Width=540 Height=56
object gbFields: TGroupBox in tsBaseSheet Caption="Полета" Left=8 Top=68 Width=540 Height=330
object lblSource: TLabel in gbFields Caption="Възможни" Left=10 Top=18 Width=200 Height=16
object lblTarget: TLabel in gbFields Caption="Избрани" Left=290 Top=18 Width=200 Height=16
object lvSource: TFieldListView in gbFields Left=10 Top=36 Width=230 Height=250
object lvTarget: TFieldListView in gbFields Left=290 Top=36 Width=230 Height=250
object btnMoveToSource: TButton in gbFields Caption=">" Left=248 Top=70 Width=34 Height=26
object btnMoveToSourceAll: TButton in gbFields Caption=">>" Left=248 Top=102 Width=34 Height=26
object btnMoveToTarget: TButton in gbFields Caption="<" Left=248 Top=160 Width=34 Height=26
object btnMoveToTargetAll: TButton in gbFields Caption="<<" Left=248 Top=192 Width=34 Height=26
object btnSave: TButton in gbFields Caption="Запази" Left=10 Top=294 Width=88 Height=26
object btnLoad: TButton in gbFields Caption="Зареди" Left=104 Top=294 Width=88 Height=26
object SaveDlg: TSaveDialog
object SaveDlgDs: TSaveDialog
object OpenDlgDs: TOpenDialog
set btnOk Caption="Експорт" ModalResult=0
set btnCancel Caption="Отказ"
on btnOk.OnClick btnExportClick
on btnMoveToSource.OnClick btnMoveToSourceClick
on btnMoveToSourceAll.OnClick btnMoveToSourceAllClick
on btnMoveToTarget.OnClick btnMoveToTargetClick
on btnMoveToTargetAll.OnClick btnMoveToTargetAllClick
on btnSave.OnClick btnSaveClick
on btnLoad.OnClick btnLoadClick
on lvSource.OnDblClick lvSourceDblClick
on lvTarget.OnDblClick lvTargetDblClick
on lvSource.OnKeyDown lvSourceKeyDown
on lvTarget.OnKeyDown lvTargetKeyDown
)~",
    {SCREEN_HANDLER(TfExportOptions, btnExportClick), SCREEN_HANDLER(TfExportOptions, btnMoveToSourceClick),
     SCREEN_HANDLER(TfExportOptions, btnMoveToSourceAllClick), SCREEN_HANDLER(TfExportOptions, btnMoveToTargetClick),
     SCREEN_HANDLER(TfExportOptions, btnMoveToTargetAllClick), SCREEN_HANDLER(TfExportOptions, btnSaveClick),
     SCREEN_HANDLER(TfExportOptions, btnLoadClick), SCREEN_HANDLER(TfExportOptions, lvSourceDblClick),
     SCREEN_HANDLER(TfExportOptions, lvTargetDblClick), SCREEN_HANDLER(TfExportOptions, lvSourceKeyDown),
     SCREEN_HANDLER(TfExportOptions, lvTargetKeyDown)});

namespace {
template <class T> void registerOnce()
{
    // A second registration of the same class is avoided, as another unit may have registered it
    // already.
    if (!GetClass(TComponent::ClassNameOf(typeid(T)))) RegisterComponentClass<T>();
}
// The constructor does the work: the constant below makes it run during static initialization,
// before any dialog is built from the declaration.
struct TExportControlClasses {
    TExportControlClasses()
    {
        registerOnce<TFieldListView>();
        registerOnce<TSaveDialog>();
        registerOnce<TOpenDialog>();
    }
} const exportControlClasses;

const QString kProfileFilter = QStringLiteral("Експортен Файл|*.exp");

QString text(const char *key, const QString &def)
{
    return MessageTextOr(QString::fromLatin1(key), def);
}

// Gives null for a missing row and for one whose data is of another type, so callers test a single
// result.
TFieldClass *dataOf(const TListItem *item)
{
    return item ? dynamic_cast<TFieldClass *>(item->Data) : nullptr;
}

// The fields a list offers: those whose tag has the Visible bit, in field order.
TFieldsList fieldsOf(TDataSet *ds, const QString &header)
{
    // The header entry is there even for a null dataset. Its list then has one entry, and the
    // lists after it keep the index of their dataset.
    TFieldsList list{TFieldInfo{header, false, 0}};
    if (!ds) return list;
    for (int k = 0; k < ds->FieldCount(); ++k) {
        TField *f = ds->Fields()[k];
        if (f->Tag() & ftbVisible) list.append(TFieldInfo{f->DisplayLabel(), false, 0});
    }
    return list;
}
}   // namespace

bool TFieldListView::WantsKey(Word key, TShiftState shift) const
{
    // Only Enter without modifiers is claimed here, the same condition that the OnKeyDown handlers
    // test. Other keys are left to the base class.
    return (key == VK_RETURN && shift == 0) || TListView::WantsKey(key, shift);
}

TfExportOptions::~TfExportOptions()
{
    // The lists point at the item objects: empty them before the objects go.
    if (lvSource) lvSource->Clear();
    if (lvTarget) lvTarget->Clear();
}

// Sets up what the declaration text leaves open, so it runs after the inherited construction, when
// the declared controls are used.
void TfExportOptions::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(true);
    btnHelp->SetVisible(false);
    rgbType->SetColumns(3);
    for (const char *kind : {"XLS", "XLSX", "TXT"}) rgbType->Items()->Add(QString::fromLatin1(kind));
    // Index 1 is XLSX. btnOpenClick picks the extension by these indexes, so the order of the
    // kinds above must stay in step with its switch.
    rgbType->SetItemIndex(1);
    for (TFieldListView *list : {lvSource.get(), lvTarget.get()}) {
        list->SetViewStyle(vsReport);
        list->SetRowSelect(true);
        list->AddColumn(QStringLiteral("Поле"), 210);
        list->SetShowHint(true);
        list->OnSelectItem = TLVSelectItemEvent(this, &TfExportOptions::lvSelectItem);
    }
    SaveDlg->SetOverwritePrompt(true);
    // The cast gives both elements one type, which the braced list needs. SaveDlg is left out, as
    // its filter depends on the chosen file kind.
    for (TOpenDialog *d : {static_cast<TOpenDialog *>(SaveDlgDs.get()), OpenDlgDs.get()}) {
        d->SetFilter(kProfileFilter);
        d->SetDefaultExt(QStringLiteral("*.exp"));
    }
    SetWidth(570);
    SetHeight(490);
}

void TfExportOptions::FormCreate(TObject *Sender)
{
    TfChoiceDialog::FormCreate(Sender);
    // A failure with the profile folder is only logged, and the dialog still opens.
    try {
        const QString folder = ProfileFolder();
        if (!folder.isEmpty()) {
            // mkpath also creates missing parent folders and succeeds when the folder already
            // exists.
            QDir().mkpath(folder);
            SaveDlgDs->SetInitialDir(folder);
            OpenDlgDs->SetInitialDir(folder);
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfExportOptions.FormCreate"));
    }
    TuneComponentGroups(this);
}

void TfExportOptions::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfChoiceDialog::FormClose(Sender, Action);
}

TExportSettings TExportSettings::Read(QDomDocument *Settings)
{
    TExportSettings s;
    TStringList list;
    // Without a document the list stays empty, and each lookup below falls through to its default.
    if (Settings) GetNodeFromXml(Settings, QStringLiteral("ExportOptions"), list);
    const QString separator = list.Values(QStringLiteral("Separator"));
    // The names are compared with their case. Any text not listed here makes the separator dtChar,
    // with the character taken from "Symbol".
    if (separator == QLatin1String("Fixed") || separator.isEmpty())
        s.Delimiter = dtFixedLen;
    else if (separator == QLatin1String("tab"))
        s.Delimiter = dtTab;
    else if (separator == QLatin1String("Comma"))
        s.Delimiter = dtComma;
    else if (separator == QLatin1String("Point&Comma"))
        s.Delimiter = dtSemiColon;
    else {
        s.Delimiter = dtChar;
        s.Symbol = list.Values(QStringLiteral("Symbol"));
    }
    s.Caption = list.Values(QStringLiteral("Caption")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        list.Values(QStringLiteral("Caption")) == QLatin1String("1");
    bool ok = false;
    const int drob = list.Values(QStringLiteral("Drob")).trimmed().toInt(&ok);
    // An empty or non-numeric text clears ok. So "3" gives 3 and "0" gives 0, while "", "abc" and
    // "-1" give 2.
    s.Decimals = ok && drob >= 0 ? drob : 2;
    s.ComboTexts = list.Values(QStringLiteral("ExportComboType")) == QLatin1String("1");
    const int dos = list.Values(QStringLiteral("Dos")).trimmed().toInt(&ok);
    // Only 0 to 2 are accepted: "2" stays 2, while "7" or a missing value becomes 0.
    s.Encoding = ok && dos >= 0 && dos <= 2 ? dos : 0;
    return s;
}

QString TfExportOptions::ProfileFolder()
{
    return GetInitialDir() + QStringLiteral("Exports/");
}

// ---------------------------------------------------------------------------------------------------------------
// The field lists

void TfExportOptions::FillListBox(TClientDataSet *cdsMaster, const QList<TCDSOptions> *cdsDetail)
{
    // With cdsDetail given, its first entry serves as the master and cdsMaster is not read.
    // Rebuilding the lists discards the earlier choice.
    try {
        prvFieldsList.clear();
        if (cdsDetail) {
            for (int i = 0; i < cdsDetail->size(); ++i) {
                const QString header = i == 0 ? QStringLiteral("<------ Header fields ----->")
                                              : QStringLiteral("<------ Detail fields  [%1]->").arg(i);
                prvFieldsList.append(fieldsOf((*cdsDetail)[i].CDS, header));
            }
        } else {
            prvFieldsList.append(fieldsOf(cdsMaster, QStringLiteral("<------ Header fields ----->")));
        }
        // Each counter holds the next position to give out and shares its index with the dataset's
        // field list. It starts at 1 because position 0 belongs to the header row.
        prvTargetFieldIndexes = QList<int>(prvFieldsList.size(), 1);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfExportOptions.FillListBox"));
    }
    ShowSelectedFields();
}

TListItem *TfExportOptions::addItem(TListView *list, int i, int j, int position)
{
    // The item data is owned here, and the row holds a bare pointer. Each object has its own
    // allocation, so the pointers stay valid when the vector grows.
    m_itemData.push_back(std::make_unique<TFieldClass>(i, j, position));
    TListItem *item = list->Add();
    item->Caption = prvFieldsList[i][j].FieldCaption;
    item->Data = m_itemData.back().get();
    // Caption and data are set after Add, so the list has to be told that the row has changed.
    list->ItemChanged(item);
    return item;
}

void TfExportOptions::ShowSelectedFields()
{
    try {
        // Both lists are emptied before m_itemData, since their rows point into it. All rows are
        // made anew, so the highlighted rows are lost.
        lvSource->Clear();
        lvTarget->Clear();
        m_itemData.clear();
        struct TChosen {
            int i, j, position;
        };
        QList<TChosen> chosen;
        for (int i = 0; i < prvFieldsList.size(); ++i)
            for (int j = 0; j < prvFieldsList[i].size(); ++j) {
                const TFieldInfo &e = prvFieldsList[i][j];
                if (e.Selected) chosen.append(TChosen{i, j, e.FieldIndex});
                // A header stays in the source list even when it is chosen. With fields A and B
                // and only A chosen, the source shows the header and B, and the target shows the
                // header and A.
                if (!e.Selected || j == 0) addItem(lvSource, i, j, 0);
            }
        // The chosen list is sorted by dataset, then by position; the header row (position 0) leads its dataset.
        std::stable_sort(chosen.begin(), chosen.end(), [](const TChosen &a, const TChosen &b) {
            // Equal positions can occur: with A, B, C at 1, 2, 3, taking A back lowers the counter
            // to 3, and the next field chosen also gets 3. The stable sort then leaves the two in
            // field order.
            return a.i != b.i ? a.i < b.i : a.position < b.position;
        });
        for (const TChosen &c : chosen) addItem(lvTarget, c.i, c.j, c.position);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfExportOptions.ShowSelectedFields"));
    }
}

// Changes only the data, walking the rows of the given list. The caller has to run
// ShowSelectedFields afterwards, as the rows still show the old state.
void TfExportOptions::ChangeSelectedFields(TListView *AListView, TMoveType AMoveType, bool MoveAll)
{
    for (int k = 0; k < AListView->Count(); ++k) {
        TListItem *item = AListView->Items(k);
        const TFieldClass *d = dataOf(item);
        if (!d || (!MoveAll && !AListView->IsSelected(item))) continue;
        // Header rows (j is 0) are passed over here, since their state is derived at the end. The
        // range tests guard the indexing below.
        if (d->i < 0 || d->i >= prvFieldsList.size() || d->j <= 0 || d->j >= prvFieldsList[d->i].size()) continue;
        TFieldInfo &e = prvFieldsList[d->i][d->j];
        // AMoveType counts only when everything is moved. Otherwise each highlighted row simply
        // flips its state.
        const bool choose = MoveAll ? AMoveType == mtForward : !e.Selected;
        // An entry already in the wanted state must not touch the counter.
        if (choose == e.Selected) continue;
        e.Selected = choose;
        if (choose) {
            // From a counter of 1, the first field gets 1 and the second 2, leaving 3. Taking one
            // back sets its position to 0 and the counter to 2.
            e.FieldIndex = prvTargetFieldIndexes[d->i]++;
        } else {
            e.FieldIndex = 0;
            --prvTargetFieldIndexes[d->i];
        }
    }
    // A counter above 1 means that the dataset has chosen fields, so its header appears in the
    // chosen list, and it leaves with the last of them.
    for (int i = 0; i < prvFieldsList.size(); ++i)
        if (!prvFieldsList[i].isEmpty()) prvFieldsList[i][0].Selected = prvTargetFieldIndexes[i] > 1;
}

void TfExportOptions::SetFieldStrings()
{
    strMasterFld.clear();
    strDetailsFld = QStringList();
    // One string is reserved for each dataset after the master, even if nothing is chosen there,
    // so dataset i is found at index i - 1.
    for (int i = 1; i < prvFieldsList.size(); ++i) strDetailsFld.append(QString());
    for (int k = 0; k < lvTarget->Count(); ++k) {
        const TFieldClass *d = dataOf(lvTarget->Items(k));
        if (!d || d->j == 0 || d->i < 0 || d->i >= prvFieldsList.size() || d->j >= prvFieldsList[d->i].size()) continue;
        if (!prvFieldsList[d->i][d->j].Selected) continue;
        QString &list = d->i == 0 ? strMasterFld : strDetailsFld[d->i - 1];
        // The order of the rows becomes the order of the labels. Each label brings a leading
        // comma, and the first one is cut off below: ",Name,City" becomes "Name,City".
        list += QLatin1Char(',') + lvTarget->Items(k)->Caption;
    }
    if (strMasterFld.startsWith(QLatin1Char(','))) strMasterFld.remove(0, 1);
    for (QString &list : strDetailsFld)
        if (list.startsWith(QLatin1Char(','))) list.remove(0, 1);
}

QString TfExportOptions::ProfileLine() const
{
    // Empty sections are written too, which keeps the others in place. "Name,City" for the master,
    // "Qty" for the first detail and nothing for the second give "Name,City;Qty;;".
    QString line = strMasterFld + QLatin1Char(';');
    for (const QString &list : strDetailsFld) line += list + QLatin1Char(';');
    return line;
}

void TfExportOptions::ApplyProfileLine(const QString &Line)
{
    const QStringList sections = Line.split(QLatin1Char(';'));
    // Sections beyond the screen's datasets are passed over; datasets without a section keep their choice.
    for (int i = 0; i < prvFieldsList.size() && i < sections.size(); ++i) {
        const QString &section = sections[i];
        // An empty section leaves the dataset's choice alone, and an empty line therefore changes
        // nothing.
        if (section.isEmpty()) continue;
        bool any = false;
        for (const QString &label : section.split(QLatin1Char(','))) {
            // The search does not stop at a match, so all fields with the same display label are
            // chosen. A label that matches none is ignored. Index 0, the header, is not compared.
            for (int j = 1; j < prvFieldsList[i].size(); ++j) {
                TFieldInfo &e = prvFieldsList[i][j];
                if (e.FieldCaption != label) continue;
                // A field chosen before takes a new position too: it moves to the end of the order.
                e.Selected = true;
                e.FieldIndex = prvTargetFieldIndexes[i]++;
                any = true;
            }
        }
        if (any) prvFieldsList[i][0].Selected = true;
    }
    ShowSelectedFields();
}

// ---------------------------------------------------------------------------------------------------------------
// The user's actions

void TfExportOptions::btnMoveToSourceClick(TObject *)
{
    // Data first, then the views: ShowSelectedFields reads what this call has changed. The other
    // move buttons follow the same order.
    ChangeSelectedFields(lvSource, mtForward, false);
    ShowSelectedFields();
}
void TfExportOptions::btnMoveToSourceAllClick(TObject *)
{
    ChangeSelectedFields(lvSource, mtForward, true);
    ShowSelectedFields();
}
void TfExportOptions::btnMoveToTargetClick(TObject *)
{
    ChangeSelectedFields(lvTarget, mtBackward, false);
    ShowSelectedFields();
}
void TfExportOptions::btnMoveToTargetAllClick(TObject *)
{
    ChangeSelectedFields(lvTarget, mtBackward, true);
    ShowSelectedFields();
}
void TfExportOptions::lvSourceDblClick(TObject *Sender)
{
    btnMoveToSourceClick(Sender);
}
void TfExportOptions::lvTargetDblClick(TObject *Sender)
{
    btnMoveToTargetClick(Sender);
}
void TfExportOptions::lvSourceKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key != VK_RETURN || Shift != 0) return;
    // Clearing the key marks it as handled, so Enter goes no further than the move.
    Key = 0;
    btnMoveToSourceClick(Sender);
}
void TfExportOptions::lvTargetKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key != VK_RETURN || Shift != 0) return;
    Key = 0;
    btnMoveToTargetClick(Sender);
}

void TfExportOptions::lvSelectItem(TObject *Sender, TListItem *Item, bool Selected)
{
    auto *list = dynamic_cast<TListView *>(Sender);
    const TFieldClass *d = dataOf(Item);
    // A row losing its selection is ignored, so the hint keeps the values of the last one
    // selected.
    if (!list || !d || !Selected) return;
    list->SetHint(
        QStringLiteral("CDS Index : %1\nFieldIndex : %2\nTarget FieldIndex %3").arg(d->i).arg(d->j).arg(d->FieldIndex));
}

void TfExportOptions::btnOpenClick(TObject *)
{
    try {
        // The cases are the indexes of the items added in AfterConstruction. XLSX is the default,
        // so it also covers a group with no item chosen.
        switch (rgbType->ItemIndex()) {
        case 0:
            SaveDlg->SetDefaultExt(QStringLiteral("xls"));
            SaveDlg->SetFilter(QStringLiteral("Excel Files (*.xls)|*.xls|All Files (*.*)|*.*"));
            break;
        case 2:
            SaveDlg->SetDefaultExt(QStringLiteral("txt"));
            SaveDlg->SetFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
            break;
        default:
            SaveDlg->SetDefaultExt(QStringLiteral("xlsx"));
            SaveDlg->SetFilter(QStringLiteral("Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*"));
        }
        // Cancelling the file dialog leaves strFilePath as it was.
        if (SaveDlg->Execute()) strFilePath = SaveDlg->FileName();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfExportOptions.btnOpenClick"));
        MessageDlgEx(ErrorMessageOf(e), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfExportOptions::btnExportClick(TObject *Sender)
{
    // The time stamp of a record is never exported (its first occurrence is dropped).
    for (int k = 0; k < lvTarget->Count(); ++k)
        if (lvTarget->Items(k)->Caption == QLatin1String("TimeStamp")) {
            // Only the row is removed, and the entry stays chosen in the data. That is enough, as
            // SetFieldStrings collects the labels from the rows, but the next ShowSelectedFields
            // brings the row back.
            lvTarget->Delete(k);
            break;
        }
    bool anyField = false;
    // Header rows do not count as fields. If "TimeStamp" was the only choice, just its header is
    // left and the export is refused.
    for (int k = 0; k < lvTarget->Count() && !anyField; ++k)
        if (const TFieldClass *d = dataOf(lvTarget->Items(k)); d && d->j > 0) anyField = true;
    if (!anyField) {
        MessageDlgEx(text("err_noFieldsForExport", QStringLiteral("Не са избрани полета за експорт!")), mtError,
                     MsgButtons({mbOK}), 0);
        // With nothing to export the dialog closes as cancelled, whereas a wrong path further down
        // leaves it open for another try.
        SetModalResult(mrCancel);
        return;
    }
    btnOpenClick(Sender);
    // Only the folder has to exist, not the file: "/data/out/list.xlsx" is judged by "/data/out".
    const QString folder = strFilePath.isEmpty() ? QString() : QFileInfo(strFilePath).absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // The strings must be ready before the dialog closes with mrOk, as they carry the chosen
        // fields.
        SetFieldStrings();
        SetModalResult(mrOk);
        return;
    }
    QString msg = text("err_IncorrectPath", QStringLiteral("Грешно въведен път до файл!"));
    // The path is filled in only if the message text has a "%s"; the default text has none.
    msg.replace(QLatin1String("%s"), strFilePath);
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
}

void TfExportOptions::btnSaveClick(TObject *)
{
    if (!SaveDlgDs->Execute()) return;
    // ProfileLine only joins these strings, so they have to be refreshed from the rows first.
    SetFieldStrings();
    QSaveFile file(SaveDlgDs->FileName());
    const QByteArray bytes = StringToWin1251(ProfileLine()) + "\r\n";
    // QSaveFile replaces the target only in commit, so a failed open or write leaves an existing
    // profile as it was. The tests run in this order and stop at the first failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        TELException(file.errorString(),
                     QStringLiteral("TfExportOption.btnSaveClick - unavailable to write in a file"));
}

void TfExportOptions::btnLoadClick(TObject *)
{
    if (!OpenDlgDs->Execute()) return;
    QString line;
    QFile file(OpenDlgDs->FileName());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray first = file.readLine();
        // Only the first line counts, and trimming removes its line end, which would otherwise
        // cling to the last section.
        line = Win1251ToString(first).trimmed();
    } else {
        TELException(file.errorString(), QStringLiteral("TfExportOption.btnLoadClick"));
    }
    // If the file could not be opened, the line is empty: the choice stays and the lists are
    // merely rebuilt.
    ApplyProfileLine(line);
}
