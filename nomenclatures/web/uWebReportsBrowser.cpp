/*
 * Builds the address of a web report and opens it in the desktop's browser, keeping its own list
 * of addresses for the back, forward and refresh buttons. The plain DoShowForm reads the link,
 * parameters and caption from the form's catalogue row and the base address from the company
 * setup, then sends the encoded result to GoToAdress. m_history and m_index are the shared state:
 * GoToAdress extends the list, back and forward only move the index, and updateButtons has to
 * follow each such change.
 */
#include "nomenclatures/web/uWebReportsBrowser.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "nomenclatures/web/WebAddress.h"
#include "nomenclatures/web/uBcWebBrowser.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

CORVAN_SCREEN(TfWebReportsBrowser, R"~(
set self Caption="Corvan Reports Browser" KeyPreview=true Width=760 Height=170
object pnlTools: TPanel Align=alTop Height=34
object btnRefresh: TButton in pnlTools Caption="Презареди" Left=4 Top=4 Width=96 Height=26
object btnBack: TButton in pnlTools Caption="Назад" Left=104 Top=4 Width=96 Height=26
object btnForward: TButton in pnlTools Caption="Напред" Left=204 Top=4 Width=96 Height=26
object lblPage: TLabel Align=alClient Caption="Справките се отварят в уеб браузъра на работния плот."
object sbMain: TStatusBar Align=alBottom Height=22
on self.OnKeyPress FormKeyPress
on btnRefresh.OnClick btnRefreshClick
on btnBack.OnClick btnBackClick
on btnForward.OnClick btnForwardClick
)~",
              {SCREEN_HANDLER(TfWebReportsBrowser, FormKeyPress), SCREEN_HANDLER(TfWebReportsBrowser, btnRefreshClick),
               SCREEN_HANDLER(TfWebReportsBrowser, btnBackClick),
               SCREEN_HANDLER(TfWebReportsBrowser, btnForwardClick)});

using namespace web_browser_detail;

namespace {
Variant filterRow(const QString &field, const Variant &value)
{
    return VarArrayOf({VarArrayOf({Variant(field), Variant("="), value, Variant(QString())})});
}

// The first row of a RequestValue answer as a list of values (one field answers a plain value).
QList<Variant> firstRow(const Variant &answer)
{
    QList<Variant> row;
    if (!VarIsArray(answer)) return {answer};
    Variant first = answer;
    // The bounds are compared first so that an empty array is not indexed; it ends as an empty
    // list. Rows [[a, b], [c, d]] give a, b, and so does the flat array [a, b].
    if (VarArrayHighBound(answer) >= VarArrayLowBound(answer) && VarIsArray(answer[VarArrayLowBound(answer)]))
        first = answer[VarArrayLowBound(answer)];
    for (int i = VarArrayLowBound(first); i <= VarArrayHighBound(first); ++i) row << first[i];
    return row;
}
}   // namespace

TfWebReportsBrowser::~TfWebReportsBrowser() = default;

void TfWebReportsBrowser::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
    for (int width : {80, 100, 130, 50}) sbMain->AddPanel(QString(), width);
    lblPage->SetWordWrap(true);   // a long address goes over several lines
    updateButtons();
}

// Leaves m_history and m_index alone, so refresh, back and forward can use it without adding an
// entry.
void TfWebReportsBrowser::open(const QString &address)
{
    QString error;
    const bool opened = OpenInDesktopBrowser(address, error);
    if (!opened) TELException(error, "TfWebReportsBrowser.GoToAdress");
    ShowOpened(lblPage, sbMain, address, opened, error);
}

void TfWebReportsBrowser::GoToAdress(const QString &address)
{
    // Entries after the current one are dropped: with A, B, C and index 0, going to D leaves A, D
    // and index 1. The address is stored before it is opened, so one that was refused can still be
    // retried with refresh.
    m_history = m_history.mid(0, m_index + 1);
    m_history << address;
    m_index = int(m_history.size()) - 1;
    open(address);
    updateButtons();
}

