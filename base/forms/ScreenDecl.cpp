/*
 * Builds a form's components from the text of its screen declarations and runs the command rows
 * declared there. The declarations of a form's class chain are applied ancestor first; for each
 * one an applier joins continued lines, splits them into tokens and hands every statement to the
 * method of its keyword, which creates or changes components, lays out editor lines or records
 * command rows. Faults are raised as EScreenDeclError, those of a statement with the class and
 * line they stand on. After the last declaration the handler tables of the ancestors are checked
 * and the screen's member parts are tied to their components. Later a command row is found by
 * name, its placeholders are replaced from the current record and the request goes to OpenCommand.
 */
#include "base/forms/ScreenDecl.h"

#include <QRect>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseTypes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/DeclVocabulary.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QRegularExpression>

// ---------------------------------------------------------------------------------------------------------------
// Placeholders and filters of command rows

namespace {
const QLatin1String kFieldHead("<#Field("), kPlaceholderTail(")#>"), kCompanyPlaceholder("<#(CURRENTCOMPANY)#>");

// The field a whole "<#Field(Name)#>" value names (blanks around it allowed); empty when Value is not one.
QString placeholderField(const QString &Value)
{
    // The name is cut out by length: "<#Field(Code)#>" has 15 characters, less 8 for the head and
    // 3 for the tail leaves 4, "Code". The head ends in "(" and the tail starts with ")", so the
    // two cannot overlap and the length is never negative. The head is compared with regard to
    // case.
    const QString v = Value.trimmed();
    if (!v.startsWith(kFieldHead) || !v.endsWith(kPlaceholderTail)) return QString();
    const QString name = v.mid(kFieldHead.size(), v.size() - kFieldHead.size() - kPlaceholderTail.size());
    // The name must be a plain identifier, so "<#Field()#>" and "<#Field(A B)#>" give an empty
    // result, which callers read as "not a field placeholder".
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch() ? name : QString();
}

bool isCompanyPlaceholder(const QString &Value)
{
    // Unlike the field placeholder, this one is accepted in any case.
    return Value.trimmed().compare(kCompanyPlaceholder, Qt::CaseInsensitive) == 0;
}

// Why a value of a command row is no sound value: empty when it is a literal without "<#" or a whole known
// placeholder (whose field, when Fields is given, is one of them).
QString valueFault(const QString &Value, const QStringList *Fields)
{
    // A literal passes whatever it holds as long as "<#" is not in it. Once "<#" appears, the
    // whole value has to be one placeholder: "No. <#Field(Code)#>" is a fault, since placeholders
    // are not replaced inside longer text.
    if (!Value.contains(QLatin1String("<#"))) return QString();
    if (isCompanyPlaceholder(Value)) return QString();
    const QString name = placeholderField(Value);
    if (name.isEmpty())
        return QStringLiteral("\"%1\" is no placeholder <#Field(Name)#> or <#(CURRENTCOMPANY)#>").arg(Value);
    // With Fields null the name is not checked here; a field that does not exist then shows only
    // when resolvedValue looks it up.
    if (Fields && !Fields->contains(name, Qt::CaseInsensitive))
        return QStringLiteral("the placeholder names no field of the dataset: %1").arg(name);
    return QString();
}

// Why a command row's compact filter text is malformed; empty when it is sound (or empty).
QString filterFault(const QString &Text, const QStringList *Fields)
{
    // Checks the form field,operator,value, row by row, the rows being joined by "&" or "|". In
    // "(Code,=,5,)&Name,LIKE,A" the first row loses its "(" and splits into Code, =, 5 and ")",
    // the last into three parts that get an empty fourth: one opening and one closing bracket, so
    // the text is sound.
    if (Text.trimmed().isEmpty()) return QString();
    static const QStringList operators = {QStringLiteral("="),    QStringLiteral("<>"), QStringLiteral("<"),
                                          QStringLiteral(">"),    QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("IS NOT")};
    static const QRegularExpression separator(QStringLiteral("[&|]"));
    // The text is split before anything else is read and knows no quoting, so a value cannot
    // contain "&" or "|". A comma in a value gives the row a fifth part and is refused below.
    const QStringList rows = Text.split(separator);
    int opening = 0, closing = 0;
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows[i].trimmed();
        // Opening brackets are taken off before the split at the commas; otherwise they would
        // become part of the field name.
        while (row.startsWith(u'(')) {
            ++opening;
            row = row.mid(1).trimmed();
        }
        QStringList parts = row.split(u',');
        const bool last = i == rows.size() - 1;
        // field, operator, value, then what follows the value's ",": closing brackets only. The last row may
        // leave out its final ",".
        if (last && parts.size() == 3) parts << QString();
        // A closing bracket counts only after the value's comma. The last row "(Code,=,5)" has
        // three parts, so its bracket stays in the value "5)" and the text is refused with 1
        // opening and 0 closing brackets.
        if (parts.size() != 4)
            return QStringLiteral("row %1 is not field,operator,value,: \"%2\"").arg(i + 1).arg(rows[i]);
        const QString tail = parts[3].trimmed();
        for (QChar c : tail) {
            if (c != u')') return QStringLiteral("row %1 has \"%2\" after its value").arg(i + 1).arg(tail);
            ++closing;
        }
        if (parts[0].trimmed().isEmpty()) return QStringLiteral("row %1 names no field").arg(i + 1);
        // Blanks are squeezed and case is ignored, so "is  not" passes as IS NOT.
        if (!operators.contains(parts[1].simplified().toUpper()))
            return QStringLiteral("row %1 has the operator \"%2\", which is not allowed").arg(i + 1).arg(parts[1]);
        if (const QString f = valueFault(parts[2], Fields); !f.isEmpty())
            return QStringLiteral("row %1: %2").arg(i + 1).arg(f);
    }
    if (opening != closing) return QStringLiteral("%1 opening and %2 closing brackets").arg(opening).arg(closing);
    return QString();
}

// The value a placeholder of a command row stands for in the current record of DataSet: a date as "yyyymmdd"
// text, a Null as Null, anything else as the field's value. Values that are no field placeholder stay as text.
Variant resolvedValue(const QString &Value, TDataSet *DataSet, const QString &Where)
{
    // The company placeholder is no field placeholder either, so it leaves here unchanged as text.
    const QString name = placeholderField(Value);
    if (name.isEmpty()) return Variant(Value);
    // A missing or closed dataset is treated like an unknown field: both raise, and no request is
    // made with a value left out.
    TField *f = DataSet && DataSet->Active() ? DataSet->FindField(name) : nullptr;
    if (!f) throw EScreenDeclError(QString("no field %1 for the placeholder in \"%2\"").arg(name, Where));
    if (f->IsNull()) return Variant::Null();
    switch (f->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return Variant(FormatDateTime(QStringLiteral("yyyymmdd"), f->AsDateTime()));
    default:
        return f->Value();
    }
}

