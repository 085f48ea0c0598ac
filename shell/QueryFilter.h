// The query filter language of the start-up screens and the start-up screens themselves.
//
// A filter text is a list of terms "field,operator,value," joined by "&" (AND) or "|" (OR), without brackets,
// nesting or escaping: "Field1,=,5,&Field2,>,0". ReturnQueryFilter turns it into the filter rows RequestForm and the
// server's RequestValue take: [[field, operator, value, connector], ...], the connector "AND" or "OR" for the
// separator after the term and empty on the last. A value holding "<#(CURRENTCOMPANY", "<#(CURRENTBGROUP" or
// "<#(CURRENTUSER" becomes the session's company, business group or user.
//
// The server names the screens a user sees when the client starts (table function fn_GetFormsToStart); the main
// window opens them 200 ms after every show when the login's FormsToStart is 1 (TStartScreens).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <functional>

class TTimer;

// Null for a text of fewer than three items; a text that cannot be read is logged (with the user) under
// "TfMain.ReturnQueryFilter" and gives the rows read before the fault (Null when none).
Variant ReturnQueryFilter(const QString &StrFilter, const QString &lcBaseTable);
// Str, or the session value its marker names (the company "001" when the session has none).
QString ConvertFilterValue(const QString &Str);

// The screens to open at start, as the server lists them.
struct TFormToStart {
    Variant FormId;
    QString Filter;
    Variant ShowModal;
    QString BaseTable;
};

// The one-shot timer of the start-up screens and the routine it runs.
class TStartScreens : public TComponent {
public:
    explicit TStartScreens(TComponent *AOwner);
    TTimer *tmrShowActivities = nullptr;   // once, 200 ms after each show of the main window

    // The main window was shown: the timer starts (again).
    void FormShown();
    void tmrShowActivitiesTimer(TObject *Sender);
    // Asks the server for the screens and opens them; the rows opened (skipped rows left out).
    int OpenFormsToStart();
    // Reads the server's rows (replaced in tests of the opening only).
    std::function<QList<TFormToStart>()> ReadFormsToStart;
    static QList<TFormToStart> ServerFormsToStart();
};