void TfWebReportsBrowser::updateButtons()
{
    // With three entries, index 0 enables refresh and forward, index 1 all three, index 2 refresh
    // and back; index -1 disables all three.
    btnRefresh->SetEnabled(m_index >= 0);
    btnBack->SetEnabled(m_index > 0);
    btnForward->SetEnabled(m_index >= 0 && m_index < m_history.size() - 1);
}

TModalResult TfWebReportsBrowser::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    // Stands outside the try block, so the refusal reaches the caller; the failures inside it are
    // caught and the window is still shown.
    if (!pblFormRights.ReadRight) throw Exception(RightRefusal(Form_Id));
    MakeMdiChild(this);
    try {
        Variant row;
        // Only a negative result counts as a failure here; 0 goes on with whatever the row holds.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_FormList"),
                                                 QStringLiteral("LinkToWebReport,WebReportParams,Caption"),
                                                 filterRow(QStringLiteral("Id"), Variant(Form_Id)), row, false) < 0)
            throw Exception(MessageTextOr(QStringLiteral("err_WebReportParams"),
                                          QStringLiteral("Параметрите на уеб справката не могат да бъдат прочетени.")));
        Variant base;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("C_CompanySetup"), QStringLiteral("WebReportAddress"),
                filterRow(QStringLiteral("C_CompanySetup.Id"), Variant(QuotedStr(LocalData.CompanyID))), base,
                false) < 0)
            throw Exception(MessageTextOr(QStringLiteral("err_WebReportAddress"),
                                          QStringLiteral("Адресът на уеб справките не може да бъде прочетен.")));
        // The positions follow the field list of the request: link, parameters, caption. The size
        // checks let a shorter row pass, with an empty link or parameters and the caption
        // unchanged.
        const QList<Variant> values = firstRow(row);
        const QString link = values.size() > 0 ? VarToStr(values[0]) : QString();
        const QString params = values.size() > 1 ? VarToStr(values[1]) : QString();
        if (values.size() > 2) SetCaption(VarToStr(values[2]));
        if (IniOptions.MaximizedWindows) SetWindowState(wsMaximized);
        const QList<Variant> baseValues = firstRow(base);
        const QString address = baseValues.isEmpty() ? QString() : VarToStr(baseValues[0]);
        // Encoding comes last, so the session's values put in for the placeholders are escaped
        // together with the link.
        GoToAdress(EncodeWebAddress(BuildWebReportAddress(address, link, params, CurrentWebReportSession())));
    } catch (const std::exception &e) {
        // The error goes no further than this: the base class still shows the window, and if
        // reading failed, the history has gained no entry.
        TELException(ErrorMessageOf(e), "TfWebReportsBrowser.DoShowForm");
    }
    return TfBaseCommon::DoShowForm(Form_Id, ShowOption);
}

TModalResult TfWebReportsBrowser::DoShowForm(int Form_Id, const TShowOption &, const TDialogParams &, Variant *)
{
    // This way in opens no report: the dialog parameters are not read, no address is built and the
    // history stays as it is. Only the caption is taken from the form's catalogue entry.
    pblFormId = Form_Id;
    if (!pblFormRights.ReadRight) throw Exception(RightRefusal(Form_Id));
    THourGlassCursor wait;
    if (TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0)) {
        pblFormCaption = entry->Caption;
        SetCaption(pblFormCaption);
    }
    MakeMdiChild(this);
    Show();
    return 0;
}

void TfWebReportsBrowser::FormKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == VK_ESCAPE) {
        Key = QChar();
        Close();
    }
}

void TfWebReportsBrowser::btnRefreshClick(TObject *)
{
    // Opens the current entry again; the index does not move, so the buttons need no update.
    if (m_index >= 0) open(m_history[m_index]);
}

void TfWebReportsBrowser::btnBackClick(TObject *)
{
    if (m_index <= 0) return;   // nothing to go back to
    // The index moves before the entry is read: from index 2 this opens entry 1. Entry 2 stays in
    // the list for the forward button.
    open(m_history[--m_index]);
    updateButtons();
}

void TfWebReportsBrowser::btnForwardClick(TObject *)
{
    // The last entry has nothing after it: with three entries, index 2 returns here, while index 1
    // goes on to open entry 2.
    if (m_index < 0 || m_index >= m_history.size() - 1) return;
    open(m_history[++m_index]);
    updateButtons();
}