// The filter rows of a command row's text, each field placeholder replaced by its value.
Variant resolvedFilter(const QString &Text, TDataSet *DataSet)
{
    // An empty text means no filter and gives Null, not an empty array, so callers can tell it
    // from rows.
    if (Text.trimmed().isEmpty()) return Variant::Null();
    Variant rows = BuildFilterFromStr(Text);
    if (!VarIsArray(rows)) throw EScreenDeclError(QString("the filter \"%1\" gives no rows").arg(Text));
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        Variant row = rows[i];
        const int lo = VarArrayLowBound(row);
        // A row holds field, operator and value from its low bound on, so the value is at lo + 2.
        // Values that are no placeholder come back as text too: 5 becomes "5". The changed row is
        // then stored in rows again, so the result does not depend on whether row shares its data
        // with the array.
        row[lo + 2] = resolvedValue(VarToStr(row[lo + 2]), DataSet, Text);
        rows[i] = row;
    }
    return rows;
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// The list of declarations

namespace {
// The registered declarations in the order of their construction. The pointers are not owned: each
// declaration adds and removes itself.
struct TDeclList {
    QList<const TScreenDeclaration *> Items;
};
TDeclList &declList()
{
    // A static inside a function is made at its first use, so declarations at namespace scope can
    // register whatever order the source files are initialised in. It is complete before the first
    // declaration's constructor ends, and so it outlives that declaration, whose destructor still
    // needs it.
    static TDeclList list;
    return list;
}
}

// Class gives the name under which the declaration is looked up. With Register false it stays out
// of the list and takes effect only when it is passed to ApplyScreenDeclaration itself.
TScreenDeclaration::TScreenDeclaration(const std::type_info &Class, const char *Text,
                                       std::initializer_list<TScreenHandler> Handlers, bool Register)
    : FClassName(TComponent::ClassNameOf(Class)), FText(Text), FHandlers(Handlers), FRegistered(Register)
{
    if (FRegistered) declList().Items.append(this);
}

TScreenDeclaration::~TScreenDeclaration()
{
    // A declaration can end before the program does, for example with the library it is in; its
    // pointer must leave the list then, or the next lookup would read freed memory.
    if (FRegistered) declList().Items.removeAll(this);
}

const TScreenDeclaration *FindScreenDeclaration(const QString &ClassName)
{
    // The name is compared exactly, and the first one registered wins when a class has several
    // declarations. Null is an ordinary result: many classes in a form's ancestry have no
    // declaration, and the callers pass over them.
    for (const TScreenDeclaration *d : declList().Items)
        if (d->ClassName() == ClassName) return d;
    return nullptr;
}

QStringList DeclaredScreenClasses()
{
    QStringList names;
    for (const TScreenDeclaration *d : declList().Items) names << d->ClassName();
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Component classes by name

TComponent *CreateDeclaredComponent(const QString &ClassName, TComponent *Owner)
{
    // The declaration vocabulary is asked first, so its class wins over a registered class of the
    // same name. Null means that neither knows the name; the caller reports it with its line.
    if (TComponent *c = CreateDeclClass(ClassName, Owner)) return c;
    if (const TComponentClass *c = GetClass(ClassName)) return c->Create(Owner);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading statements

namespace {
// One word of a statement. Caption="My list" gives the Key Caption and the Text My list with
// Quoted set; a plain word such as pnlClient has only a Text.
struct TToken {
    QString Key;    // the part before "=" of a Key=Value token; empty for a plain word
    QString Text;   // the word, or the value; unquoted
    bool Quoted = false;
};

[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw EScreenDeclError(where + ": " + what);
}

// Splits at blanks outside quotes. The line: object edA: TDBEdit in pnlTop Width=50 gives the
// words object, edA:, TDBEdit, in and pnlTop, then a token with Key Width and Text 50. A line that
// is not blank gives at least one token, which statement() relies on when it reads the first.
QList<TToken> tokenize(const QString &line, const QString &where)
{
    QList<TToken> out;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && line[i].isSpace()) ++i;
        if (i >= n) break;
        TToken t;
        QString cur;
        bool inQuote = false;
        for (; i < n; ++i) {
            const QChar c = line[i];
            if (inQuote) {
                if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    cur += line[++i];
                else if (c == '"')
                    inQuote = false;
                else
                    cur += c;
                continue;
            }
            if (c.isSpace()) break;
            if (c == '"') {
                // A quote may open a word or stand in a value after Key=, but not follow the
                // letters of a plain word: ab"c" is refused, while Caption=A"b c" gives Ab c. An
                // empty pair of quotes still makes a token, with an empty Text.
                if (!cur.isEmpty() && t.Key.isEmpty()) fail(where, "a quote inside a word: " + line);
                inQuote = true;
                t.Quoted = true;
            } else if (c == '=' && t.Key.isEmpty() && !t.Quoted) {
                // Only the first "=" outside quotes ends the key; later ones belong to the value.
                // So defaults=Kind=3;Sum=0 gives the Key defaults and the Text Kind=3;Sum=0.
                t.Key = cur;
                cur.clear();
                if (t.Key.isEmpty()) fail(where, "\"=\" without a name");
            } else {
                cur += c;
            }
        }
        if (inQuote) fail(where, "a quoted value is not closed");
        t.Text = cur;
        out << t;
    }
    return out;
}

int intOf(const QString &v, const QString &where)
{
    // Text beyond the range of int fails the same way as text that is no number. Zero and negative
    // numbers pass.
    bool ok = false;
    const int r = v.toInt(&ok);
    if (!ok) fail(where, "not a whole number: " + v);
    return r;
}
}

// ---------------------------------------------------------------------------------------------------------------
// Applying a declaration

class TScreenDeclApplier {
public:
    // Each declaration gets an applier of its own, so the current page, section and data source do
    // not carry over from an ancestor's declaration; what must carry over is kept in the
    // TScreenDeclared. FDeclared is null for a form that is not one: components are still built
    // then, but nothing is recorded and command rows are refused.
    TScreenDeclApplier(TCustomForm *Form, const TScreenDeclaration &Decl)
        : FForm(Form), FDecl(Decl), FDeclared(dynamic_cast<TScreenDeclared *>(Form))
    {}
    void Run();
    // Fills the screen's TDeclared members with their components; raises when one is missing or of another class.
    static void BindParts(TCustomForm *Form);
    // Refuses a screen of a descendant class whose ancestor's handler table holds a non-virtual handler.
    static void CheckVirtualHandlers(TCustomForm *Form, const TScreenDeclaration &Ancestor);

private:
    // Layout of editor lines.
    static constexpr int LabelLeft = 8, EditorLeft = 170, RowTop = 8, SectionTitle = 18, SectionGap = 8;
    static constexpr int CheckBoxIndent = 28;   // a check box's box and the gap before its caption, with a margin

    TCustomForm *FForm;
    const TScreenDeclaration &FDecl;
    TScreenDeclared *FDeclared;
    // The class and line of the statement being applied, set by Run before each one; the faults
    // raised by the statement methods start with it.
    QString FWhere;
    // Current layout target.
    TWinControl *FPage = nullptr;
    // The open section, or null. While it is set, field lines go into its box and FPage is the
    // page that holds the box.
    TGroupBox *FSection = nullptr;
    // The top of the next line for each parent. An entry of 0 means nothing was laid there yet,
    // and firstTop then gives the start.
    QHash<TWinControl *, int> FNextTop;
    TDataSource *FSource = nullptr;
    // The names given by fields= and whether there was such a list. The flag keeps "no list",
    // where no name is checked, apart from an empty list, where every name is refused.
    QStringList FDataSetFields;
    bool FDataSetChecked = false;

    TComponent *component(const QString &name) const
    {
        // "self" stands for the form, so on self.<Event> and set self reach the form's own events
        // and properties.
        if (name == QLatin1String("self")) return FForm;
        TComponent *c = FForm->FindComponent(name);
        if (!c) fail(FWhere, "no component " + name);
        return c;
    }
    void statement(const QList<TToken> &t);
    void object(const QList<TToken> &t);
    void set(const QList<TToken> &t);
    void on(const QList<TToken> &t);
    void dataset(const QList<TToken> &t);
    void tab(const QList<TToken> &t);
    void section(const QList<TToken> &t);
    void field(const QList<TToken> &t);
    void command(const QList<TToken> &t);
    void setProperty(TComponent *c, const QString &name, const QString &value);
    void bind(TComponent *c, const QString &event, const QString &handler);
    void place(TComponent *c, TComponent *parent);
    TWinControl *layoutParent();
    QString freeName(const QString &base) const;
    int firstTop(TWinControl *page) const;
    TWinControl *FLastEditor = nullptr;   // the editor of the last field line (Beside=1 places the next one by it)
    // The field lines laid out, by the page (or panel) whose label column they share.
    struct TLaidLine {
        // Page is always the page or panel, also when the editor sits in a section's box, so that
        // lines inside and outside sections are widened together. Label is null for check boxes
        // and for editors placed with Beside=1.
        TWinControl *Page;
        TGroupBox *Section;
        TLabel *Label;
        TWinControl *Editor;
    };
    QList<TLaidLine> FLaid;
    QList<TWinControl *> FPlacedByHand;   // pages with a field line given its own Left
    void widenLabelColumns();
    void requirePlain(const TToken &t, const char *what)
    {
        if (!t.Key.isEmpty()) fail(FWhere, QString("expected %1, found %2=").arg(what, t.Key));
    }
};

void TScreenDeclApplier::Run()
{
    const QStringList lines = QString::fromUtf8(FDecl.Text() ? FDecl.Text() : "").split('\n');
    if (FDeclared) FDeclared->FDeclaredForm = FForm;
    // A dataset already known is kept, for example the one an ancestor's declaration chose.
    // Otherwise a cdsMaster that exists by now serves field lines that have no dataset statement
    // before them.
    if (FDeclared && !FDeclared->FDeclaredDataSet)
        FDeclared->FDeclaredDataSet = dynamic_cast<TDataSet *>(FForm->FindComponent("cdsMaster"));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Set before continuation lines are joined, so a fault in a long statement names the line
        // it starts on, counted from 1.
        FWhere = QString("%1, line %2").arg(FDecl.ClassName()).arg(i + 1);
        // A statement goes on on the next line after a closing " \"; a quoted value that ends the line and one
        // that starts the next are one value.
        while (line.endsWith(QLatin1String(" \\")) && i + 1 < lines.size()) {
            line = line.chopped(1).trimmed();
            const QString next = lines[++i].trimmed();
            if (line.endsWith('"') && next.startsWith('"'))
                line = line.chopped(1) + next.mid(1);
            else
                line += ' ' + next;
        }
        statement(tokenize(line, FWhere));
    }
    // Runs after all statements, since the shift of a page depends on its longest label and on the
    // controls placed on it.
    widenLabelColumns();
    // A declaration that makes the screen's cdsMaster itself reads its placeholders from it.
    if (FDeclared && !FDeclared->FDeclaredDataSet)
        FDeclared->FDeclaredDataSet = dynamic_cast<TDataSet *>(FForm->FindComponent("cdsMaster"));
}

void TScreenDeclApplier::statement(const QList<TToken> &t)
{
    requirePlain(t[0], "a statement");
    const QString &kw = t[0].Text;
    if (kw == QLatin1String("object"))
        object(t);
    else if (kw == QLatin1String("set"))
        set(t);
    else if (kw == QLatin1String("on"))
        on(t);
    else if (kw == QLatin1String("dataset"))
        dataset(t);
    else if (kw == QLatin1String("tab"))
        tab(t);
    else if (kw == QLatin1String("section"))
        section(t);
    else if (kw == QLatin1String("field"))
        field(t);
    else if (kw == QLatin1String("command"))
        command(t);
    else
        fail(FWhere, "unknown statement " + kw);
}

void TScreenDeclApplier::place(TComponent *c, TComponent *parent)
{
    // The kind of component decides how it is attached, and the order of the tests matters: a tab
    // sheet put into a pager must be caught before the general control case, as it becomes a page
    // there and not just a child. A tab sheet put anywhere else is treated as an ordinary control.
    if (auto *item = dynamic_cast<TMenuItem *>(c)) {
        if (auto *menu = dynamic_cast<TMenu *>(parent))
            menu->Items()->Add(item);
        else if (auto *up = dynamic_cast<TMenuItem *>(parent))
            up->Add(item);
        else
            fail(FWhere, "a menu item goes into a menu or menu item");
    } else if (auto *action = dynamic_cast<TCustomAction *>(c)) {
        auto *list = dynamic_cast<TActionList *>(parent);
        if (!list) fail(FWhere, "an action goes into an action list");
        action->SetActionList(list);
    } else if (auto *sheet = dynamic_cast<TTabSheet *>(c); sheet && dynamic_cast<TPageControl *>(parent)) {
        sheet->SetPageControl(static_cast<TPageControl *>(parent));
    } else if (auto *control = dynamic_cast<TControl *>(c)) {
        auto *wc = dynamic_cast<TWinControl *>(parent);
        if (!wc) fail(FWhere, "a control goes into a windowed control");
        control->SetParent(wc);
    } else {
        fail(FWhere, c->Name() + " takes no parent");
    }
}

void TScreenDeclApplier::object(const QList<TToken> &t)
{
    // object <Name>: <Class> [in <Parent>] [Prop=Value]...
    if (t.size() < 3 || !t[1].Text.endsWith(':')) fail(FWhere, "expected: object <Name>: <Class>");
    const QString name = t[1].Text.chopped(1);
    // This also covers components made by the form's class or by an ancestor's declaration: a
    // descendant changes those with set and cannot declare them again.
    if (FForm->FindComponent(name)) fail(FWhere, "a component " + name + " exists already (use set)");
    requirePlain(t[2], "a class name");
    TComponent *c = CreateDeclaredComponent(t[2].Text, FForm);
    if (!c) fail(FWhere, "unknown component class " + t[2].Text);
    // The key is in lower case, as BindParts looks it up; it lets a wrong class be reported with
    // the line that made the component.
    if (FDeclared) FDeclared->FMadeAt.insert(name.toLower(), FWhere);
    try {
        c->SetName(name);
    } catch (const Exception &e) {
        // A component whose name is refused is freed at once, so it does not stay on the form
        // without a name; the message is raised again with the line in front.
        FreeComponentNow(c);
        fail(FWhere, e.Message());
    }
    int i = 3;
    // "in" counts only right after the class name. Without it a control goes onto the form itself,
    // while menu items, actions and other components get no parent. The parent is set before the
    // properties, which follow in the order written.
    if (i + 1 < t.size() && t[i].Key.isEmpty() && t[i].Text == QLatin1String("in")) {
        place(c, component(t[i + 1].Text));
        i += 2;
    } else if (auto *control = dynamic_cast<TControl *>(c)) {
        control->SetParent(FForm);
    }
    for (; i < t.size(); ++i) {
        if (t[i].Key.isEmpty()) fail(FWhere, "expected Property=Value, found " + t[i].Text);
        setProperty(c, t[i].Key, t[i].Text);
    }
}

void TScreenDeclApplier::set(const QList<TToken> &t)
{
    if (t.size() < 3) fail(FWhere, "expected: set <Name> Property=Value...");
    // Reaches whatever the form owns at this point, whether made in code, by an ancestor's
    // declaration or by an earlier line. The component must exist already, so the order of the
    // lines matters.
    TComponent *c = component(t[1].Text);
    for (int i = 2; i < t.size(); ++i) {
        if (t[i].Key.isEmpty()) fail(FWhere, "expected Property=Value, found " + t[i].Text);
        setProperty(c, t[i].Key, t[i].Text);
    }
}

void TScreenDeclApplier::on(const QList<TToken> &t)
{
    if (t.size() != 3 || !t[1].Text.contains('.')) fail(FWhere, "expected: on <Name>.<Event> <Handler>");
    // The event is what follows the last dot: btnOk.OnClick splits at 5 into btnOk and OnClick.
    const int dot = int(t[1].Text.lastIndexOf('.'));
    bind(component(t[1].Text.left(dot)), t[1].Text.mid(dot + 1), t[2].Text);
}

void TScreenDeclApplier::bind(TComponent *c, const QString &event, const QString &handler)
{
    // Ties an event to a handler looked up by name, first in the handler tables of the class chain
    // and then among the command rows. A coded handler therefore wins over a command row's handler
    // of the same name.
    const TDeclEventSlot slot = DeclEventSlot(c, event);
    if (!slot.Slot) fail(FWhere, QString("%1 (%2) has no event %3").arg(c->Name(), c->ClassName(), event));
    // The screen's own table first, then its ancestors' tables.
    QStringList chain{FForm->ClassName()};
    chain << FForm->ClassParents();
    for (const QString &cls : chain) {
        const TScreenDeclaration *d = FindScreenDeclaration(cls);
        if (&FDecl != d && cls == FDecl.ClassName()) d = &FDecl;   // a free-standing declaration
        if (!d) continue;
        for (const TScreenHandler &h : d->Handlers()) {
            if (handler != QLatin1String(h.Name)) continue;
            // The first entry with the name decides. If its type does not fit the event, that is a
            // fault, and the search does not go on to an ancestor's entry of the same name.
            if (!h.Bind(FForm, slot.Slot, *slot.Type))
                fail(FWhere, QString("handler %1 does not fit %2.%3").arg(handler, c->Name(), event));
            return;
        }
    }
    // The handlers the command rows give.
    if (FDeclared) {
        // CommandRow also matches action names, hence the second test: only a handler name may be
        // bound here. The row must have been recorded before, so an on line naming it comes after
        // its command line.
        if (const TCommandRow *row = FDeclared->CommandRow(handler); row && row->Handler == handler) {
            if (*slot.Type != typeid(TNotifyEvent))
                fail(FWhere, QString("handler %1 does not fit %2.%3").arg(handler, c->Name(), event));
            TScreenDeclared *screen = FDeclared;
            // The action's name is copied because row points into a list that later command lines
            // change. The row is looked up again at each run, so when a descendant replaces it,
            // the binding an ancestor made runs the new row.
            const QString action = row->Action;
            *static_cast<TNotifyEvent *>(slot.Slot) =
                TNotifyEvent([screen, action](TObject *) { screen->RunCommand(action); });
            return;
        }
    }
    fail(FWhere, "no handler " + handler);
}

void TScreenDeclApplier::setProperty(TComponent *c, const QString &name, const QString &v)
{
    // A value of this declaration: its faults name the class and line, its component names are the screen's.
    class TValue final : public TDeclValue {
    public:
        TValue(const QString &Text, const TScreenDeclApplier &Applier) : TDeclValue(Text), FApplier(Applier) {}
        [[noreturn]] void Fail(const QString &What) const override { fail(FApplier.FWhere, What); }
        TComponent *Component(const QString &Name) const override { return FApplier.component(Name); }

    private:
        const TScreenDeclApplier &FApplier;
    };
    // A false result means only that the property is unknown. A bad value is raised through
    // TValue::Fail from inside the call, with the class and line.
    if (!SetDeclProperty(c, name, TValue(v, *this)))
        fail(FWhere, QString("%1 (%2) has no property %3").arg(c->Name(), c->ClassName(), name));
}

void TScreenDeclApplier::dataset(const QList<TToken> &t)
{
    if (t.size() < 2 || t.size() > 3) fail(FWhere, "expected: dataset <Name> [fields=A,B,...]");
    auto *ds = dynamic_cast<TDataSet *>(component(t[1].Text));
    if (!ds) fail(FWhere, t[1].Text + " is no dataset");
    // The first data source of the form that already serves the dataset is used again, so several
    // dataset statements for one dataset do not pile up sources. A new one is made only when none
    // is found.
    FSource = nullptr;
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        if (auto *src = dynamic_cast<TDataSource *>(FForm->Components(i)); src && src->DataSet() == ds) {
            FSource = src;
            break;
        }
    if (!FSource) {
        FSource = new TDataSource(FForm, ds);
        // A leading cds is dropped: cdsMaster gives dsMaster, while Orders gives dsOrders.
        FSource->SetName(freeName("ds" + ds->Name().mid(ds->Name().startsWith("cds") ? 3 : 0)));
    }
    FDataSetFields.clear();
    FDataSetChecked = false;
    if (t.size() == 3) {
        if (t[2].Key != QLatin1String("fields")) fail(FWhere, "expected fields=A,B,...");
        FDataSetFields = t[2].Text.split(',', Qt::SkipEmptyParts);
        FDataSetChecked = true;
    }
    // The last dataset statement applied also decides which record the placeholders of the command
    // rows are read from and whether rows with needs=record are enabled.
    if (FDeclared) FDeclared->FDeclaredDataSet = ds;
}

void TScreenDeclApplier::tab(const QList<TToken> &t)
{
    if (t.size() != 4) fail(FWhere, "expected: tab <Pager> <Name> \"<Caption>\"");
    auto *pager = dynamic_cast<TPageControl *>(component(t[1].Text));
    if (!pager) fail(FWhere, t[1].Text + " is no pager");
    // A page that exists already is used again with a new caption, so a descendant can add lines
    // to a page of its ancestor.
    TTabSheet *sheet = dynamic_cast<TTabSheet *>(FForm->FindComponent(t[2].Text));
    if (!sheet) {
        // The page class has to go with the pager class: an office pager gets an office page.
        sheet = dynamic_cast<TAdvOfficePager *>(pager) ? new TAdvOfficePage(FForm) : new TTabSheet(FForm);
        sheet->SetName(t[2].Text);
        sheet->SetPageControl(pager);
        if (!pager->ActivePage()) pager->SetActivePage(sheet);
    } else if (sheet->PageControl() != pager) {
        fail(FWhere, t[2].Text + " is a page of another pager");
    }
    sheet->SetCaption(t[3].Text);
    FPage = sheet;
    // A new tab closes the open section; the next field line goes straight onto the page.
    FSection = nullptr;
}

void TScreenDeclApplier::section(const QList<TToken> &t)
{
    if (t.size() != 2) fail(FWhere, "expected: section \"<Caption>\"");
    // Sections do not nest: FPage is set whenever one is open, so a new box goes onto the page
    // beside the old one and never inside it.
    TWinControl *page = FPage ? FPage : layoutParent();
    FSection = nullptr;
    // The reference is valid only until the next insertion into FNextTop, which may move the
    // entries; that is why top is not used after the box gets its own entry below.
    int &top = FNextTop[page];
    if (!top) top = firstTop(page);
    auto *box = new TGroupBox(FForm);
    box->SetName(freeName("gb" + QString::number(FForm->ComponentCount())));
    box->SetParent(page);
    box->SetCaption(t[1].Text);
    // Starts 510 wide and 26 high; field() makes the box grow with each line laid in it. The first
    // line inside goes 18 below its top edge, clear of the caption.
    box->SetBounds(LabelLeft, top, EditorLeft + 340, SectionTitle + SectionGap);
    FNextTop[box] = SectionTitle;
    FSection = box;
    FPage = page;
}

TWinControl *TScreenDeclApplier::layoutParent()
{
    // From the innermost target outwards: the open section, the current page, a panel named
    // pnlClient if the form has one, else the form.
    if (FSection) return FSection;
    if (FPage) return FPage;
    if (auto *p = dynamic_cast<TWinControl *>(FForm->FindComponent("pnlClient"))) return p;
    return FForm;
}

// Where the first line a declaration lays on a page goes: under the lines an ancestor's declaration laid there
// (a descendant adds to its ancestor's page), else at the top.
int TScreenDeclApplier::firstTop(TWinControl *page) const
{
    // Takes the lowest edge among the recorded editors of the page. An editor in a section counts
    // by the bottom of its box, since its own Top is measured inside the box. With the lowest
    // editor at 34 and 21 high, the new line starts at 34 + 21 + 8 = 63.
    int bottom = 0;
    if (FDeclared)
        for (const TFieldLine &line : std::as_const(FDeclared->FFieldLines)) {
            const auto *editor = dynamic_cast<const TControl *>(line.Editor);
            if (!editor) continue;
            const TControl *c = editor;
            if (c->Parent() != page && dynamic_cast<TGroupBox *>(c->Parent()) && c->Parent()->Parent() == page)
                c = c->Parent();
            if (c->Parent() == page) bottom = qMax(bottom, c->Top() + c->Height());
        }
    return bottom ? bottom + SectionGap : RowTop;
}

QString TScreenDeclApplier::freeName(const QString &base) const
{
    // Tries the base name, then base2, base3 and so on, so a second line for the field Code gets
    // edCode2.
    QString name = base;
    for (int i = 2; FForm->FindComponent(name); ++i) name = base + QString::number(i);
    return name;
}

void TScreenDeclApplier::field(const QList<TToken> &t)
{
    // field <Field> "<Label>" <kind> [Prop=Value]...
    if (t.size() < 4) fail(FWhere, "expected: field <Field> \"<Label>\" <kind>");
    const QString fieldName = t[1].Text, kind = t[3].Text;
    if (!FSource) {
        auto *ds = FDeclared ? FDeclared->FDeclaredDataSet : nullptr;
        if (!ds) fail(FWhere, "a field line needs a dataset statement (or a cdsMaster)");
        // Without a dataset statement the line acts as if one naming the known dataset stood
        // before it, so the data source is found or made in one place.
        dataset({TToken{{}, "dataset"}, TToken{{}, ds->Name()}});
    }
    if (FDataSetChecked && !FDataSetFields.contains(fieldName, Qt::CaseInsensitive))
        fail(FWhere, QString("%1 has no field %2").arg(FSource->DataSet()->Name(), fieldName));
    TWinControl *parent = layoutParent();
    int &top = FNextTop[parent];
    if (!top) top = firstTop(parent);

    TWinControl *editor = nullptr;
    int width = 200, height = 21;
    // A selector is built exactly like an edit here; its kind is kept in the recorded field line,
    // where other code can tell the two apart.
    if (kind == QLatin1String("edit") || kind == QLatin1String("selector")) {
        auto *e = new TDBEdit(FForm);
        e->SetDataSource(FSource);
        e->SetDataField(fieldName);
        editor = e;
    } else if (kind == QLatin1String("date") || kind == QLatin1String("number")) {
        auto *e = new TDBEdit(FForm);
        e->SetDataSource(FSource);
        e->SetDataField(fieldName);
        editor = e;
        width = 110;
    } else if (kind == QLatin1String("memo")) {
        auto *e = new TDBMemo(FForm);
        e->SetDataSource(FSource);
        e->SetDataField(fieldName);
        editor = e;
        width = 320;
        height = 54;
    } else if (kind == QLatin1String("check")) {
        auto *e = new TDBCheckBox(FForm);
        e->SetDataSource(FSource);
        e->SetDataField(fieldName);
        e->SetCaption(t[2].Text);
        editor = e;
    } else if (kind == QLatin1String("combo")) {
        auto *e = new TDBComboBox(FForm);
        e->SetDataSource(FSource);
        e->SetDataField(fieldName);
        editor = e;
    } else {
        fail(FWhere, "unknown field kind " + kind);
    }
    // The name follows from the field, so later set and on lines can address the editor as
    // ed<Field>.
    editor->SetName(freeName("ed" + fieldName));
    if (FDeclared) FDeclared->FMadeAt.insert(editor->Name().toLower(), FWhere);
    editor->SetParent(parent);
    editor->SetTabStop(true);
    // Editors line up across the page: inside a section the column moves by the section's own offset.
    const int editorLeft = FSection ? EditorLeft - FSection->Left() : EditorLeft;
    // A check box holds its caption: it is as wide as the caption with the box before it needs.
    if (auto *box = dynamic_cast<TDBCheckBox *>(editor))
        width = qMax(width, UIService()->TextWidth(box->Caption(), *box->Font()) + CheckBoxIndent);
    editor->SetBounds(editorLeft, top, width, height);
    // Beside=1: the editor goes on the previous line, right of the previous editor and without a label of its own
    // (a code's name beside the code); the next line stays where the previous line left it.
    bool beside = false;
    // Beside is read ahead of the other properties because it decides on the position and on
    // whether a label is made; the property loop below skips it.
    for (int i = 4; i < t.size(); ++i)
        if (t[i].Key == QLatin1String("Beside")) beside = t[i].Text == QLatin1String("1");
    // The previous editor counts only when it has the same parent. After a new tab or section
    // there is none to stand beside, and Beside=1 is a fault.
    TWinControl *previous = beside && FLastEditor && FLastEditor->Parent() == parent ? FLastEditor : nullptr;
    if (beside && !previous) fail(FWhere, "Beside=1 needs a field line before it on the same page or section");
    if (previous) editor->SetBounds(previous->Left() + previous->Width() + 6, previous->Top(), width, height);
    TLabel *label = nullptr;
    if (kind != QLatin1String("check") && !previous) {
        label = new TLabel(FForm);
        label->SetName(freeName("lbl" + fieldName));
        label->SetParent(parent);
        label->SetCaption(t[2].Text);
        // On a page the label is 170 - 8 - 6 = 156 wide. In a section at Left 8 the editor column
        // is 162 and the label 148, so the editors still line up at 170 on the page.
        label->SetBounds(LabelLeft, top + 3, editorLeft - LabelLeft - 6, 15);
        label->SetFocusControl(editor);
    }
    for (int i = 4; i < t.size(); ++i) {
        if (t[i].Key.isEmpty()) fail(FWhere, "expected Property=Value, found " + t[i].Text);
        if (t[i].Key == QLatin1String("Beside")) continue;
        // An explicit Left marks the whole page as arranged by hand, and widenLabelColumns leaves
        // it alone. For a line in a section it is the page holding the box that is marked.
        if (t[i].Key == QLatin1String("Left")) FPlacedByHand.append(FSection ? FPage : parent);
        setProperty(editor, t[i].Key, t[i].Text);
    }
    // Taken after the properties were applied, so a Height or Top given on the line moves the next
    // one: from top 8 an edit of height 21 leads to 34. An editor placed beside another does not
    // move it, even when it is taller.
    if (!previous) top = editor->Top() + editor->Height() + 5;
    FLastEditor = editor;
    // A section is as wide as its widest editor: none is cut off by the section's frame.
    if (FSection) FSection->SetWidth(qMax(FSection->Width(), editor->Left() + editor->Width() + LabelLeft));
    // The first edit in a section ends at 18 + 21 + 5 = 44, which makes the box 52 high. The
    // page's next line is then kept below the growing box: with the box at 8 it goes to 8 + 52 + 8
    // = 68.
    if (FSection) FSection->SetHeight(qMax(FSection->Height(), top + SectionGap));
    if (FSection) FNextTop[FPage] = FSection->Top() + FSection->Height() + SectionGap;
    if (FDeclared) FDeclared->FFieldLines.append(TFieldLine{fieldName, kind, label, editor, t[2].Text});
    FLaid.append(TLaidLine{FSection ? FPage : parent, FSection, label, editor});
}

void TScreenDeclApplier::widenLabelColumns()
{
    // A label longer than the label column would be cut off: the editors of its page move right by what the
    // longest label of the page needs, so the page's labels are read whole and its editors still line up. A page
    // with a field line given its own Left, or with controls placed by hand inside its sections, keeps its design.
    // Controls placed by hand on the page itself keep it only where the widened sections would reach over them.
    QList<TWinControl *> pages;
    for (const TLaidLine &l : std::as_const(FLaid))
        if (!pages.contains(l.Page)) pages.append(l.Page);
    // Whatever this declaration laid out itself. Lines of an ancestor's declaration are not in
    // FLaid, so on a shared page they count as placed by hand and can only hold the widening back.
    QSet<const TControl *> laid;
    for (const TLaidLine &l : std::as_const(FLaid)) {
        laid.insert(l.Editor);
        if (l.Label) laid.insert(l.Label);
        if (l.Section) laid.insert(l.Section);
    }
    auto byHand = [&](TWinControl *holder) {
        QList<TControl *> found;
        for (int i = 0; i < holder->ControlCount(); ++i) {
            TControl *c = holder->Controls(i);
            // Controls aligned to the top or bottom are left out, as their place comes from the
            // alignment and not from coordinates chosen by hand.
            if (c && !laid.contains(c) && c->Align() != alTop && c->Align() != alBottom) found.append(c);
        }
        return found;
    };
    auto rectOf = [](const TControl *c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
    for (TWinControl *page : std::as_const(pages)) {
        if (FPlacedByHand.contains(page)) continue;
        QList<TGroupBox *> sections;
        bool handInSection = false;
        for (const TLaidLine &l : std::as_const(FLaid))
            if (l.Page == page && l.Section && !sections.contains(l.Section)) {
                sections.append(l.Section);
                handInSection = handInSection || !byHand(l.Section).isEmpty();
            }
        if (handInSection) continue;
        // The largest shortfall on the page counts. A caption 190 wide in a label of 156 lacks 34,
        // so editors at 170 move to 204; in a section, where the label is 148, the same caption
        // lacks 42 and the whole page moves by that.
        int shift = 0;
        for (const TLaidLine &l : std::as_const(FLaid))
            if (l.Page == page && l.Label)
                shift = qMax(shift, UIService()->TextWidth(l.Label->Caption(), *l.Label->Font()) - l.Label->Width());
        if (shift <= 0) continue;
        // A section grows only by what its moved editors need: its width beyond its editors takes the shift first.
        QHash<TGroupBox *, int> sectionWidth;
        // With a shift of 34, a box 510 wide and an edit of 200 at 162 need 404, so the box keeps
        // its width; a memo of 320 needs 162 + 34 + 320 + 8 = 524 and the box grows to that. The
        // right side is evaluated before operator[] makes the entry, so the first line of a
        // section starts from the box's present width.
        for (const TLaidLine &l : std::as_const(FLaid))
            if (l.Page == page && l.Section)
                sectionWidth[l.Section] = qMax(sectionWidth.value(l.Section, l.Section->Width()),
                                               l.Editor->Left() + shift + l.Editor->Width() + LabelLeft);
        // What the page's laid lines cover once widened, in the page's own coordinates.
        QList<QRect> widened;
        for (TGroupBox *box : std::as_const(sections))
            widened.append(QRect(box->Left(), box->Top(), sectionWidth.value(box), box->Height()));
        for (const TLaidLine &l : std::as_const(FLaid))
            if (l.Page == page && !l.Section) widened.append(rectOf(l.Editor).translated(shift, 0));
        bool overlaps = false;
        for (const TControl *c : byHand(page))
            for (const QRect &r : std::as_const(widened)) overlaps = overlaps || r.intersects(rectOf(c));
        // Nothing has been moved up to this point, so a page is either widened as a whole or left
        // just as it was.
        if (overlaps) continue;
        for (const TLaidLine &l : std::as_const(FLaid)) {
            if (l.Page != page) continue;
            // The editor and its label change by the same amount, which keeps the gap between
            // them, and editors placed beside others move along too.
            l.Editor->SetLeft(l.Editor->Left() + shift);
            if (l.Label) l.Label->SetWidth(l.Label->Width() + shift);
        }
        for (TGroupBox *box : std::as_const(sections)) box->SetWidth(sectionWidth.value(box));
    }
}

void TScreenDeclApplier::command(const QList<TToken> &t)
{
    if (t.size() < 4) fail(FWhere, "expected: command <Action> \"<Caption>\" form=<FormID> ...");
    // The rows are kept in the TScreenDeclared, so a form without one has nowhere to record or run
    // them.
    if (!FDeclared) fail(FWhere, "command rows need a screen");
    TCommandRow row;
    row.Action = t[1].Text;
    row.Caption = t[2].Text;
    // The default handler of actOpen is actOpenExecute. If the handler tables have no such name,
    // bind() finds this row and the event opens the form it describes.
    row.Handler = row.Action + "Execute";
    bool hasForm = false;
    QList<QPair<QString, QString>> props;
    for (int i = 3; i < t.size(); ++i) {
        const QString &k = t[i].Key, &v = t[i].Text;
        if (k == QLatin1String("form"))
            row.FormID = intOf(v, FWhere), hasForm = true;
        else if (k == QLatin1String("handler"))
            row.Handler = v;
        else if (k == QLatin1String("options")) {
            row.Options = v.split('|', Qt::SkipEmptyParts);
            // Each option is checked while the screen is built, and so are the filters and
            // defaults below: a misspelt one fails then with its line and not when the command is
            // first used.
            for (const QString &o : row.Options)
                if (ShowOption known; !ShowOptionByName(o.trimmed(), known)) fail(FWhere, "unknown show option " + o);
        } else if (k == QLatin1String("filter"))
            row.Filter = v;
        else if (k == QLatin1String("restrict"))
            row.RestrictFilter = v;
        else if (k == QLatin1String("defaults"))
            row.DefValues = v;
        else if (k == QLatin1String("in"))
            row.Menu = v;
        else if (k == QLatin1String("needs")) {
            if (v != QLatin1String("record")) fail(FWhere, "needs= takes record, not " + v);
            row.NeedsRecord = true;
        } else if (!k.isEmpty())
            props.append({k, v});
        else
            fail(FWhere, "unexpected word " + v);
    }
    if (!hasForm) fail(FWhere, "a command row needs form=<FormID>");
    const QStringList *fields = FDataSetChecked ? &FDataSetFields : nullptr;
    if (const QString f = filterFault(row.Filter, fields); !f.isEmpty()) fail(FWhere, "filter: " + f);
    if (const QString f = filterFault(row.RestrictFilter, fields); !f.isEmpty()) fail(FWhere, "restrict: " + f);
    for (const QString &d : row.DefValues.split(';', Qt::SkipEmptyParts)) {
        // ResolveCommand cuts each entry at its first "=" without testing for it, so this check
        // must stay ahead of recording the row.
        if (!d.contains('=')) fail(FWhere, "a default value is Field=Value: " + d);
        if (const QString f = valueFault(d.mid(d.indexOf('=') + 1), fields); !f.isEmpty())
            fail(FWhere, "defaults: " + f);
    }
    // A descendant's row of the same action replaces the ancestor's.
    auto &rows = FDeclared->FCommandRows;
    // Stepping i back after a removal keeps the row that moved up from being skipped. The new row
    // goes to the end, so a replaced row loses its old place in the order.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].Action == row.Action) rows.removeAt(i--);
    // The row must be in the list before bind() is called below, because the default handler is
    // looked up there.
    rows.append(row);

    // An action that exists already, from the form or an ancestor's declaration, is used again and
    // keeps its action list. A new one goes into the first action list of the form, and alCommands
    // is made only when there is none.
    auto *action = dynamic_cast<TAction *>(FForm->FindComponent(row.Action));
    if (!action) {
        TActionList *list = nullptr;
        for (int i = 0; i < FForm->ComponentCount() && !list; ++i)
            list = dynamic_cast<TActionList *>(FForm->Components(i));
        if (!list) {
            list = new TActionList(FForm);
            list->SetName(freeName("alCommands"));
        }
        action = new TAction(FForm);
        action->SetName(row.Action);
        FDeclared->FMadeAt.insert(row.Action.toLower(), FWhere);
        action->SetActionList(list);
    }
    action->SetCaption(row.Caption);
    for (const auto &p : props) setProperty(action, p.first, p.second);
    // Set after the properties, so for rows with needs=record the current record decides over an
    // Enabled= on the line. UpdateCommandStates sets it anew later.
    if (row.NeedsRecord) action->SetEnabled(FDeclared->HasCurrentRecord());
    bind(action, "OnExecute", row.Handler);
    if (!row.Menu.isEmpty()) {
        TComponent *menu = component(row.Menu);
        // A menu item already made for the action stays where it is, so a descendant's row for the
        // same action does not add a second entry.
        auto *item = dynamic_cast<TMenuItem *>(FForm->FindComponent("mi" + row.Action));
        if (!item) {
            item = new TMenuItem(FForm);
            item->SetName(freeName("mi" + row.Action));
            place(item, menu);
        }
        item->SetAction(action);
    }
}

// ---------------------------------------------------------------------------------------------------------------

void ApplyScreenDeclaration(TCustomForm *Form, const TScreenDeclaration &Declaration)
{
    TScreenDeclApplier(Form, Declaration).Run();
}

void ApplyScreenDeclarations(TCustomForm *Form)
{
    // The chain is turned round to run from the most distant ancestor to the form's own class:
    // each declaration finds the components of its ancestors in place and can change or extend
    // them.
    QStringList chain = Form->ClassParents();
    std::reverse(chain.begin(), chain.end());
    chain << Form->ClassName();
    for (const QString &cls : chain)
        if (const TScreenDeclaration *d = FindScreenDeclaration(cls)) ApplyScreenDeclaration(Form, *d);
    // Only ancestors are checked; the form's own handlers may be non-virtual, as no class below it
    // is being built.
    for (const QString &cls : chain)
        if (const TScreenDeclaration *d = FindScreenDeclaration(cls); d && cls != Form->ClassName())
            TScreenDeclApplier::CheckVirtualHandlers(Form, *d);
    // Comes last, since a member may name a component made by any declaration of the chain.
    TScreenDeclApplier::BindParts(Form);
}

void TScreenDeclApplier::CheckVirtualHandlers(TCustomForm *Form, const TScreenDeclaration &Ancestor)
{
    for (const TScreenHandler &h : Ancestor.Handlers())
        if (!h.Virtual)
            throw EScreenDeclError(QString("%1: the handler %2 of %3 is not virtual, so a handler %2 of %1 would "
                                           "not be called; declare it virtual in %3")
                                       .arg(Form->ClassName(), QString::fromLatin1(h.Name), Ancestor.ClassName()));
}

void TScreenDeclApplier::BindParts(TCustomForm *Form)
{
    auto *declared = dynamic_cast<TScreenDeclared *>(Form);
    if (!declared) return;
    for (TDeclaredPart *p : declared->FParts) {
        // The component is stored only after its class was checked by name, descendants allowed,
        // so a part never points to a component of the wrong class. The message names the line
        // that made the component, or just the form's class when no declaration did.
        const QString name = QString::fromLatin1(p->FName);
        const QString member = QString("the member %1 of %2").arg(name, Form->ClassName());
        TComponent *c = Form->FindComponent(name);
        if (!c) throw EScreenDeclError(QString("%1: no component %2 for %3").arg(Form->ClassName(), name, member));
        if (!c->InheritsFrom(QString::fromLatin1(p->FClassName))) {
            const QString where = declared->FMadeAt.value(name.toLower(), Form->ClassName());
            throw EScreenDeclError(QString("%1: %2 is a %3, but %4 wants a %5")
                                       .arg(where, name, c->ClassName(), member, QString::fromLatin1(p->FClassName)));
        }
        p->FComponent = c;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TScreenDeclared

TScreenDeclared::~TScreenDeclared() = default;

TDeclaredPart::TDeclaredPart(TScreenDeclared *Screen, const char *Name, const char *ClassName)
    : FScreen(Screen), FName(Name), FClassName(ClassName)
{
    // The part enters itself in its screen's list, which BindParts goes through later. The list
    // must exist by then, as it does when the part is a member of a class derived from
    // TScreenDeclared: base classes are built first.
    Screen->FParts.append(this);
}

void TDeclaredPart::EnsureBuilt() const
{
    // The screen is reached as a component by a cast across its base classes. Construction is
    // started only when it has not happened yet and the screen is not being destroyed, so reading
    // a part during destruction does not build the screen again.
    auto *component = dynamic_cast<TComponent *>(FScreen);
    if (component && !component->Constructed() && !component->Destroying()) component->Construct();
}

const TFieldLine *TScreenDeclared::FieldLine(const QString &Field) const
{
    // The first line of the field is returned when it has several. The pointer leads into the list
    // and lasts only until the list changes.
    for (const TFieldLine &l : FFieldLines)
        if (l.Field.compare(Field, Qt::CaseInsensitive) == 0) return &l;
    return nullptr;
}

const TCommandRow *TScreenDeclared::CommandRow(const QString &ActionOrHandler) const
{
    // Either name finds the row, compared with regard to case, so a caller can pass the action or
    // its handler.
    for (const TCommandRow &r : FCommandRows)
        if (r.Action == ActionOrHandler || r.Handler == ActionOrHandler) return &r;
    return nullptr;
}

TCommandRequest TScreenDeclared::ResolveCommand(const TCommandRow &Row) const
{
    TCommandRequest r;
    // Row is a pointer to the caller's row, not a copy; the request must not be used after that
    // row is gone.
    r.Row = &Row;
    r.FormID = Row.FormID;
    r.Options = Row.Options;
    r.Filter = resolvedFilter(Row.Filter, FDeclaredDataSet);
    r.RestrictFilter = resolvedFilter(Row.RestrictFilter, FDeclaredDataSet);
    for (const QString &d : Row.DefValues.split(';', Qt::SkipEmptyParts)) {
        // The cut is at the first "=", so a value may contain more of them. "Kind=3;
        // Code=<#Field(Id)#>" gives Kind with the text 3 and Code with the value of Id in the
        // current record; blanks around the names are dropped.
        const int eq = int(d.indexOf('='));
        r.DefValues.append({d.left(eq).trimmed(), resolvedValue(d.mid(eq + 1), FDeclaredDataSet, Row.DefValues)});
    }
    return r;
}

int TScreenDeclared::RunCommand(const QString &ActionOrHandler)
{
    const TCommandRow *row = CommandRow(ActionOrHandler);
    // The record is tested again here because the command can be run by name without passing
    // through its action's enabled state. An unknown name and a missing record both give 0 and
    // raise nothing.
    if (!row || (row->NeedsRecord && !HasCurrentRecord())) return 0;
    return OpenCommand(ResolveCommand(*row));
}

bool TScreenDeclared::HasCurrentRecord() const
{
    // A record still being inserted does not count as current, so commands with needs=record stay
    // off until the dataset leaves that state.
    return FDeclaredDataSet && FDeclaredDataSet->Active() && !FDeclaredDataSet->IsEmpty() &&
        FDeclaredDataSet->State() != dsInsert;
}

void TScreenDeclared::UpdateCommandStates()
{
    // The form is known once a declaration has been applied; before that there are no actions to
    // update. Actions of rows without needs=record are left as they are.
    if (!FDeclaredForm) return;
    const bool current = HasCurrentRecord();
    for (const TCommandRow &r : std::as_const(FCommandRows))
        if (r.NeedsRecord)
            if (auto *a = dynamic_cast<TCustomAction *>(FDeclaredForm->FindComponent(r.Action))) a->SetEnabled(current);
}

int TScreenDeclared::OpenCommand(const TCommandRequest &)
{
    // This implementation opens nothing and answers 0, the same result RunCommand gives when it
    // refuses a command.
    return 0;
}
